#pragma once
// A hero (tag "Player", facing +X at the origin), the scene's route finder and builders for small
// hand-made road graphs: lane nodes and junctions on the "Node" layer.
#include <string>
#include <vector>

#include "city/PathFinding.h"
#include "tests/content/CityTestWorld.h"
#include "vehicles/Node.h"
#include "vehicles/WaysControl.h"

namespace hc::test {

class RoadGraphWorld : public CityWorldTest {
  protected:
    void SetUp() override {
        CityWorldTest::SetUp();
        nodeLayer = world.layers().LayerByName("Node");
        ASSERT_GE(nodeLayer, 0);
        hero = world.CreateObject("Hero");
        hero->SetTag("Player");
        hero->transform().SetPositionAndRotation({0, 0, 0}, math::AngleAxis(90, math::kUp));
        finder = world.CreateObject("PathFinder")->Add<PathFinding>();
        finder->nodeDetectionRadius = 10;
        finder->pathLength = 20;
        finder->nodeLayer = LayerMask::FromLayer(nodeLayer);
    }
    // A node object (trigger sphere on the "Node" layer) at `at`.
    SceneObject* Point(const std::string& name, const Vec3& at) {
        SceneObject* g = world.CreateObject(name);
        g->layer = nodeLayer;
        g->transform().SetPosition(at);
        auto* s = g->Add<SphereCollider>();
        s->SetTrigger(true);
        s->SetRadius(0.5f);
        return g;
    }
    Node* Lane(const std::string& name, const Vec3& at) { return Point(name, at)->Add<Node>(); }
    WaysControl* Junction(const Vec3& at) { return Point("J", at)->Add<WaysControl>(); }
    // Lane nodes "N0", "N1" … every 10 m along +X from `fromX` (at depth z), linked first to last
    // by nextNode.
    std::vector<Node*> Straight(int count, float z = 0, float fromX = 5) {
        std::vector<Node*> lane;
        for (int i = 0; i < count; ++i)
            lane.push_back(Lane("N" + std::to_string(i), {fromX + 10.0f * i, 0.5f, z}));
        for (int i = 0; i + 1 < count; ++i) {
            lane[i]->nextNode = &lane[i + 1]->transform();
            lane[i + 1]->previousNode = &lane[i]->transform();
        }
        return lane;
    }
    int nodeLayer = -1;
    SceneObject* hero = nullptr;
    PathFinding* finder = nullptr;
};

}  // namespace hc::test
