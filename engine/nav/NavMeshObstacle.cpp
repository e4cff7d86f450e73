/*
 * Keeps agents out of a volume, either by cutting it from the mesh or by placing a disc in the
 * crowd. Once registered by OnSwitchOn, an obstacle is driven by NavSystem through Step, which
 * measures its motion and then adds, moves or removes one of the two entries. The handles carveId_
 * and avoidId_ count only for the mesh generation noted in generation_; when that changes they are
 * forgotten, not removed.
 */
#include "engine/nav/NavMeshObstacle.h"

#include <algorithm>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"

namespace hc {

namespace {

constexpr float kStillEpsilon = 1e-4f;  // metres per step that still count as standing

// Step compares with the shape last cut, not with the last step, so slow drift adds up until it
// triggers. A threshold of 0.1 means more than 0.1 m or more than 1 degree; changes of size have a
// fixed limit of 1 mm.
bool Moved(const NavObstacleShape& a, const NavObstacleShape& b, float threshold) {
    return glm::length(a.center - b.center) > threshold ||
           std::abs(math::AngleDiff(a.yaw, b.yaw)) > threshold * 10.0f ||
           glm::length(a.size - b.size) > 1e-3f || std::abs(a.radius - b.radius) > 1e-3f ||
           std::abs(a.height - b.height) > 1e-3f;
}

}  // namespace

void NavMeshObstacle::Reflect(TypeBuilder<NavMeshObstacle>& b) {
    b.Base<Component>()
        .Field("shape", &NavMeshObstacle::shape)
        .Field("center", &NavMeshObstacle::center)
        .Field("size", &NavMeshObstacle::size)
        .Field("radius", &NavMeshObstacle::radius)
        .Field("height", &NavMeshObstacle::height)
        .Field("carving", &NavMeshObstacle::carving)
        .Field("carvingMoveThreshold", &NavMeshObstacle::carvingMoveThreshold)
        .Field("carveOnlyStationary", &NavMeshObstacle::carveOnlyStationary)
        .Field("carvingTimeToStationary", &NavMeshObstacle::carvingTimeToStationary);
}

NavObstacleShape NavMeshObstacle::WorldShape() const {
    const Vec3 s = glm::abs(transform().worldScale());
    const Vec3 c = transform().LocalToWorldPoint(center);
    // The wider horizontal scale wins, so the upright cylinder covers the stretched volume: radius
    // 0.5 at scale (2, 1, 3) becomes 1.5.
    if (shape == NavMeshObstacleShape::Capsule)
        return NavObstacleShape::Cylinder(c, radius * std::max(s.x, s.z), height * s.y);
    return NavObstacleShape::Box(c, size * s, math::Yaw(transform().forward()));
}

bool NavMeshObstacle::HasOwnAgent() const {
    auto live = [](const NavMeshAgent* a) { return a && a->isLive(); };
    return live(sceneObject().FindInChildren<NavMeshAgent>()) ||
           live(sceneObject().FindInParents<NavMeshAgent>());
}

void NavMeshObstacle::OnSwitchOn() {
    world().GetOrAddSystem<NavSystem>().Add(this);
    seen_ = false;
}

void NavMeshObstacle::OnSwitchOff() {
    NavSystem* sys = world().GetSystem<NavSystem>();
    Release(sys);
    if (sys) sys->Remove(this);
}

void NavMeshObstacle::Release(NavSystem* sys) {
    // Ids from an earlier generation may by now stand for something else in the new mesh or crowd,
    // so they are only forgotten.
    if (sys && sys->generation() == generation_) {
        if (carveId_ >= 0 && sys->mesh()) sys->mesh()->RemoveObstacle(carveId_);
        if (avoidId_ >= 0 && sys->crowd()) sys->crowd()->RemoveAgent(avoidId_);
    }
    carveId_ = -1;
    avoidId_ = -1;
}

void NavMeshObstacle::Step(NavSystem& sys, float dt) {
    if (generation_ != sys.generation()) {
        // The old mesh and crowd took our ids with them.
        carveId_ = -1;
        avoidId_ = -1;
        generation_ = sys.generation();
    }
    NavMeshData* mesh = sys.mesh();
    NavCrowd* crowd = sys.crowd();
    if (!mesh || !crowd) return;

    const NavObstacleShape now = WorldShape();
    if (!seen_) {
        // Something switched on in place counts as already at rest.
        seen_ = true;
        // With the full rest time credited, a stationary-only obstacle is cut in its first step
        // instead of after the wait.
        still_ = carvingTimeToStationary;
        velocity_ = Vec3{0};
    } else {
        const Vec3 d = now.center - last_;
        velocity_ = dt > 0 ? d / dt : Vec3{0};
        if (glm::length(d) > kStillEpsilon)
            still_ = 0;
        else
            still_ += dt;
    }
    last_ = now.center;

    if (carving) {
        if (avoidId_ >= 0) crowd->RemoveAgent(avoidId_);
        avoidId_ = -1;
        const bool atRest = still_ >= carvingTimeToStationary;
        if (carveId_ < 0) {
            if (!carveOnlyStationary || atRest) {
                carveId_ = mesh->AddObstacle(now);
                carved_ = now;
            }
        } else if (Moved(now, carved_, carvingMoveThreshold)) {
            // Beyond the threshold while not yet at rest, the hole is lifted; the branch above
            // cuts it again after carvingTimeToStationary seconds without motion. Smaller
            // movements leave the old cut in place.
            if (carveOnlyStationary && !atRest) {
                mesh->RemoveObstacle(carveId_);
                carveId_ = -1;
            } else {
                mesh->MoveObstacle(carveId_, now);
                carved_ = now;
            }
        }
        return;
    }
    if (carveId_ >= 0) mesh->RemoveObstacle(carveId_);
    carveId_ = -1;
    // A body that walks with its own agent is already in the crowd; a second disc there would
    // make its agent dodge its own body.
    if (HasOwnAgent()) {
        if (avoidId_ >= 0) crowd->RemoveAgent(avoidId_);
        avoidId_ = -1;
        return;
    }
    const Vec3 half = now.HalfBounds();
    const Vec3 base = now.center - Vec3{0, half.y, 0};
    // The crowd entry is a disc, so it takes the larger half extent and stands at the bottom of
    // the volume: a box of size (2, 2, 4) centred at y = 1 with yaw 0 gives base y 0 and radius 2.
    const float r = std::max(half.x, half.z);
    if (avoidId_ < 0)
        avoidId_ = crowd->AddAvoidanceObstacle(base, r, 2 * half.y);
    else
        crowd->MoveAvoidanceObstacle(avoidId_, base, velocity_);
}

}  // namespace hc
