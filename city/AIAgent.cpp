/*
 * Steers a person's body every frame from two inputs: what the rays hit and where the hero stands.
 * Start looks up the components on the same object; Update then lets Avoid turn the transform and
 * passes a direction to ThirdPersonCharacter::Move. AIBehaviour is only read here: its behaviour
 * and state choose between approaching and leaving, and its weapon distance decides where to stop.
 */
#include "city/AIAgent.h"

#include <cmath>

#include "city/AIBehaviour.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/Time.h"
#include "engine/world/World.h"
#include "vehicles/ThirdPersonCharacter.h"

namespace hc {

void AIAgent::Reflect(TypeBuilder<AIAgent>& b) {
    b.Check([](const AIAgent& a, std::vector<std::string>& faults) {
        if (!a.Get<AIBehaviour>() || !a.Get<ThirdPersonCharacter>())
            faults.push_back("needs an AIBehaviour and a ThirdPersonCharacter on the same object");
        // Written as a negated comparison so that NaN is reported as well as negative lengths.
        if (!(a.rayLength >= 0))
            faults.push_back("rayLength " + std::to_string(a.rayLength) + " is not a length");
    });
    b.Base<Component>()
        .Field("rayLength", &AIAgent::rayLength)
        .Field("maxAngle", &AIAgent::maxAngle)
        .Field("detectableLayers", &AIAgent::detectableLayers)
        .Field("turnSpeed", &AIAgent::turnSpeed)
        .Field("player", &AIAgent::player)
        .State("moveDir", &AIAgent::moveDir)
        .State("frontRayHit", &AIAgent::frontRayHit)
        .State("rightSideRayHit", &AIAgent::rightSideRayHit)
        .State("leftSideRayHit", &AIAgent::leftSideRayHit)
        .State("aiBehaviour", &AIAgent::aiBehaviour)
        .State("character", &AIAgent::character);
}

// Yaw 0 looks along +z and 90 along +x: a body at yaw 30 asked for angle 60 gives (1, 0, 0). Pitch
// and roll are left out.
Vec3 AIAgent::DirectionFormAngle(float angle) const {
    const float y = (transform().euler().y + angle) * math::kDeg2Rad;
    return Vec3{std::sin(y), 0, std::cos(y)};
}

void AIAgent::Start() {
    aiBehaviour = Get<AIBehaviour>();
    character = Get<ThirdPersonCharacter>();
    ownBody = Get<RigidBody>();
    if (!aiBehaviour || !character)
        Log::Warning("{}: AIAgent needs an AIBehaviour and a ThirdPersonCharacter: it stands still",
                     sceneObject().path());
}

bool AIAgent::Ray(float angle, float length) const {
    const Vec3 origin = transform().position() + math::kUp * 0.5f;
    // The rays start inside the person's own capsule and limbs; only other things count.
    return Physics::CastRay(origin, DirectionFormAngle(angle), length, detectableLayers,
                            TriggerHits::UseGlobal, ownBody.get());
}

// The inner side ray is cast only if the outer one missed, so a call costs three to five rays. The
// result describes the view before this frame's turn.
bool AIAgent::Avoid() {
    frontRayHit = Ray(0, 1.3f * rayLength);
    rightSideRayHit = Ray(maxAngle, rayLength) || Ray(maxAngle / 2, rayLength);
    leftSideRayHit = Ray(-maxAngle, rayLength) || Ray(-maxAngle / 2, rayLength);
    // Scaled by frame time: a turnSpeed of 120 turns 6 degrees in a 0.05 s frame.
    const float step = turnSpeed * Time::frameTime();
    // A hit on the left wins and turns the body right, even if the right side is hit too; front or
    // right hits alone turn it left. With all three hit it keeps its heading.
    if (leftSideRayHit) {
        if (!(frontRayHit && rightSideRayHit)) transform().Rotate(math::kUp, step, true);
    } else if (frontRayHit || rightSideRayHit) {
        transform().Rotate(math::kUp, -step, true);
    }
    return !frontRayHit && !rightSideRayHit && !leftSideRayHit;
}

void AIAgent::Update() {
    if (!player)
        if (SceneObject* hero = world().FindTagged("Player")) player = &hero->transform();
    ThirdPersonCharacter* body = character.get();
    const AIBehaviour* brain = aiBehaviour.get();
    // Switched off: dead, or seated in a vehicle.
    if (!body || !body->enabled() || !brain) return;
    // Comes after the check above, so a dead or seated person is not turned, but before the hero
    // check, so avoidance works without a hero.
    const bool clear = Avoid();
    const Transform* hero = player.get();
    if (!hero) {
        moveDir = Vec3{0};
        body->Move(moveDir, false, false, false, false, false);
        return;
    }
    const Vec3 v = hero->position() - transform().position();
    const bool hunting = brain->agentBehaviour == AgentBehaviour::Aggressive &&
                         brain->agentCurrentState != AgentState::Normal;
    // The factor matters only for the distance test below, since Normalize removes it. With a
    // minimum distance of 10, a hunter stops 10 m from the hero, while a person leaving keeps
    // moving unless the hero is within 0.1 m.
    moveDir = hunting ? v : v * -100.0f;
    const bool walking = !hunting && brain->agentCurrentState == AgentState::Normal;
    if (math::Magnitude(moveDir) > brain->minDistanceForWeaponAttack)
        body->Move(math::Normalize(moveDir), false, false, false, clear, walking);
    else
        body->Move(Vec3{0}, false, false, false, false, false);
}

}  // namespace hc
