/*
 * Puts a police car at the far end of a road route found around the hero and has it brake where
 * the route began. Start asks PathFinding for the nodes, places the car at the last one and hands
 * that node to AIVehicle as its current one. Update then measures the distance to the first node,
 * and once the car is near enough it holds the brake on and starts the Stop routine, which ends by
 * making the officer hostile. A failed Start goes through GiveUp and leaves firstNode null, which
 * keeps Update idle.
 */
#include "city/CopVehicleAI.h"

#include "city/AIBehaviour.h"
#include "city/PathFinding.h"
#include "city/WantedLevelManager.h"
#include "engine/log/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/Random.h"
#include "engine/world/World.h"
#include "vehicles/AIVehicle.h"
#include "vehicles/CarComponents.h"
#include "vehicles/DriveVehicle.h"

namespace hc {

void CopVehicleAI::Reflect(TypeBuilder<CopVehicleAI>& b) {
    b.Base<Component>()
        .Field("nodes", &CopVehicleAI::nodes)
        .Field("driver", &CopVehicleAI::driver)
        .State("stopCheck", &CopVehicleAI::stopCheck)
        .State("firstNode", &CopVehicleAI::firstNode);
}

void CopVehicleAI::Start() {
    if (SceneObject* hero = world().FindTagged("Player")) playerTransform = &hero->transform();
    pathFinding = world().FindFirst<PathFinding>();
    aiVehicle = Get<AIVehicle>();
    if (Transform* d = driver.get()) aiBehaviour = d->sceneObject().Get<AIBehaviour>();
    Transform* hero = playerTransform.get();
    PathFinding* finder = pathFinding.get();
    if (!hero || !finder) {
        GiveUp(hero ? "the scene has no PathFinding" : "no hero (tag \"Player\") in the scene");
        return;
    }
    // The integer range leaves out its upper end, so the draw is 0 to 9 and five of the ten values
    // (5 to 9) give true: an even chance for either direction.
    const bool otherSide = Random::Range(0, 10) > 4;
    nodes = finder->GetPathNodes(*hero, otherSide);
    std::erase_if(nodes, [](const Ref<Transform>& n) { return !n; });
    if (nodes.empty()) {
        GiveUp("no road node in sight of the hero");
        return;
    }
    Transform* last = nodes.back().get();
    const Vec3 offset{static_cast<float>(Random::Range(-2, 2)), 2,
                      static_cast<float>(Random::Range(-2, 2))};
    Transform& t = transform();
    t.SetPosition(last->position() + offset);
    // Facing the way back along the route, so that the drive starts forward.
    if (nodes.size() > 1) {
        // In a route of five nodes this points from nodes[4] to nodes[3]. Two nodes with the same
        // x and z give no heading, so the car keeps its rotation.
        const Vec3 toward = nodes[nodes.size() - 2]->position() - last->position();
        if (toward.x != 0 || toward.z != 0) t.SetEuler({0, math::Yaw(toward), 0});
    }
    if (auto* body = Get<RigidBody>()) body->SetVelocity({0, 0, 0});
    // Must be read before the pop below: in a route of one node, front and back are the same and
    // the list ends up empty. The car then stands within kBrakeDistance already and brakes at the
    // first Update.
    firstNode = nodes.front();
    if (AIVehicle* ai = aiVehicle.get()) ai->currentNode = last;
    nodes.pop_back();
}

void CopVehicleAI::GiveUp(const char* why) {
    Log::Warning("{}: police car has no route to start from ({}); it is sent back",
                 sceneObject().path(), why);
    if (auto* wanted = world().FindFirst<WantedLevelManager>()) {
        // Lowered only while above zero, so neither count can go negative.
        if (wanted->currentNumberOfCopVehiclesInScene > 0)
            --wanted->currentNumberOfCopVehiclesInScene;
        if (wanted->currentNumberOfCopNpcsInScene > 0) --wanted->currentNumberOfCopNpcsInScene;
    }
    SetEnabled(false);
    world().Destroy(&sceneObject());
}

void CopVehicleAI::Update() {
    Transform* start = firstNode.get();
    if (!start) return;
    if (math::Distance(transform().position(), start->position()) >= kBrakeDistance) return;
    if (AIVehicle* ai = aiVehicle.get()) ai->forceBrake = true;
    if (!stopCheck) StartRoutine(Stop());
}

// Takes 6 s (2 + 1 + 3) with a CarComponents and 5 s (2 + 3) without. stopCheck stays true
// afterwards, so Update does not start it again.
Routine CopVehicleAI::Stop() {
    stopCheck = true;
    co_await WaitSeconds{2};
    if (auto* car = Get<CarComponents>()) {
        co_await WaitSeconds{1};
        if (Transform* d = driver.get())
            if (auto* seat = d->sceneObject().Get<DriveVehicle>()) seat->drive = car->driving;
        co_await WaitSeconds{3};
    } else {
        co_await WaitSeconds{3};
    }
    if (AIBehaviour* brain = aiBehaviour.get()) brain->agentCurrentState = AgentState::Insane;
}

}  // namespace hc
