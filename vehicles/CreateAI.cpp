/*
 * Spawns traffic and pedestrians around the object it sits on, on two separate countdowns stepped
 * by frame time. The people's path draws a template, picks a random point and snaps it to the
 * navigation mesh. The vehicle path searches for road nodes, filters them by distance and camera
 * view, and hands each one left to InstantiateVehicle, which makes its own checks. Both paths take
 * their templates, maxima and live counts from the traffic manager and do nothing without one. The
 * counts raised here are the ones DestroyEntity::CountOut lowers, so the two must stay paired.
 */
#include "vehicles/CreateAI.h"

#include "engine/log/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraView.h"
#include "engine/world/World.h"
#include "vehicles/AIContoller.h"
#include "vehicles/AIVehicle.h"
#include "vehicles/Node.h"

namespace hc {

namespace {

// Whether any collider within `radius` of `at` carries one of the tags.
bool TaggedNear(const Vec3& at, float radius, std::initializer_list<std::string_view> tags) {
    // Trigger colliders are searched as well, and the tag is read from the object holding the
    // collider, not from its root.
    for (Collider* c :
         Physics::OverlapSphere(at, radius, LayerMask::Everything(), TriggerHits::Collide))
        for (std::string_view t : tags)
            if (c->sceneObject().HasTag(t)) return true;
    return false;
}

// Facing from `from` toward `to` on the ground plane (none when they stand on one spot).
Quat FacingOnGround(const Vec3& from, const Vec3& to) {
    // Dropping the height keeps a car level when the next node lies up or down a slope. The limit
    // is on the squared length, so points closer than 0.1 mm on the ground give no turn.
    Vec3 d = to - from;
    d.y = 0;
    return math::SqrMagnitude(d) > 1e-8f ? math::FacingRotation(d) : math::kIdentity;
}

}  // namespace

void CreateAI::Reflect(TypeBuilder<CreateAI>& b) {
    // This reports the zero mask as a fault in the data; at run time CeateAIHuman falls back to
    // all areas instead.
    b.Check([](const CreateAI& c, std::vector<std::string>& faults) {
        if (c.humanAreaMask == 0) faults.push_back("humanAreaMask 0: no area to put people on");
    });
    b.Base<Component>()
        .Field("nodeMask", &CreateAI::nodeMask)
        .Field("InstantiateTime", &CreateAI::InstantiateTime)
        .Field("createVehicles", &CreateAI::createVehicles)
        .Field("createHumans", &CreateAI::createHumans)
        .Field("humanAreaMask", &CreateAI::humanAreaMask)
        .State("vehicleTimer", &CreateAI::vehicleTimer)
        .State("humanTimer", &CreateAI::humanTimer)
        .State("offsetDistance", &CreateAI::offsetDistance)
        .State("AiVehicleCreated", &CreateAI::AiVehicleCreated)
        .State("AIVehicle", &CreateAI::AIVehicle)
        .State("randomWay", &CreateAI::randomWay);
}

// With no live main camera the answer is false, so callers treat the box as unseen and go ahead
// with spawning or removing.
bool CreateAI::InMainView(World& w, const Vec3& min, const Vec3& max) {
    SceneObject* g = w.FindTagged("MainCamera");
    const Camera* cam = g ? g->Get<Camera>() : nullptr;
    if (!cam || !cam->isLive()) return false;
    return Frustum(cam->View().ViewProjection(kViewAspect)).Box(min, max);
}

void CreateAI::Update() {
    AIContoller* m = AIContoller::manager();
    if (!m) return;
    const float ft = world().time().frameTime;
    RandomGenerator& rng = TrafficRandom(world());
    if (createHumans && !m->humansPrefabs.empty()) {
        // The exact comparison relies on MoveTowards stopping on 0 instead of passing it. The
        // timer starts at 0, so the first attempt comes at once. With InstantiateTime 2 and frames
        // of 0.5 s it then reads 2, 1.5, 1, 0.5, 0, and the frame after that tries again.
        if (humanTimer == 0) {
            const auto count = static_cast<int>(m->humansPrefabs.size());
            if (const SceneObject* human = m->humansPrefabs[rng.Range(0, count)].get())
                CeateAIHuman(*human);
            // Restarted whether or not a person was put down, so a refused spot costs a full
            // interval.
            humanTimer = InstantiateTime;
        } else {
            humanTimer = math::MoveTowards(humanTimer, 0, ft);
        }
    }
    if (!createVehicles) return;
    if (vehicleTimer != 0) {
        vehicleTimer = math::MoveTowards(vehicleTimer, 0, ft);
        return;
    }
    const Vec3 here = transform().position();
    for (Collider* c :
         Physics::OverlapSphere(here, kSearchRadius, nodeMask, TriggerHits::Collide)) {
        const float d = math::Distance(c->transform().position(), here);
        // Both ends are excluded: a node at exactly 200 m or 250 m is passed over.
        if (d <= kRingNear || d >= kRingFar) continue;
        Node* node = c->sceneObject().Get<Node>();
        if (!node || m->vehiclesPrefabs.empty()) continue;
        const AABB box = c->bounds();
        if (InMainView(world(), box.min, box.max)) continue;
        InstantiateVehicle(*node);
        // The timer restarts on an attempt, even one InstantiateVehicle refuses, and the loop goes
        // on to further nodes. When no node passes the filters it stays 0 and the search runs
        // again next frame.
        vehicleTimer = InstantiateTime;
    }
}

void CreateAI::InstantiateVehicle(Node& CurrentNode) {
    AIContoller* m = AIContoller::manager();
    if (!m || m->vehiclesPrefabs.empty()) return;
    RandomGenerator& rng = TrafficRandom(world());
    Transform& at = CurrentNode.transform();
    const bool free = !TaggedNear(at.position(), offsetDistance, {"Vehicle"});
    // The draw comes before the checks, so a refused attempt also uses up a random number and
    // changes the AIVehicle state.
    AIVehicle = m->vehiclesPrefabs[rng.Range(0, static_cast<int>(m->vehiclesPrefabs.size()))];
    const SceneObject* tpl = AIVehicle.get();
    if (!free || !tpl || m->currentVehicles >= m->maxVehicles) return;
    RayHit ground;
    // Ignoring triggers makes the ray land on solid ground. A node with nothing below it gets no
    // vehicle, and the count has not been raised yet.
    if (!Physics::CastRay(at.position(), -math::kUp, ground, math::kInfinity,
                          LayerMask::Everything(), TriggerHits::Ignore))
        return;
    ++m->currentVehicles;

    // Which way it drives and how far right of the node line it starts.
    WayMove move = WayMove::Right;
    // The status, the target node and the way change together: kPreviousPoint goes with driving to
    // nextNode, kNextPoint with driving to previousNode.
    const char* statue = kPreviousPoint;
    Transform* toward = CurrentNode.nextNode.get();
    float offset;
    if (CurrentNode.mode == kLaneTwoWay) {
        randomWay = rng.Range(1, 3);
        if (randomWay == 1) {
            move = WayMove::Left;
            statue = kNextPoint;
            toward = CurrentNode.previousNode.get();
        }
        // The offset is to the car's own right, so opposite directions take opposite sides. With
        // widthDistance 4 on a straight road the two lanes lie 8 m apart.
        offset = CurrentNode.widthDistance;
    } else {
        const float w = CurrentNode.widthDistance;
        // Other nodes scatter cars about the line: a width of 4 gives offsets from -2 to 2.
        offset = rng.Range(-w, w) * 0.5f;
    }
    Vec3 pos = ground.point + math::kUp * 0.5f;
    // The facing is worked out before the sideways shift, so the car points along the node line
    // and not at a slant toward the node.
    const Quat rot = toward ? FacingOnGround(pos, toward->position()) : math::kIdentity;
    pos += rot * Vec3{offset, 0, 0};

    SceneObject* car = world().Spawn(*tpl, pos, rot);
    if (!car) return;
    car->name = "AIVehicle";
    AiVehicleCreated = car;
    // The member AIVehicle hides the class of that name here, hence the qualified hc::AIVehicle.
    if (auto* driver = car->Get<hc::AIVehicle>()) {
        driver->wayMove = move;
        driver->myStatue = statue;
        driver->currentNode = &at;
        driver->nextNode = toward;
    }
}

void CreateAI::CeateAIHuman(const SceneObject& human) {
    AIContoller* m = AIContoller::manager();
    if (!m) return;
    // The point comes from a whole sphere and may lie in the air or underground; NearestPoint
    // brings it onto the mesh.
    const Vec3 p = transform().position() + TrafficRandom(world()).PointInSphere() * kPeopleRadius;
    // Warned once for each spawner, as this code runs at every attempt.
    if (humanAreaMask == 0 && !warnedMask) {
        Log::Warning("{}: CreateAI humanAreaMask is 0 (no area); people go on any area",
                     sceneObject().path());
        warnedMask = true;
    }
    NavMeshHit hit;
    if (!NavMesh::NearestPoint(p, kPeopleRadius,
                               humanAreaMask == 0 ? NavMesh::AllAreas : humanAreaMask, hit))
        return;
    // Clearance is tested at the snapped position, where the person will stand, not at the random
    // point.
    if (TaggedNear(hit.position, kPeopleClearance, {"Human", "Vehicle"})) return;
    if (m->currentHumans >= m->maxHumans) return;
    ++m->currentHumans;
    world().Spawn(human, hit.position, math::kIdentity);
}

}  // namespace hc
