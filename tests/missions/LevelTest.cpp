/*
 * Tests how a level walks through its objectives and how a manager picks the level to run. The
 * events of each level and objective are wired to a recorder, so a test can compare the exact
 * order in which they fire. Coins and the saved level index pass through the world's store, which
 * the tests fill beforehand and read back afterwards. The manager tests repeat one scenario over a
 * table of saved indexes, including values outside the list.
 */
#include "Recorder.h"

#include <climits>

#include "core/PrefKeys.h"
#include "core/RegisterGame.h"
#include "missions/Level.h"
#include "missions/LevelManager.h"
#include "missions/ObjectiveManager.h"
#include "missions/Register.h"
#include "tests/core/GameTestWorld.h"

namespace hc::test {
namespace {

// Registers the game's components and keeps one recorder, which the events of all levels built
// here write to.
class LevelTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        RegisterGameComponents();
        rec = Make("Recorder")->Add<Recorder>();
    }
    // A level with `n` inactive objectives whose assigned and completion events note
    // "<level>.o<i>.assigned" and "<level>.o<i>.done".
    Level* MakeLevel(const std::string& name, int n) {
        // Objectives are children of the level's object and start switched off, so an active one
        // must have been switched on by the level or by the test itself.
        SceneObject* g = Make(name);
        auto* level = g->Add<Level>();
        for (int i = 0; i < n; ++i) {
            SceneObject* o = Make("Objective" + std::to_string(i), g);
            o->SetActive(false);
            auto* m = o->Add<ObjectiveManager>();
            std::string id = name + ".o" + std::to_string(i);
            m->OnObjectiveAssigned.AddCall(rec, "Note", id + ".assigned");
            m->OnObjectiveComplete.AddCall(rec, "Note", id + ".done");
            level->objectives.emplace_back(o);
        }
        level->OnLevelStart.AddCall(rec, "Note", name + ".start");
        level->OnLevelComplete.AddCall(rec, "Note", name + ".complete");
        level->OnLevelDisable.AddCall(rec, "Note", name + ".disable");
        return level;
    }
    // Index of the one active objective, -1 for none, -2 for more than one.
    static int ActiveObjective(const Level& level) {
        int found = -1;
        for (size_t i = 0; i < level.objectives.size(); ++i)
            if (level.objectives[i]->switchedOn()) found = found == -1 ? static_cast<int>(i) : -2;
        return found;
    }
    Recorder* rec = nullptr;
};

TEST_F(LevelTest, WalksThreeObjectivesThenCompletesAndPaysOnce) {
    world.store().SetInt(prefs::kCoins, 100);
    Level* level = MakeLevel("L", 3);
    level->completionReward = 250;
    level->StartLevel();
    EXPECT_EQ(ActiveObjective(*level), 0);
    level->UpdateObjective();
    EXPECT_EQ(ActiveObjective(*level), 1);
    level->UpdateObjective();
    EXPECT_EQ(ActiveObjective(*level), 2);
    // Reaching the last objective pays nothing; the reward comes with the update that moves past
    // it.
    EXPECT_EQ(world.store().GetInt(prefs::kCoins), 100);
    Log::Capture cap;
    level->UpdateObjective();
    EXPECT_EQ(level->currentObjectiveIndex, 3);
    EXPECT_EQ(ActiveObjective(*level), -1);
    EXPECT_EQ(world.store().GetInt(prefs::kCoins), 350);
    // One line is logged for each of the three objectives whose completion event has calls.
    EXPECT_EQ(cap.Count(LogLevel::Info, "b_ok"), 3);
    // The order is part of the contract: the level's own completion event fires before those of
    // the objectives, and these then follow in list order.
    EXPECT_EQ(rec->notes, (std::vector<std::string>{"L.start", "L.o0.assigned", "L.o1.assigned",
                                                    "L.o2.assigned", "L.complete", "L.o0.done",
                                                    "L.o1.done", "L.o2.done"}));
    // Past the end every further call completes the level again.
    level->UpdateObjective();
    EXPECT_EQ(level->currentObjectiveIndex, 3);
    EXPECT_EQ(world.store().GetInt(prefs::kCoins), 600);
}

TEST_F(LevelTest, TheRewardStopsAtTheIntegerLimitInsteadOfWrapping) {
    // Adding 250 here would pass the largest int by 240. The total must stop at the limit, as a
    // wrapped sum would turn the player's coins negative.
    world.store().SetInt(prefs::kCoins, INT_MAX - 10);
    // No objectives are needed, because LevelCompleted is called directly and pays regardless of
    // progress.
    Level* level = MakeLevel("L", 0);
    level->completionReward = 250;
    level->LevelCompleted();
    EXPECT_EQ(world.store().GetInt(prefs::kCoins), INT_MAX);
    level->completionReward = -250;  // a fine, from the bottom limit
    world.store().SetInt(prefs::kCoins, INT_MIN + 10);
    level->LevelCompleted();
    EXPECT_EQ(world.store().GetInt(prefs::kCoins), INT_MIN);
}

TEST_F(LevelTest, StartsAtTheDesignersObjectiveAndDisablingSwitchesAllOff) {
    Level* level = MakeLevel("L", 3);
    // Init has to keep this starting index, so objective 0 is never assigned, and it must also
    // switch off objective 2.
    level->currentObjectiveIndex = 1;
    level->objectives[2]->SetActive(true);  // left on in the scene by mistake
    rec->notes.clear();
    level->Init();
    EXPECT_EQ(ActiveObjective(*level), 1);
    level->DisableLevel();
    EXPECT_EQ(ActiveObjective(*level), -1);
    EXPECT_EQ(rec->notes, (std::vector<std::string>{"L.start", "L.o1.assigned", "L.disable"}));
}

TEST_F(LevelTest, AnObjectiveIndexOutsideTheListSwitchesNothingOn) {
    Level* level = MakeLevel("L", 2);
    // With two objectives the valid indexes are 0 and 1. The bad index is reported once in a
    // warning and must not be used to reach into the list.
    level->currentObjectiveIndex = 5;
    Log::Capture cap;
    level->StartLevel();
    EXPECT_EQ(ActiveObjective(*level), -1);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "objective 5"), 1);
}

TEST_F(LevelTest, CompletionEventsFireOnlyWhenSet) {
    Level* level = MakeLevel("L", 2);
    // Without calls this objective's event counts as not set, so only objective 0 adds a "b_ok"
    // line.
    level->objectives[1]->Get<ObjectiveManager>()->OnObjectiveComplete.calls.clear();
    Log::Capture cap;
    level->LevelCompleted();
    EXPECT_EQ(cap.Count(LogLevel::Info, "b_ok"), 1);
}

// One row of the manager test: the index stored before the run, whether the level is then
// advanced, and what must be running and stored afterwards.
struct ManagerCase {
    const char* name;
    int savedLevel;
    bool update;
    int running;  // index of the running level, -1 for none
    int savedAfter;
};

class LevelManagerTest : public LevelTest, public ::testing::WithParamInterface<ManagerCase> {};

TEST_P(LevelManagerTest, RunsTheSavedLevelAndSwitchesTheOthersOff) {
    const ManagerCase& c = GetParam();
    world.store().SetInt(prefs::kCurrentLevel, c.savedLevel);
    auto* manager = Make("LevelManager")->Add<LevelManager>();
    std::vector<Level*> levels;
    for (int i = 0; i < 3; ++i) {
        levels.push_back(MakeLevel("L" + std::to_string(i), 2));
        manager->levels.emplace_back(levels.back());
    }
    // The manager reads the saved index during this first frame, so the store and the level list
    // must both be ready before it.
    Frames(1);
    EXPECT_EQ(manager->currentLevelIndex, c.savedLevel);
    // Clearing here drops the notes from start-up and leaves only those that UpdateLevel causes.
    rec->notes.clear();
    if (c.update) manager->UpdateLevel(true);
    EXPECT_EQ(world.store().GetInt(prefs::kCurrentLevel), c.savedAfter);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // A running level shows its objective 0, and the others show none at all.
        EXPECT_EQ(ActiveObjective(*levels[static_cast<size_t>(i)]), i == c.running ? 0 : -1);
    }
    if (c.update) {
        // Each level is started or switched off once, in list order.
        std::vector<std::string> expect;
        for (int i = 0; i < 3; ++i) {
            std::string n = "L" + std::to_string(i);
            if (i == c.running) {
                expect.push_back(n + ".start");
                expect.push_back(n + ".o0.assigned");
            } else {
                expect.push_back(n + ".disable");
            }
        }
        EXPECT_EQ(rec->notes, expect);
    }
}

// The index can grow to the number of levels but not beyond. From 2 it advances to 3, where no
// level runs, and from 3 it stays at 3. A negative index is kept as it is and runs nothing. The
// names become part of the test names, so they must stay unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(Saved, LevelManagerTest,
                         ::testing::Values(ManagerCase{"FreshInstall", 0, false, 0, 0},
                                           ManagerCase{"Second", 1, false, 1, 1},
                                           ManagerCase{"Advance", 0, true, 1, 1},
                                           ManagerCase{"AdvancePastTheLast", 2, true, -1, 3},
                                           ManagerCase{"StaysAtTheCount", 3, true, -1, 3},
                                           ManagerCase{"Negative", -1, false, -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelTest, ObjectiveTextGoesToTheHud) {
    auto* manager = Make("LevelManager")->Add<LevelManager>();
    // The text reference is still empty at this point, and the call must cope with that.
    manager->SetObjectiveText("no HUD yet: nothing happens");
    auto* text = Make("ObjectiveText")->Add<Text>();
    manager->objectiveUIText = text;
    manager->SetObjectiveText("Reach the roof");
    EXPECT_EQ(text->text, "Reach the roof");
}

}  // namespace
}  // namespace hc::test
