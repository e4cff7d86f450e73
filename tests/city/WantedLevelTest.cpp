// The wanted level: kills raise it one step per threshold, the HUD stars follow, quiet periods
// lower it star by star, each new level sends officers and cars within the limits, and the
// mission flow clears it.
#include <algorithm>

#include "city/AIBehaviour.h"
#include "city/CopVehicleAI.h"
#include "city/WantedLevelManager.h"
#include "core/PrefKeys.h"
#include "engine/store/SettingsStore.h"
#include "missions/GameplayUIHandler.h"
#include "missions/My_Level.h"
#include "missions/My_Level_Manager.h"
#include "missions/ObjectiveManager.h"
#include "tests/support/CombatWorld.h"
#include "vehicles/DriveVehicle.h"

namespace hc::test {
namespace {

// Drives a WantedLevelManager through simulated frames and checks the level, the lit HUD stars,
// the police sent out and the mission hooks. A test fills the manager's level list, mostly through
// Levels(), reports kills by UpdateWantedLevel() or by real damage, and lets time pass with Run().
// The list has to be in place before the first kill, because thresholds, police numbers and
// cool-downs come from it. The cases inside one test share the manager, HUD and models, so a case
// loop first sets back the level and whatever else the previous case changed.
struct Level {
    int kills = 1;
    // Cars come before officers in the braces: {1, 1, 2, 1000} means one kill, one car, two
    // officers and a 1000 s cool-down.
    int cars = 0;
    int officers = 0;
    // Longer than the tests run, so a level stays up unless a test gives a shorter cool-down.
    int coolDown = 1000;
};

class WantedLevelTest : public CombatWorld {
  protected:
    WantedLevelManager* wanted = nullptr;
    GameplayUIHandler* hud = nullptr;
    SceneObject* hero = nullptr;
    SceneObject* officerModel = nullptr;
    SceneObject* carModel = nullptr;
    // Simulated seconds added up by Run(). The cool-down test sets it to 0 and times its kills and
    // samples by it.
    float clock = 0;

    void SetUp() override {
        CombatWorld::SetUp();
        hero = world.CreateObject("Hero");
        hero->SetTag("Player");
        // The round test derives the expected officer position from this point: (3, 0, 4) gives
        // (3, 5, -16), that is 20 back along -Z and at height 5.
        hero->transform().SetPosition({3, 0, 4});
        // The camera looks along +Z: behind its view is -Z.
        cameraObject->transform().SetPositionAndRotation({3, 2, 0}, math::kIdentity);
        hud = world.CreateObject("HUD")->Add<GameplayUIHandler>();
        // Five stars, so that levels up to 5 can be told apart by StarsShown().
        for (int i = 0; i < 5; ++i)
            hud->wantedLevelStars.emplace_back(
                world.CreateObject("Star" + std::to_string(i), &hud->transform()));
        officerModel = Template("Officer");
        officerModel->Add<AIBehaviour>();
        // The round test expects this component to be disabled on an officer who was sent out on
        // foot.
        officerModel->Add<DriveVehicle>()->agentType = AgentType::NPC;
        carModel = Template("CopCar");
        // A spot well away from the hero: a car that is sent out must turn up here, at its model's
        // own position.
        carModel->transform().SetPosition({50, 0, 50});
        wanted = world.CreateObject("TrafficManager")->Add<WantedLevelManager>();
        wanted->copNpc.emplace_back(officerModel);
        wanted->copVehicles.emplace_back(carModel);
        // Above the largest number one test level asks for (4 officers, 2 cars). The round test
        // lowers both limits to make them bind.
        wanted->maxCopNpcsInScene = 10;
        wanted->maxCopVehiclesInScene = 10;
        // One second between arrivals lets the tests tell how many officers are due from the time
        // that has passed.
        wanted->copGenerationWaitTime = 1;
    }
    // Replaces the whole list and makes its length the highest level. Entry 0 holds what it takes
    // to go from level 0 to 1, entry 1 from 1 to 2, so Levels({{3}, {5}}) asks three kills for the
    // first star and five more for the second.
    void Levels(std::initializer_list<Level> levels) {
        wanted->wantedLevelData.clear();
        for (const Level& l : levels) {
            WantedLevelData& e = wanted->wantedLevelData.emplace_back();
            e.killsRequiredToGainThisLevel = l.kills;
            e.numberOfCopVehicles = l.cars;
            e.numberOfCopNpcs = l.officers;
            e.coolDownTime = l.coolDown;
        }
        wanted->maxWantedLevel = static_cast<int>(levels.size());
    }
    void Run(float seconds) {
        // Rounding to whole frames keeps a quotient just below a whole number from losing a frame;
        // Run(kDt) is exactly one frame.
        for (int n = static_cast<int>(std::lround(seconds / kDt)); n > 0; --n) {
            world.Frame(kDt);
            clock += kDt;
        }
    }
    int StarsShown() const {
        // The null check comes first, so an empty reference counts as a star that is not shown.
        return static_cast<int>(
            std::count_if(hud->wantedLevelStars.begin(), hud->wantedLevelStars.end(),
                          [](const Ref<SceneObject>& s) { return s && s->switchedOn(); }));
    }
};

// Compares the level after each single kill, which catches a level gained too early as well as one
// gained too late.
TEST_F(WantedLevelTest, EachKillThresholdRaisesTheLevelByOneAndTheStarsFollow) {
    struct Case {
        const char* name;
        std::vector<int> killsRequired;
        int maxWantedLevel;
        std::vector<int> levelAfterEachKill;
    };
    // The count starts afresh with each level. With thresholds 3, 2, 4 the level becomes 1 at kill
    // 3, 2 at kill 5 and 3 at kill 9, and kills 10 and 11 change nothing.
    const Case cases[] = {
        {"thresholds 3, 2, 4", {3, 2, 4}, 3, {0, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3}},
        {"one kill per level up to five", {1, 1, 1, 1, 1}, 5, {1, 2, 3, 4, 5, 5, 5}},
        // Data for two levels only: the level stops there instead of reading past the list.
        {"data shorter than the highest level", {1, 1}, 4, {1, 2, 2, 2}},
        {"no level at all", {}, 3, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wanted->wantedLevelData.assign(c.killsRequired.size(), {});
        int reached = 0;
        for (size_t i = 0; i < c.killsRequired.size(); ++i) {
            wanted->wantedLevelData[i].killsRequiredToGainThisLevel = c.killsRequired[i];
            wanted->wantedLevelData[i].coolDownTime = 1000;
            // The listeners of all entries add to one counter, so it ends at the number of levels
            // gained in this case.
            wanted->wantedLevelData[i].OnLevelReached.Listen([&reached] { ++reached; });
        }
        wanted->maxWantedLevel = c.maxWantedLevel;
        // The manager still stands at the level the previous case ended on.
        wanted->SetWantedLevel(0);
        Run(kDt);
        for (size_t k = 0; k < c.levelAfterEachKill.size(); ++k) {
            wanted->UpdateWantedLevel();
            EXPECT_EQ(wanted->currentWantedLevel, c.levelAfterEachKill[k]) << "kill " << k + 1;
            EXPECT_EQ(StarsShown(), wanted->currentWantedLevel) << "kill " << k + 1;
        }
        // No level drops within the 1000 s cool-down, so the number of events equals the final
        // level, for example 3 for the first case.
        EXPECT_EQ(reached, c.levelAfterEachKill.empty() ? 0 : c.levelAfterEachKill.back());
        // At the top, kills are no longer counted.
        EXPECT_EQ(wanted->killCount(), 0);
    }
}

// Kills arrive through the health managers here, with no direct call to UpdateWantedLevel(), so
// this covers the path from damage to the kill count.
TEST_F(WantedLevelTest, APersonsDeathAndADestroyedCarCountAsKills) {
    Levels({{3}, {5}});
    NPCHealthManager* a = MakePerson({0, 0, 8});
    NPCHealthManager* b = MakePerson({2, 0, 8});
    VehicleHealthManager* car = MakeCar({-6, 0, 8});
    Run(kDt);
    a->GetDamage(500, &hero->transform());
    b->GetDamage(500, &hero->transform());
    EXPECT_EQ(wanted->killCount(), 2);
    EXPECT_EQ(wanted->currentWantedLevel, 0);
    // The third kill reaches the threshold of 3, so cars and persons must share one count.
    car->GetDamage(500, &hero->transform());
    EXPECT_EQ(wanted->currentWantedLevel, 1);
    EXPECT_EQ(StarsShown(), 1);
}

TEST_F(WantedLevelTest, TheCoolDownLowersTheLevelStarByStar) {
    struct Sample {
        // Seconds on the clock. Samples sit half a second either side of an expected change and
        // must be in rising order, since the clock does not run back.
        float at;
        int level;
    };
    struct Case {
        const char* name;
        std::vector<Level> levels;
        int startKills;  // kills at time 0
        // Must be in rising order too: the loop looks at one pending kill at a time and moves on
        // after reporting it.
        std::vector<float> killTimes;
        std::vector<Sample> samples;
        int dropped;  // level-dropped events at the end
    };
    // The last entry with 100 kills in the first two cases is out of reach. It keeps the starting
    // level below the top, where kills still count and restart the cool-down: the kill at 45 s
    // moves the drop to 65 s. In the last case level 1 is the top, so the kills at 10 and 15 s
    // leave the drop at 20 s.
    const Case cases[] = {
        // Level 1 with a cool-down of 20 s and a kill every 15 s: it holds, then falls 20 s after
        // the last kill.
        {"kills every 15 s hold the level",
         {{1, 0, 0, 20}, {100, 0, 0, 20}},
         1,
         {15, 30, 45},
         {{19.5f, 1}, {44.5f, 1}, {64.5f, 1}, {65.5f, 0}, {100, 0}},
         1},
        // Level 2 (entry 1: 30 s, entry 0: 10 s): down to 1 after 30 s, to 0 after 30 s more.
        {"each step waits the cool-down of the level just left",
         {{1, 0, 0, 10}, {1, 0, 0, 30}, {100, 0, 0, 5}},
         2,
         {},
         {{29.5f, 2}, {30.5f, 1}, {59.5f, 1}, {60.5f, 0}, {120, 0}},
         2},
        // At the top level kills are not counted and do not restart the cool-down.
        {"kills at the top level do not hold it",
         {{1, 0, 0, 20}},
         1,
         {10, 15},
         {{19.5f, 1}, {20.5f, 0}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Level> levels = c.levels;
        // Clearing destroys the old entries together with their listeners, which hold a reference
        // to the previous case's counter.
        wanted->wantedLevelData.clear();
        int dropped = 0;
        for (const Level& l : levels) {
            WantedLevelData& e = wanted->wantedLevelData.emplace_back();
            e.killsRequiredToGainThisLevel = l.kills;
            e.coolDownTime = l.coolDown;
            e.OnLevelDropped.Listen([&dropped] { ++dropped; });
        }
        wanted->maxWantedLevel = static_cast<int>(levels.size());
        wanted->SetWantedLevel(0);
        Run(kDt);
        for (int k = 0; k < c.startKills; ++k) wanted->UpdateWantedLevel();
        // Time 0 is the moment of the starting kills, so the sample times read directly as seconds
        // of cool-down.
        clock = 0;
        size_t nextKill = 0;
        for (const Sample& s : c.samples) {
            // The half-frame margin absorbs the rounding error that builds up in the clock;
            // without it a sample or a kill could slip by one frame.
            while (clock < s.at - kDt / 2) {
                if (nextKill < c.killTimes.size() && clock >= c.killTimes[nextKill] - kDt / 2) {
                    wanted->UpdateWantedLevel();
                    ++nextKill;
                }
                Run(kDt);
            }
            EXPECT_EQ(wanted->currentWantedLevel, s.level) << "at " << s.at << " s";
            EXPECT_EQ(StarsShown(), s.level) << "at " << s.at << " s";
        }
        EXPECT_EQ(dropped, c.dropped);
    }
}

TEST_F(WantedLevelTest, ARoundSendsOfficersBehindTheCameraThenCarsWithinTheLimits) {
    struct Case {
        const char* name;
        int maxOfficers, maxCars;
        int officersSpawned, carsSpawned;
        // The manager's own counts, which include drivers. With room for all, two officers on foot
        // and one driver make 3. The driver is counted even where the officer limit is 0.
        int officerCount, carCount;
    };
    const Case cases[] = {
        // The car's driver counts as an officer.
        {"room for all", 10, 10, 2, 1, 3, 1},
        {"no room for officers", 0, 10, 0, 1, 1, 1},
        {"no room for cars", 10, 0, 2, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case sent out. The check for switched-on objects matters,
        // because the manager still needs its two models for the next case.
        for (const auto& o : world.objects())
            if (o && (o->name == "Officer" || o->name == "CopCar") && o->switchedOn())
                world.DestroyNow(o.get());
        Levels({{1, 1, 2, 1000}, {100}});
        wanted->SetWantedLevel(0);
        // Set by hand, so that a case starts from zero whatever the removal above did to the
        // counts.
        wanted->currentNumberOfCopNpcsInScene = wanted->currentNumberOfCopVehiclesInScene = 0;
        wanted->maxCopNpcsInScene = c.maxOfficers;
        wanted->maxCopVehiclesInScene = c.maxCars;
        Run(kDt);
        wanted->UpdateWantedLevel();
        ASSERT_EQ(wanted->currentWantedLevel, 1);
        // The first officer comes at once, one more each second, then the car.
        EXPECT_EQ(Count("Officer"), std::min(1, c.officersSpawned));
        // Long enough for two officers and a car at one-second intervals.
        Run(3.5f);
        EXPECT_EQ(Count("Officer"), c.officersSpawned);
        EXPECT_EQ(Count("CopCar"), c.carsSpawned);
        EXPECT_EQ(wanted->currentNumberOfCopNpcsInScene, c.officerCount);
        EXPECT_EQ(wanted->currentNumberOfCopVehiclesInScene, c.carCount);
        // Later rounds find the level's numbers met and send nobody.
        Run(25);
        EXPECT_EQ(Count("Officer"), c.officersSpawned);
        EXPECT_EQ(Count("CopCar"), c.carsSpawned);
        // The copies are checked after the later rounds, so an officer must still be where he
        // appeared.
        for (const auto& o : world.objects()) {
            if (!o || !o->switchedOn()) continue;
            if (o->name == "Officer") {
                const Vec3 p = o->transform().position();
                EXPECT_NEAR(p.x, 3, 1e-3f);
                EXPECT_NEAR(p.y, 5, 1e-3f);
                EXPECT_NEAR(p.z, 4 - 20, 1e-3f);
                EXPECT_EQ(o->Get<AIBehaviour>()->agentCurrentState, AgentState::Insane);
                EXPECT_FALSE(o->Get<DriveVehicle>()->enabled());
            }
            if (o->name == "CopCar") {
                EXPECT_EQ(o->transform().position(), carModel->transform().position());
            }
        }
    }
}

// Uses one officer on foot and one car, so the starting counts are 2 officers, driver included,
// and 1 car.
TEST_F(WantedLevelTest, AnOfficerKilledOrACopCarDestroyedMakesRoomForAnother) {
    Levels({{1, 1, 1, 1000}, {100}});
    Run(kDt);
    wanted->UpdateWantedLevel();
    Run(3);
    ASSERT_EQ(wanted->currentNumberOfCopNpcsInScene, 2);
    ASSERT_EQ(wanted->currentNumberOfCopVehiclesInScene, 1);
    SceneObject* officer = nullptr;
    for (const auto& o : world.objects())
        if (o && o->name == "Officer" && o->switchedOn()) officer = o.get();
    ASSERT_NE(officer, nullptr);
    NPCHealthManager* civilian = MakePerson({0, 0, 8});
    VehicleHealthManager* plainCar = MakeCar({-6, 0, 8});
    Run(kDt);
    // Ordinary deaths must leave the police counts alone, although they do add to the kill count.
    civilian->GetDamage(500, nullptr);
    plainCar->GetDamage(500, nullptr);
    EXPECT_EQ(wanted->currentNumberOfCopNpcsInScene, 2);
    EXPECT_EQ(wanted->currentNumberOfCopVehiclesInScene, 1);
    // The civilian, the plain car, this officer and the police car below add one kill each, which
    // makes the final count 4. The kill that gained level 1 is no longer in it.
    wanted->PersonKilled(*officer);
    EXPECT_EQ(wanted->currentNumberOfCopNpcsInScene, 1);
    SceneObject* copCar = world.CreateObject("CopCar");
    copCar->Add<CopVehicleAI>()->SetEnabled(false);  // only its mark matters here
    wanted->VehicleDestroyed(*copCar);
    EXPECT_EQ(wanted->currentNumberOfCopVehiclesInScene, 0);
    // Three kills at level 1 (100 needed for level 2) were counted on the way.
    EXPECT_EQ(wanted->killCount(), 4);
}

TEST_F(WantedLevelTest, AMissionResultClearsTheLevelAndLaterRoundsSendNobody) {
    Levels({{1, 1, 2, 1000}, {1, 2, 4, 1000}, {100}});
    My_Level_Manager* mission = world.CreateObject("MissionManager")->Add<My_Level_Manager>();
    mission->wanted_level_manager = wanted;
    Run(kDt);
    // Two kills with no frame between them, so the rounds of level 1 and level 2 are both under
    // way when the mission fails.
    wanted->UpdateWantedLevel();
    wanted->UpdateWantedLevel();
    ASSERT_EQ(wanted->currentWantedLevel, 2);
    // Half a second is shorter than the interval between officers, so the rounds still have people
    // left to send.
    Run(0.5f);
    mission->my_level_failed();
    EXPECT_EQ(wanted->currentWantedLevel, 0);
    world.time().timeScale = 1;  // the result panel pauses the game; the city runs on here
    // The police already sent leave the scene; the rounds still running must not send more.
    wanted->currentNumberOfCopNpcsInScene = wanted->currentNumberOfCopVehiclesInScene = 0;
    // Taken after the failure: officers already in the scene may stay, but their number must not
    // grow.
    const int officers = Count("Officer"), cars = Count("CopCar");
    Run(40);
    EXPECT_EQ(Count("Officer"), officers);
    EXPECT_EQ(Count("CopCar"), cars);
    EXPECT_EQ(wanted->currentWantedLevel, 0);
    EXPECT_EQ(StarsShown(), 0);
}

TEST_F(WantedLevelTest, TheFourthMissionPausesAtFourStarsAndLaterCompletesItsObjective) {
    struct Case {
        const char* name;
        int mission, level;
        bool pauses;
    };
    const Case cases[] = {
        {"mission 4 at four stars", 4, 4, true},
        {"mission 4 at three stars", 4, 3, false},
        {"another mission at four stars", 2, 4, false},
    };
    // Stored before the first frame, because the manager reads it when it starts.
    world.store().SetInt(prefs::kCurrentLevel, 3);
    Run(kDt);
    EXPECT_EQ(wanted->current_level_index, 3);  // the mission played, read at start
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that pauses leaves the time scale at 0.
        world.time().timeScale = 1;
        My_Level* mission = world.CreateObject("Mission")->Add<My_Level>();
        SceneObject* first = world.CreateObject("Objective0", &mission->transform());
        SceneObject* second = world.CreateObject("Objective1", &mission->transform());
        mission->objectives = {first, second};
        auto* objective = second->Add<ObjectiveManager>();
        int assigned = 0, completed = 0;
        objective->OnObjectiveAssigned.Listen([&assigned] { ++assigned; });
        objective->OnObjectiveComplete.Listen([&completed] { ++completed; });
        // Five levels, so that four stars is not the highest level.
        Levels({{1}, {1}, {1}, {1}, {1}});
        wanted->my_level = mission;
        wanted->is_cool_down = false;
        Run(kDt);
        wanted->current_level_index = c.mission;
        wanted->SetWantedLevel(c.level);
        // The objective may already have been assigned during the frame above, so only the
        // difference counts.
        const int assignedBefore = assigned;
        wanted->check_level_4();
        EXPECT_EQ(assigned - assignedBefore, c.pauses ? 1 : 0);  // switched off and on again
        EXPECT_EQ(world.time().timeScale, c.pauses ? 0 : 1);
        EXPECT_EQ(wanted->is_cool_down, c.pauses);
        // Completes the objective only if check_level_4() has set is_cool_down, so the two calls
        // must come in this order.
        wanted->check_cool_down();
        EXPECT_EQ(completed, c.pauses ? 1 : 0);
        world.DestroyNow(&mission->sceneObject());
    }
}

}  // namespace
}  // namespace hc::test
