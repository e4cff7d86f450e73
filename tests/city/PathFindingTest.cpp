// Route search over small hand-built road graphs: the node search around the target and the walk
// away from it through lanes and junctions.
#include <gtest/gtest.h>

#include <set>

#include "city/PathFinding.h"
#include "engine/world/Random.h"
#include "tests/city/RoadGraphWorld.h"
#include "vehicles/Node.h"
#include "vehicles/WaysControl.h"

using namespace hc;
using namespace hc::test;

namespace {

class PathFindingTest : public RoadGraphWorld {
  protected:
    void HeroAt(float z) { hero->transform().SetPosition({0, 0, z}); }
    std::vector<Ref<Transform>> Route(bool otherSide) {
        Frames(1);  // colliders take their places
        return finder->GetPathNodes(hero->transform(), otherSide);
    }
    static std::vector<std::string> NamesOf(const std::vector<Ref<Transform>>& route) {
        std::vector<std::string> out;
        for (const auto& t : route) out.push_back(t ? t->sceneObject().name : "<null>");
        return out;
    }
};

using Names = std::vector<std::string>;

TEST_F(PathFindingTest, RouteLeadsAwayForPathLengthStepsAndStopsWhereTheLaneEnds) {
    struct Case {
        int pathLength;
        bool otherSide;
        Names route;
    };
    const Case cases[] = {
        {5, true, {"N0", "N1", "N2", "N3", "N4"}},
        {20, true, {"N0", "N1", "N2", "N3", "N4", "N5", "N6", "N7"}},  // the lane ends at N7
        {20, false, {"N0"}},  // N0 has no previousNode: nothing behind it
        {0, true, {}},
    };
    Straight(8);
    for (const Case& c : cases) {
        finder->pathLength = c.pathLength;
        const auto route = Route(c.otherSide);
        EXPECT_EQ(NamesOf(route), c.route) << "pathLength " << c.pathLength;
        for (size_t i = 1; i < route.size(); ++i)
            EXPECT_GT(glm::length(route[i]->position()), glm::length(route[i - 1]->position()));
    }
    EXPECT_EQ(finder->lastNearestNode()->sceneObject().name, "N0");
}

TEST_F(PathFindingTest, SearchRadiusDoublesUntilANodeIsInsideAndSkipsNodesBehindWalls) {
    Lane("Far", {35, 0.5f, 0});
    Frames(1);
    Transform* t = finder->FindNode(hero->transform());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->sceneObject().name, "Far");
    EXPECT_FLOAT_EQ(finder->lastRadius(), 40);

    // Elsewhere: the walled node comes first in the search order, so it wins until the wall
    // stands between; then the node with a clear line is taken.
    HeroAt(1000);
    Lane("Walled", {0, 0.5f, 1006});
    Lane("Clear", {8, 0.5f, 1000});
    Frames(1);
    t = finder->FindNode(hero->transform());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->sceneObject().name, "Walled");
    SceneObject* wall = world.CreateObject("Wall");
    wall->transform().SetPosition({1, 1, 1003});
    wall->Add<BoxCollider>()->SetSize({6, 4, 0.5f});
    Frames(1);
    t = finder->FindNode(hero->transform());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->sceneObject().name, "Clear");
}

// The sight line starts 2 m in front of the hero, so the line to a node behind him runs back
// through his own body: that does not hide it, while someone else standing there does.
TEST_F(PathFindingTest, TheHerosOwnBodyDoesNotHideANodeBehindHim) {
    auto capsule = [](SceneObject* o) {
        auto* c = o->Add<CapsuleCollider>();
        c->SetRadius(0.4f);
        c->SetHeight(1.8f);
        c->SetCenter({0, 0.9f, 0});
    };
    capsule(hero);
    SceneObject* arm = world.CreateObject("Arm", &hero->transform());
    arm->transform().SetLocalPosition({0, 1.2f, 0});
    arm->Add<BoxCollider>()->SetSize({0.2f, 0.2f, 0.6f});
    Lane("Behind", {-3, 0.5f, 0});
    Frames(1);
    Transform* t = finder->FindNode(hero->transform());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->sceneObject().name, "Behind");

    SceneObject* bystander = world.CreateObject("Bystander");
    bystander->transform().SetPosition({-1, 0, 0});
    capsule(bystander);
    Frames(1);
    EXPECT_EQ(finder->FindNode(hero->transform()), nullptr);
}

TEST_F(PathFindingTest, NoNodeInTheSceneGivesAnEmptyRouteAfterABoundedSearch) {
    const auto route = Route(true);
    EXPECT_TRUE(route.empty());
    EXPECT_EQ(finder->lastNearestNode(), nullptr);
    EXPECT_FLOAT_EQ(finder->lastRadius(), 10.0f * (1 << PathFinding::kMaxDoublings));
    finder->nodeDetectionRadius = 0;  // would never grow
    EXPECT_TRUE(Route(true).empty());
}

// A0 -> A1 -> J, and J's exits: way1 = B0 (B0 -> B1 away from J), way2 = A1 (the way in),
// way3 = C0 linked the other way round (C1 -> C0 -> J).
TEST_F(PathFindingTest, JunctionNeverSendsTheRouteBackAndLeavesItAlongEitherLinkDirection) {
    std::vector<Node*> a = Straight(2);
    WaysControl* j = Junction({25, 0.5f, 0});
    a[1]->nextNode = &j->transform();
    Node* b0 = Lane("B0", {25, 0.5f, 10});
    Node* b1 = Lane("B1", {25, 0.5f, 20});
    b0->previousNode = &j->transform();
    b0->nextNode = &b1->transform();
    b1->previousNode = &b0->transform();
    Node* c0 = Lane("C0", {25, 0.5f, -10});
    Node* c1 = Lane("C1", {25, 0.5f, -20});
    c0->nextNode = &j->transform();
    c0->previousNode = &c1->transform();
    c1->nextNode = &c0->transform();
    j->ways = 3;
    j->way1 = &b0->transform();
    j->way2 = &a[1]->transform();
    j->way3 = &c0->transform();

    std::set<Names> seen;
    for (int seed = 1; seed <= 40; ++seed) {
        Random::InitState(static_cast<uint64_t>(seed));
        seen.insert(NamesOf(Route(true)));
    }
    const std::set<Names> both = {{"N0", "N1", "J", "B0", "B1"}, {"N0", "N1", "J", "C0", "C1"}};
    EXPECT_EQ(seen, both);
}

TEST_F(PathFindingTest, DeadEndsAndMissingLinksEndTheWalk) {
    struct Case {
        const char* name;
        int ways;
        bool secondExit;  // way2 set to a lane leading on
        bool breakLink;   // N1 loses its nextNode
        Names route;
    };
    const Case cases[] = {
        // Only exit is the way in: the walk turns round and finds nothing new behind.
        {"one exit", 1, false, false, {"N0", "N1", "J", "N1"}},
        // The other exit is missing: no way on, and no endless draw.
        {"other exit missing", 2, false, false, {"N0", "N1", "J"}},
        {"ways above four", 6, true, false, {"N0", "N1", "J", "D0"}},
        {"lane cut before the junction", 2, true, true, {"N0", "N1"}},
    };
    float z = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        z += 1000;  // each case's graph far from the others
        HeroAt(z);
        std::vector<Node*> a = Straight(2, z);
        WaysControl* j = Junction({25, 0.5f, z});
        a[1]->nextNode = &j->transform();
        j->ways = c.ways;
        j->way1 = &a[1]->transform();
        if (c.secondExit) {
            Node* d0 = Lane("D0", {25, 0.5f, z + 10});
            d0->previousNode = &j->transform();
            j->way2 = &d0->transform();
        }
        if (c.breakLink) a[1]->nextNode = nullptr;
        EXPECT_EQ(NamesOf(Route(true)), c.route);
    }
}

// The play scene's finder, with its designer values, on the generated road graph: from where the
// hero walks up the street, both walking directions give a full route that ends well away from him.
TEST(PathFindingPlaySceneTest, RoutesFromTheHeroStartLeadAwayOnTheGeneratedCity) {
    Log::SetConsoleLevel(LogLevel::Off);
    World world;
    LoadPlayScene(world);
    if (HasFatalFailure()) return;
    auto* finder = world.FindFirst<PathFinding>();
    SceneObject* hero = world.FindTagged("Player");
    ASSERT_NE(finder, nullptr);
    ASSERT_NE(hero, nullptr);
    // Up the street from the start, clear of the people and cars standing there.
    hero->transform().SetPosition({0, 0.2f, 40});
    world.Frame(0.05f);
    for (bool otherSide : {true, false}) {
        SCOPED_TRACE(otherSide);
        Random::InitState(7);
        const auto route = finder->GetPathNodes(hero->transform(), otherSide);
        ASSERT_GE(route.size(), static_cast<size_t>(finder->pathLength));
        const Vec3 at = hero->transform().position();
        EXPECT_LT(glm::length(route.front()->position() - at), 2 * finder->nodeDetectionRadius);
        EXPECT_GT(glm::length(route.back()->position() - at), 50.0f);
    }
    Log::SetConsoleLevel(LogLevel::Info);
}

}  // namespace
