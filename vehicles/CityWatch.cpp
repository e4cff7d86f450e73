#include "vehicles/CityWatch.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/input/InputSystem.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/StateDump.h"
#include "engine/world/World.h"
#include "vehicles/AIContoller.h"
#include "vehicles/AIVehicle.h"
#include "vehicles/DestroyEntity.h"

namespace hc {

namespace {

// Counts the numbers of a state dump that are not finite, keeping the first one's path. Fields
// keep them as they are; an object's place and turn are written as null instead.
void FindNonFinite(const nlohmann::json& j, const std::string& path, int& count,
                   std::string& first) {
    const bool placeOrTurn = path.ends_with("/position") || path.ends_with("/rotation");
    if ((j.is_number_float() && !std::isfinite(j.get<double>())) || (placeOrTurn && j.is_null())) {
        if (count++ == 0) first = path;
        return;
    }
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it)
            FindNonFinite(*it, path + "/" + it.key(), count, first);
    if (j.is_array())
        for (size_t i = 0; i < j.size(); ++i) {
            const nlohmann::json& item = j[i];
            // The parts of a place or turn count as the place or turn itself.
            if (placeOrTurn && item.is_null()) {
                if (count++ == 0) first = path;
                continue;
            }
            FindNonFinite(item, path + "/" + std::to_string(i), count, first);
        }
}

// A street car standing still right ahead of `v`: `v` stands in the queue behind it.
bool BehindAStandingCar(const AIVehicle& v, float gap, float standingSpeed) {
    const Transform& from = v.raycastPoint ? *v.raycastPoint : v.transform();
    RayHit hit;
    if (!Physics::CastRay(from.position(), v.transform().forward(), hit, gap, v.layerMask,
                          TriggerHits::Ignore, v.sceneObject().FindInParents<RigidBody>()) ||
        !hit.collider)
        return false;
    const AIVehicle* ahead = hit.collider->transform().root()->sceneObject().Get<AIVehicle>();
    return ahead && ahead != &v && ahead->vehicleStatus == VehicleStatus::AI &&
           std::fabs(ahead->vehicleSpeed) < standingSpeed;
}

}  // namespace

void CityWatch::Reflect(TypeBuilder<CityWatch>& b) {
    using C = CityWatch;
    b.Base<Component>()
        .Field("lookEvery", &C::lookEvery)
        .Field("wholeLookEvery", &C::wholeLookEvery)
        .Field("standingSpeed", &C::standingSpeed)
        .Field("queueGap", &C::queueGap)
        .State("longestStand", &C::longestStand)
        .State("longestStander", &C::longestStander)
        .State("longestStandAt", &C::longestStandAt)
        .State("offMesh", &C::offMesh)
        .State("offMeshWalker", &C::offMeshWalker)
        .State("offTheirAreas", &C::offTheirAreas)
        .State("countFaults", &C::countFaults)
        .State("nonFinite", &C::nonFinite)
        .State("firstNonFinite", &C::firstNonFinite)
        .State("looks", &C::looks)
        .State("wholeLooks", &C::wholeLooks)
        .State("walkLaps", &C::walkLaps)
        .Check([](const C& c, std::vector<std::string>& faults) {
            if (!(c.lookEvery > 0)) faults.push_back("lookEvery must be a positive time");
            if (!(c.wholeLookEvery >= 0)) faults.push_back("wholeLookEvery must not be negative");
        });
}

void CityWatch::Update() {
    const float ft = world().time().frameTime;
    sinceLook_ += ft;
    if (sinceLook_ >= lookEvery) {
        Look(sinceLook_);
        sinceLook_ = 0;
    }
    if (wholeLookEvery <= 0) return;
    sinceWholeLook_ += ft;
    if (sinceWholeLook_ >= wholeLookEvery) {
        LookAtWholeState();
        sinceWholeLook_ = 0;
    }
}

void CityWatch::Look(float seconds) {
    ++looks;
    World& w = world();
    if (const InputSystem* input = w.GetSystem<InputSystem>()) walkLaps = input->walking().laps();
    std::vector<Stand> next;
    for (AIVehicle* v : w.FindAll<AIVehicle>()) {
        if (v->vehicleStatus != VehicleStatus::AI || !v->isLive()) continue;
        float before = 0;
        for (const Stand& s : standing_)
            if (s.car.get() == v) before = s.seconds;
        // Standing at a light, or in the queue behind one or behind any standing street car, is
        // what a driver does; the car at the head of a queue is the one timed.
        const bool stands = std::fabs(v->vehicleSpeed) < standingSpeed && !v->trafficStop &&
                            !BehindAStandingCar(*v, queueGap, standingSpeed);
        const float t = stands ? before + seconds : 0;
        next.push_back({Ref<AIVehicle>(v), t});
        if (t > longestStand) {
            longestStand = t;
            longestStander = v->sceneObject().path();
            longestStandAt = v->transform().position();
        }
    }
    standing_ = std::move(next);

    for (NavMeshAgent* a : w.FindAll<NavMeshAgent>()) {
        if (!a->isLive()) continue;
        if (!a->isOnNavMesh() && offMesh++ == 0) offMeshWalker = a->sceneObject().path();
        // The body, not where the agent is held: half a metre off the sidewalk is on the road.
        NavMeshHit near;
        if (a->areaMask != -1 && NavMesh::Available() &&
            !NavMesh::NearestPoint(a->transform().position(), 0.5f, a->areaMask, near))
            ++offTheirAreas;
    }

    if (const AIContoller* m = AIContoller::manager()) {
        int humans = 0, vehicles = 0;
        for (const DestroyEntity* d : w.FindAll<DestroyEntity>())
            if (!d->cop && !d->countedOut()) {
                humans += d->human;
                vehicles += d->vehicle;
            }
        if (humans != m->currentHumans || vehicles != m->currentVehicles) ++countFaults;
    }
}

void CityWatch::LookAtWholeState() {
    ++wholeLooks;
    FindNonFinite(DumpWorld(world()), "", nonFinite, firstNonFinite);
}

}  // namespace hc
