// The road graph's own start-up steps and the junction light cycle, on small hand-built graphs.
#include <gtest/gtest.h>

#include <map>

#include "tests/content/CityTestWorld.h"
#include "vehicles/Node.h"
#include "vehicles/TrafficLight.h"
#include "vehicles/VehiclePath.h"
#include "vehicles/WaysControl.h"

using namespace hc;
using namespace hc::test;

namespace {

class RoadGraphTest : public CityWorldTest {
  protected:
    // Objects are made under a switched-off root so that fields are set before OnCreate.
    void SetUp() override {
        CityWorldTest::SetUp();
        root = world.CreateObject("Graph");
        root->SetActive(false);
    }
    SceneObject* Make(const std::string& name, SceneObject* parent = nullptr, Vec3 pos = Vec3{0}) {
        SceneObject* g = world.CreateObject(name, &(parent ? parent : root)->transform());
        g->transform().SetLocalPosition(pos);
        return g;
    }
    // A junction at the origin with `exits` exit nodes 20 m out along +Z, +X, -Z, -X.
    WaysControl* Junction(int exits) {
        SceneObject* j = Make("J");
        auto* wc = j->Add<WaysControl>();
        const Vec3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
        Ref<Transform>* slots[] = {&wc->way1, &wc->way2, &wc->way3, &wc->way4};
        for (int k = 0; k < exits; ++k) {
            SceneObject* n = Make(std::to_string(k + 1), nullptr, dirs[k] * 20.0f);
            auto* node = n->Add<Node>();
            node->parentPath = "P" + std::to_string(k + 1);
            node->nextNode = &j->transform();
            node->previousNode = &j->transform();
            *slots[k] = &n->transform();
            exitNodes.push_back(node);
        }
        wc->ways = exits;
        return wc;
    }
    void Go() {
        root->SetActive(true);
        world.Frame(0);  // runs Start
    }
    SceneObject* root = nullptr;
    std::vector<Node*> exitNodes;
};

TEST_F(RoadGraphTest, NodeStateAndMissingNeighboursAtCreation) {
    struct Case {
        const char* name;
        bool hasPrevious, hasNext, nextIsJunction;
        const char* state;
        const char* error;  // logged line, or empty
    };
    const Case cases[] = {
        {"toJunction", true, true, true, "NextPoint", ""},
        {"toLane", true, true, false, "PreviousPoint", ""},
        {"noPrevious", false, true, false, "PreviousPoint",
         "previousNode is missing on : Main Node noPrevious"},
        {"noNext", true, false, false, "", "NextNode is missing on : Main Node noNext"},
    };
    SceneObject* junction = Make("J");
    junction->Add<WaysControl>();
    SceneObject* lane = Make("Lane");
    std::vector<Node*> nodes;
    for (const Case& c : cases) {
        auto* n = Make(c.name)->Add<Node>();
        n->parentPath = "Main";
        if (c.hasPrevious) n->previousNode = &lane->transform();
        if (c.hasNext) n->nextNode = c.nextIsJunction ? &junction->transform() : &lane->transform();
        nodes.push_back(n);
    }
    Log::Capture log;
    Go();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nodes[i]->nodeState, c.state);
        if (*c.error) {
            EXPECT_EQ(log.Count(LogLevel::Error, c.error), 1);
        }
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST_F(RoadGraphTest, JunctionSetsExitModesAndPathsCopyTheirFirstNode) {
    WaysControl* wc = Junction(3);
    wc->ways = 2;  // exit 3 is set but not in use
    wc->way1Mode = 1;
    wc->way2Mode = 0;
    wc->way3Mode = 1;
    // A path that starts at exit 2 and one that starts at a plain node.
    SceneObject* pathA = Make("PathA");
    SceneObject* pathB = Make("PathB");
    exitNodes[1]->sceneObject().transform().SetParent(&pathA->transform());
    std::vector<Node*> aNodes{exitNodes[1]}, bNodes;
    for (int i = 0; i < 2; ++i) aNodes.push_back(Make("a", pathA)->Add<Node>());
    for (int i = 0; i < 2; ++i) bNodes.push_back(Make("b", pathB)->Add<Node>());
    bNodes[1]->mode = "TwoWay";  // only the first node's mode counts
    pathA->Add<VehiclePath>();
    auto* vpB = pathB->Add<VehiclePath>();
    Go();
    EXPECT_EQ(exitNodes[0]->mode, "TwoWay");
    EXPECT_EQ(exitNodes[2]->mode, "OneWay");
    for (Node* n : aNodes) EXPECT_EQ(n->mode, "OnWay");
    for (Node* n : bNodes) EXPECT_EQ(n->mode, "OneWay");
    EXPECT_EQ(vpB->firstNode.get(), &bNodes[0]->transform());
    ASSERT_EQ(wc->waysConnected.size(), 4u);
    EXPECT_EQ(wc->waysConnected[2].get(), exitNodes[2]);  // connected even when not in use
    EXPECT_FALSE(wc->waysConnected[3]);
}

// Modes of every exit, one letter each, sampled every 0.25 s (an exact binary step).
std::vector<std::string> Trace(World& world, std::vector<Node*>& exits, float seconds) {
    std::vector<std::string> out;
    for (float t = 0; t < seconds; t += 0.25f) {
        std::string s;
        for (Node* n : exits)
            s += n->trafficMode == TrafficMode::Go     ? 'G'
                 : n->trafficMode == TrafficMode::Wait ? 'Y'
                                                       : 'R';
        out.push_back(s);
        world.Frame(0.25f);
    }
    return out;
}

TEST_F(RoadGraphTest, LightPhasesGiveEachExitGreenOncePerCycle) {
    struct Case {
        const char* name;
        int exits;
        std::vector<int> phases;
    };
    const Case cases[] = {
        {"crossing", 4, {0b0101, 0b1010, 0}},
        {"tee", 3, {0b101, 0b010, 0}},
        {"threePhases", 3, {0b001, 0b010, 0b100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        SetUpWorld(w);
        SceneObject* r = w.CreateObject("R");
        r->SetActive(false);
        SceneObject* j = w.CreateObject("J", &r->transform());
        auto* wc = j->Add<WaysControl>();
        Ref<Transform>* slots[] = {&wc->way1, &wc->way2, &wc->way3, &wc->way4};
        std::vector<Node*> exits;
        for (int k = 0; k < c.exits; ++k) {
            SceneObject* n = w.CreateObject(std::to_string(k + 1), &r->transform());
            auto* node = n->Add<Node>();
            node->nextNode = node->previousNode = &j->transform();
            *slots[k] = &n->transform();
            exits.push_back(node);
        }
        wc->ways = c.exits;
        wc->TCActive = true;
        wc->TrafficTime = 5;
        wc->TrafficWays = static_cast<int>(
            std::count_if(c.phases.begin(), c.phases.end(), [](int p) { return p != 0; }));
        wc->trafficNumbers = c.phases;
        r->SetActive(true);
        w.Frame(0);
        // The frame that ends a green already counts down the yellow, so with 0.25 s frames a
        // phase lasts 5 s of green plus 2.75 s of yellow.
        const float cycle = static_cast<float>(wc->TrafficWays) * (5 + 3 - 0.25f);
        auto trace = Trace(w, exits, cycle);
        for (size_t e = 0; e < exits.size(); ++e) {
            int spells = 0, green = 0, yellow = 0;
            for (size_t i = 0; i < trace.size(); ++i) {
                char now = trace[i][e];
                char before = i ? trace[i - 1][e] : 'R';
                spells += now == 'G' && before != 'G';
                green += now == 'G';
                yellow += now == 'Y';
            }
            EXPECT_EQ(spells, 1) << "exit " << e + 1;
            EXPECT_EQ(green, 20) << "exit " << e + 1;                     // 5 s
            EXPECT_EQ(yellow, 11 * wc->TrafficWays) << "exit " << e + 1;  // after every phase
            EXPECT_TRUE(exits[e]->trafficNode);
        }
        EXPECT_EQ(wc->TrafficNumber, 1);
        // Never two phases green at once: a green exit's phase partners are the only greens.
        for (const std::string& s : trace) {
            int mask = 0;
            for (size_t e = 0; e < s.size(); ++e) mask |= s[e] == 'G' ? 1 << e : 0;
            if (mask) {
                EXPECT_TRUE(std::find(c.phases.begin(), c.phases.end(), mask) != c.phases.end())
                    << s;
            }
        }
    }
}

TEST_F(RoadGraphTest, AnExitInNoPhaseKeepsItsModeAndTheLastListedPhaseWins) {
    WaysControl* wc = Junction(3);
    wc->TCActive = true;
    wc->TrafficTime = 5;
    wc->trafficNumbers = {0b011, 0b010, 0};  // exit 2 in both phases, exit 3 in none
    Go();
    EXPECT_EQ(exitNodes[0]->trafficMode, TrafficMode::Go);
    EXPECT_EQ(exitNodes[1]->trafficMode, TrafficMode::Stop);  // phase 2's entry is written last
    EXPECT_EQ(exitNodes[2]->trafficMode, TrafficMode::Go);
    EXPECT_FALSE(exitNodes[2]->trafficNode);
}

TEST_F(RoadGraphTest, LightsFreezeFarFromTheTrafficCentreAndPostsGoDark) {
    WaysControl* wc = Junction(2);
    wc->TCActive = true;
    wc->TrafficTime = 2;
    wc->trafficNumbers = {0b01, 0b10, 0};
    SceneObject* post = Make("Post");
    auto* tl = post->Add<TrafficLight>();
    tl->redLight = Make("Red", post);
    tl->yellowLight = Make("Yellow", post);
    tl->greenLight = Make("Green", post);
    tl->currentNode = &exitNodes[0]->transform();
    SceneObject* cam = world.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, 100});
    Go();
    auto lamps = [&] {
        return std::string(tl->redLight->switchedOn() ? "R" : "") +
               (tl->yellowLight->switchedOn() ? "Y" : "") +
               (tl->greenLight->switchedOn() ? "G" : "");
    };
    EXPECT_EQ(lamps(), "G");
    Frames(50);  // 2.5 s: past the green phase
    EXPECT_EQ(exitNodes[0]->trafficMode, TrafficMode::Wait);
    EXPECT_EQ(lamps(), "Y");
    Frames(60);
    EXPECT_EQ(exitNodes[0]->trafficMode, TrafficMode::Stop);
    EXPECT_EQ(lamps(), "R");

    // 250 m from the node: the post is dark but the junction (within 300 m) still cycles.
    cam->transform().SetPosition({0, 0, 270});
    int phase = wc->TrafficNumber;
    Frames(100);
    EXPECT_EQ(lamps(), "");
    EXPECT_NE(wc->TrafficNumber, phase);
    // Beyond 300 m nothing moves any more.
    cam->transform().SetPosition({0, 0, 400});
    float timer = wc->TrafficTimer, wait = wc->TrafficWaitTimer;
    phase = wc->TrafficNumber;
    Frames(200);
    EXPECT_EQ(wc->TrafficTimer, timer);
    EXPECT_EQ(wc->TrafficWaitTimer, wait);
    EXPECT_EQ(wc->TrafficNumber, phase);
}

}  // namespace
