// A police car on a small road graph: it starts at the far end of a route leading away from the
// hero, brakes near the route's first node, sends its officer out and turns him on the hero; a
// car with no route leaves again.
#include <gtest/gtest.h>

#include "city/AIBehaviour.h"
#include "city/CopVehicleAI.h"
#include "city/PathFinding.h"
#include "city/SirenLights.h"
#include "city/WantedLevelManager.h"
#include "content/VehicleModel.h"
#include "engine/render/MeshRenderer.h"
#include "engine/world/Random.h"
#include "missions/GameplayUIHandler.h"
#include "missions/My_Level_Manager.h"
#include "tests/city/RoadGraphWorld.h"
#include "vehicles/AIContoller.h"
#include "vehicles/AIVehicle.h"
#include "vehicles/CarComponents.h"
#include "vehicles/DriveVehicle.h"
#include "vehicles/Node.h"

using namespace hc;
using namespace hc::test;

namespace {

class CopVehicleAITest : public RoadGraphWorld {
  protected:
    void SetUp() override {
        RoadGraphWorld::SetUp();
        finder->pathLength = 6;
        wanted = world.CreateObject("TrafficManager")->Add<WantedLevelManager>();
    }
    void Lane(int count, float fromX = 5) { Straight(count, 0, fromX); }
    // A police car with its officer; a car (with seat points) or another vehicle.
    CopVehicleAI* PoliceCar(bool withCarComponents = true) {
        SceneObject* car = world.CreateObject("PoliceCar");
        car->transform().SetPosition({0, 0, -300});
        ai = car->Add<AIVehicle>();
        ai->vehicleStatus = VehicleStatus::AI;
        if (withCarComponents) seats = car->Add<CarComponents>();
        SceneObject* officer = world.CreateObject("Officer", &car->transform());
        brain = officer->Add<AIBehaviour>();
        seat = officer->Add<DriveVehicle>();
        seat->agentType = AgentType::NPC;
        auto* cop = car->Add<CopVehicleAI>();
        cop->driver = &officer->transform();
        return cop;
    }
    WantedLevelManager* wanted = nullptr;
    AIVehicle* ai = nullptr;
    CarComponents* seats = nullptr;
    AIBehaviour* brain = nullptr;
    DriveVehicle* seat = nullptr;
};

TEST_F(CopVehicleAITest, TheCarStartsAtTheFarEndOfARouteLeadingAwayFromTheHero) {
    Lane(10);
    Frames(1);  // the nodes' colliders take their places
    // Either way along the lane is drawn; behind its first node the lane has no links.
    bool sawAway = false, sawDeadEnd = false;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        Random::InitState(seed);
        CopVehicleAI* cop = PoliceCar();
        Frames(1);
        ASSERT_NE(cop->routeStart(), nullptr);
        EXPECT_EQ(cop->routeStart()->sceneObject().name, "N0");
        ASSERT_NE(ai->currentNode.get(), nullptr);
        if (cop->nodes.empty()) {
            sawDeadEnd = true;
            EXPECT_EQ(ai->currentNode->sceneObject().name, "N0");
        } else {
            sawAway = true;
            // Six steps away from the hero; the far end is where the car starts, and in its
            // first frame the driver has taken the next node of the route off the list.
            EXPECT_EQ(ai->currentNode->sceneObject().name, "N5");
            ASSERT_NE(ai->nextNode.get(), nullptr);
            EXPECT_EQ(ai->nextNode->sceneObject().name, "N4");
            ASSERT_EQ(cop->nodes.size(), 4u);
            float last = -1;
            for (const auto& n : cop->nodes) {
                const float d = math::Distance(n->position(), hero->transform().position());
                EXPECT_GT(d, last) << n->sceneObject().name;
                last = d;
            }
        }
        const Vec3 end = ai->currentNode->position();
        const Vec3 at = cop->transform().position();
        EXPECT_GE(at.x - end.x, -2);
        EXPECT_LE(at.x - end.x, 1);
        EXPECT_GE(at.z - end.z, -2);
        EXPECT_LE(at.z - end.z, 1);
        EXPECT_NEAR(at.y, end.y + 2, 0.2f);
        world.DestroyNow(&cop->sceneObject());
    }
    EXPECT_TRUE(sawAway);
    EXPECT_TRUE(sawDeadEnd);
}

TEST_F(CopVehicleAITest, NearTheHeroItBrakesTheOfficerGetsOutAndTurnsOnTheHero) {
    struct Case {
        const char* name;
        bool car;
        float outAt;     // seconds after braking began (negative: never told)
        float insaneAt;  // seconds after braking began
    };
    const Case cases[] = {
        {"a car", true, 3, 6},
        {"another vehicle", false, -1, 5},
    };
    Lane(20, -95);  // runs on both ways from the hero
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopVehicleAI* cop = PoliceCar(c.car);
        Frames(1);
        ASSERT_NE(cop->routeStart(), nullptr);
        seat->drive = false;  // seated: the entry cleared the request
        const Vec3 first = cop->routeStart()->position();
        Transform& t = cop->transform();
        // Driven in by hand: 16 units out nothing happens, at 14 it brakes.
        t.SetPosition(first + Vec3{16, 0, 0});
        Frames(5);
        EXPECT_FALSE(ai->forceBrake);
        EXPECT_FALSE(cop->stopping());
        t.SetPosition(first + Vec3{14, 0, 0});
        Frames(1);
        EXPECT_TRUE(ai->forceBrake);
        EXPECT_TRUE(cop->stopping());
        float clock = 0;
        float toldAt = -1, insaneAt = -1;
        while (clock < 8) {
            Frames(1);
            clock += kFrame;
            if (toldAt < 0 && seat->drive) toldAt = clock;
            if (insaneAt < 0 && brain->agentCurrentState == AgentState::Insane) insaneAt = clock;
            t.SetPosition(first + Vec3{40, 0, 0});  // rolling away does not release the brake
        }
        if (c.outAt < 0)
            EXPECT_LT(toldAt, 0);
        else
            EXPECT_NEAR(toldAt, c.outAt, 0.11f);
        EXPECT_NEAR(insaneAt, c.insaneAt, 0.11f);
        EXPECT_TRUE(ai->forceBrake);
        world.DestroyNow(&cop->sceneObject());
    }
}

TEST_F(CopVehicleAITest, ACarWithNoRouteLeavesAndMakesRoomForAnother) {
    struct Case {
        const char* name;
        bool nodes;
        bool finder;
    };
    const Case cases[] = {
        {"no node in sight", false, true},
        {"no path finder", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.nodes) Lane(3);
        if (!c.finder) world.DestroyNow(&finder->sceneObject());
        Frames(1);
        wanted->currentNumberOfCopVehiclesInScene = 1;
        wanted->currentNumberOfCopNpcsInScene = 3;
        CopVehicleAI* cop = PoliceCar();
        Frames(2);
        EXPECT_EQ(world.FindFirst<CopVehicleAI>(true), nullptr);
        EXPECT_EQ(wanted->currentNumberOfCopVehiclesInScene, 0);
        EXPECT_EQ(wanted->currentNumberOfCopNpcsInScene, 2);
        (void)cop;
    }
}

TEST_F(CopVehicleAITest, TheRoofLampsGlowInTurn) {
    std::string error;
    SceneObject* model = world.scenes().LoadTemplate("templates/police_car.json", error);
    ASSERT_NE(model, nullptr) << error;
    SceneObject* car = world.Spawn(*model, {0, 0, 0}, math::kIdentity);
    car->SetActive(true);
    car->Add<SirenLights>()->interval = 0.25f;
    Frames(1);
    auto* body = car->Get<VehicleModel>();
    ASSERT_TRUE(body && body->Part("SirenRed") && body->Part("SirenBlue"));
    MeshRenderer* red = body->Part("SirenRed")->sceneObject().Get<MeshRenderer>();
    MeshRenderer* blue = body->Part("SirenBlue")->sceneObject().Get<MeshRenderer>();
    auto glows = [](const MeshRenderer* m) {
        return m->material.emissive.r + m->material.emissive.b > 0.5f;
    };
    std::vector<std::pair<bool, bool>> seen;
    for (int i = 0; i < 4; ++i) {
        seen.emplace_back(glows(red), glows(blue));
        Frames(5);  // 0.25 s
    }
    const std::vector<std::pair<bool, bool>> expected = {
        {true, false}, {false, true}, {true, false}, {false, true}};
    EXPECT_EQ(seen, expected);
}

// The play scene: the wanted level sits with the traffic manager, the mission flow reaches it,
// and its police templates are complete.
TEST(PlaySceneWantedLevelTest, TheMissionResultClearsTheStarsAndThePoliceTemplatesAreComplete) {
    Log::SetConsoleLevel(LogLevel::Off);
    World world;
    LoadPlayScene(world);
    if (HasFatalFailure()) return;
    auto* wanted = world.FindFirst<WantedLevelManager>();
    ASSERT_NE(wanted, nullptr);
    EXPECT_NE(wanted->sceneObject().Get<AIContoller>(), nullptr);
    ASSERT_GE(static_cast<int>(wanted->wantedLevelData.size()), wanted->maxWantedLevel);
    ASSERT_FALSE(wanted->copNpc.empty());
    ASSERT_FALSE(wanted->copVehicles.empty());
    for (const auto& model : wanted->copNpc) {
        ASSERT_TRUE(model);
        EXPECT_NE(model->Get<AIBehaviour>(), nullptr);
        EXPECT_NE(model->Get<DriveVehicle>(), nullptr);
    }
    for (const auto& model : wanted->copVehicles) {
        ASSERT_TRUE(model);
        auto* cop = model->Get<CopVehicleAI>();
        ASSERT_NE(cop, nullptr);
        ASSERT_TRUE(cop->driver);
        EXPECT_NE(cop->driver->sceneObject().Get<AIBehaviour>(), nullptr);
        EXPECT_EQ(model->Get<AIVehicle>()->vehicleStatus, VehicleStatus::AI);
    }
    auto* mission = world.FindFirst<My_Level_Manager>();
    ASSERT_NE(mission, nullptr);
    wanted->SetWantedLevel(2);
    world.Frame(0.05f);
    auto* hud = GameplayUIHandler::Instance();
    ASSERT_NE(hud, nullptr);
    ASSERT_GE(hud->wantedLevelStars.size(), 3u);
    EXPECT_TRUE(hud->wantedLevelStars[1]->switchedOn());
    mission->my_level_complete();
    EXPECT_EQ(wanted->currentWantedLevel, 0);
    world.Frame(0.05f);
    for (const auto& star : hud->wantedLevelStars) EXPECT_FALSE(star->switchedOn());
    Log::SetConsoleLevel(LogLevel::Info);
}

}  // namespace
