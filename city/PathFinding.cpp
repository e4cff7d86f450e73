#include "city/PathFinding.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/Random.h"
#include "vehicles/Node.h"
#include "vehicles/WaysControl.h"

namespace hc {

void PathFinding::Reflect(TypeBuilder<PathFinding>& b) {
    b.Base<Component>()
        .Field("nodeDetectionRadius", &PathFinding::nodeDetectionRadius)
        .Field("pathLength", &PathFinding::pathLength)
        .Field("nodeLayer", &PathFinding::nodeLayer)
        .State("radius", &PathFinding::radius)
        .State("nearestNode", &PathFinding::nearestNode);
}

Transform* PathFinding::FindNode(const Transform& from) {
    if (!(nodeDetectionRadius > 0)) {
        Log::Write(LogLevel::Error, "PathFinding on " + sceneObject().name +
                                        ": nodeDetectionRadius must be above 0, is " +
                                        std::to_string(nodeDetectionRadius));
        return nullptr;
    }
    const Vec3 at = from.position();
    radius = nodeDetectionRadius;
    std::vector<Collider*> found =
        Physics::OverlapSphere(at, radius, nodeLayer, TriggerHits::Collide);
    for (int i = 0; found.empty() && i < kMaxDoublings; ++i) {
        radius *= 2;
        found = Physics::OverlapSphere(at, radius, nodeLayer, TriggerHits::Collide);
    }
    if (found.empty()) {
        Log::Write(LogLevel::Warning, "PathFinding on " + sceneObject().name + ": no node within " +
                                          std::to_string(radius) + " of " +
                                          from.sceneObject().name);
        return nullptr;
    }
    // The line reaches a node when the first thing it meets is that node or another node; other
    // triggers (pickups, door handles, mission volumes) do not hide it, solids do. The line starts
    // in front of `from`, so one to a node behind runs back through `from`'s own body, which hides
    // nothing from itself.
    const Vec3 eye = at + from.forward() * 2.0f + math::kUp * 1.5f;
    const int nodeLayerIndex = world().layers().LayerByName("Node");
    for (Collider* c : found) {
        const Vec3 to = c->transform().position() - eye;
        const float length = glm::length(to);
        if (length <= 0) return &c->transform();
        std::vector<RayHit> hits = Physics::CastRayAll(
            eye, to / length, length, LayerMask::Everything(), TriggerHits::Collide);
        std::sort(hits.begin(), hits.end(),
                  [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
        for (const RayHit& hit : hits) {
            if (!hit.collider || hit.collider->transform().IsChildOf(from)) continue;
            if (hit.collider->sceneObject().layer == nodeLayerIndex) return &c->transform();
            if (!hit.collider->isTrigger()) break;
        }
    }
    return nullptr;
}

namespace {

bool IsJunction(const Transform* t) {
    return t && t->sceneObject().Get<WaysControl>();
}

bool Holds(const std::vector<Ref<Transform>>& route, const Transform* t) {
    return std::any_of(route.begin(), route.end(),
                       [t](const Ref<Transform>& r) { return r.get() == t; });
}

// The exit taken out of `j`, entered from `last`: any present exit but the one behind, drawn
// evenly; a junction of one exit sends the walk back out of it. Null when none is left.
Transform* ChooseExit(const WaysControl& j, const Transform* last) {
    if (j.ways == 1) return j.Way(1);
    std::vector<Transform*> open;
    for (int k = 1; k <= std::min(j.ways, 4); ++k)
        if (Transform* w = j.Way(k); w && w != last) open.push_back(w);
    if (open.empty()) return nullptr;
    return open[static_cast<size_t>(Random::Range(0, static_cast<int>(open.size())))];
}

}  // namespace

std::vector<Ref<Transform>> PathFinding::GetPathNodes(const Transform& target, bool otherSide) {
    Transform* way = FindNode(target);
    nearestNode = way;
    std::vector<Ref<Transform>> route;
    bool dir = otherSide;
    for (int step = 0; step < pathLength && way; ++step) {
        if (auto* lane = way->sceneObject().Get<Node>()) {
            if (!Holds(route, way)) route.emplace_back(way);
            way = dir ? lane->nextNode.get() : lane->previousNode.get();
        } else if (auto* junction = way->sceneObject().Get<WaysControl>()) {
            const Transform* last = route.empty() ? nullptr : route.back().get();
            route.emplace_back(way);
            Transform* exit = ChooseExit(*junction, last);
            if (!exit) break;
            route.emplace_back(exit);
            if (auto* exitLane = exit->sceneObject().Get<Node>())
                dir = otherSide ? !IsJunction(exitLane->nextNode.get())
                                : IsJunction(exitLane->previousNode.get());
            way = exit;
        } else {
            break;  // neither a lane node nor a junction: the walk cannot go on
        }
    }
    return route;
}

}  // namespace hc
