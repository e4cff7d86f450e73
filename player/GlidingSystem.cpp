/*
 * Drives gliding, the wind effect and aim IK from flags shared through the hero's animator. The
 * router sets isGliding, PhysicsStep checks it against ground and rope, and Apply hands the result
 * to the capsule, the gravity factor and the animator. The glide motion itself waits until the
 * animator has reached its "Glide" state. PlayerEffects reads the same flags, while IK sets the
 * weapon layers and eases a look weight that OnSolveIK passes on.
 */
#include "player/GlidingSystem.h"

#include "core/AnimatorParams.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/Effects.h"
#include "engine/world/Time.h"
#include "player/PowerRaycast.h"
#include "vehicles/ThirdPersonCharacter.h"
#include "weapons/Gun.h"
#include "weapons/WeaponManager.h"

namespace hc {

bool InBaseState(const Animator& anim, const char* state) {
    return anim.CurrentState(0).name == state;
}

void GlidingSystem::Reflect(TypeBuilder<GlidingSystem>& b) {
    b.Base<Component>()
        .Field("glidingForwardSpeed", &GlidingSystem::glidingForwardSpeed)
        .Field("glidingDownwardForce", &GlidingSystem::glidingDownwardForce)
        .Field("groundDetectionRange", &GlidingSystem::groundDetectionRange)
        .Field("detectableLayers", &GlidingSystem::detectableLayers)
        .State("isGliding", &GlidingSystem::isGliding)
        .State("canGlide", &GlidingSystem::canGlide)
        .Method("SetGlideInput", &GlidingSystem::SetGlideInput);
}

void GlidingSystem::Start() {
    animator = Get<Animator>();
    rb = Get<RigidBody>();
    capCollider = Get<CapsuleCollider>();
    thirdPersonCharacter = Get<ThirdPersonCharacter>();
}

void GlidingSystem::PhysicsStep() {
    Animator* anim = animator.get();
    Transform& t = transform();
    RayHit hit;
    // The ray starts half a unit above the hero's origin, so a groundDetectionRange of 3 reaches
    // 2.5 units below it.
    const bool groundBelow =
        RaycastPastSelf(sceneObject(), t.position() + math::kUp * 0.5f, -math::kUp, hit,
                        groundDetectionRange, detectableLayers);
    const bool onGround = anim && anim->GetBool(anim_param::kOnGround);
    const bool grappling = anim && anim->GetBool(anim_param::kGrapple);
    canGlide = !onGround && !(groundBelow || grappling);
    // Input alone cannot start a glide: a request made on the ground, close above it or on the
    // rope is dropped here, before Apply publishes it.
    if (!canGlide) isGliding = false;
    if (canGlide && isGliding && anim && InBaseState(*anim, "Glide"))
        if (RigidBody* body = rb.get()) {
            body->MoveKinematic(body->position() +
                                t.forward() * glidingForwardSpeed * Time::frameTime());
            // The vertical speed is replaced, not added to, so the sink stays constant: with
            // glidingDownwardForce 2, a fall at -15 becomes -2. Sideways velocity is kept.
            const Vec3 v = body->velocity();
            body->SetVelocity({v.x, -glidingDownwardForce, v.z});
        }
    Apply(anim);
}

void GlidingSystem::OnSwitchOff() {
    // A glide left on here would keep "isGliding" set and block the crawl that switched us off.
    isGliding = false;
    canGlide = false;
    // The cleared flag reaches the capsule, gravity factor and animator through Apply, so it has
    // to follow the reset.
    Apply(animator.get());
}

// Follows isGliding alone, so capsule and gravity change as soon as a glide is accepted, before
// the "Glide" state is reached.
void GlidingSystem::Apply(Animator* anim) {
    if (CapsuleCollider* cap = capCollider.get())
        cap->SetDirection(isGliding ? CapsuleAxis::Z : CapsuleAxis::Y);
    if (ThirdPersonCharacter* c = thirdPersonCharacter.get())
        c->m_GravityMultiplier = isGliding ? 1.0f : 2.0f;
    if (anim) anim->SetBool(anim_param::kIsGliding, isGliding);
}

void PlayerEffects::Reflect(TypeBuilder<PlayerEffects>& b) {
    b.Base<Component>().Field("fastRunWindEffect", &PlayerEffects::fastRunWindEffect);
}

void PlayerEffects::Start() {
    animator = Get<Animator>();
}

void PlayerEffects::Update() {
    const Animator* anim = animator.get();
    SceneObject* effect = fastRunWindEffect.get();
    ParticleSystem* wind = effect ? effect->Get<ParticleSystem>() : nullptr;
    if (!anim || !wind) return;
    // A glide counts once the "Glide" state is reached, the same condition under which
    // GlidingSystem moves the hero. Sprinting counts on the ground, not in the air.
    const bool fast =
        anim->GetBool(anim_param::kGrapple) ||
        (anim->GetBool(anim_param::kIsGliding) && InBaseState(*anim, "Glide")) ||
        (anim->GetBool(anim_param::kIsSprinting) && anim->GetBool(anim_param::kOnGround));
    // Starting an emission that already runs would restart its cycle.
    if (fast && !wind->isEmitting())
        wind->Play();
    else if (!fast && wind->isEmitting())
        wind->Stop();
}

void IK::Reflect(TypeBuilder<IK>& b) {
    b.Base<Component>()
        .Field("lookWeight", &IK::lookWeight)
        .Field("lookAtTransform", &IK::lookAtTransform);
}

void IK::Start() {
    animator = Get<Animator>();
    weaponManager = Get<WeaponManager>();
}

void IK::Update() {
    Animator* anim = animator.get();
    if (!anim) return;
    const bool reloading = anim->GetBool(anim_param::kIsReloading);
    if (anim->GetBool(anim_param::kIsHoldingWeapon)) {
        const WeaponManager* wm = weaponManager.get();
        const bool rifle = wm && wm->currentGunType == Gun::GunType::Rifle;
        anim->SetLayerWeight(2, reloading || rifle ? 1.0f : 0.0f);
        anim->SetLayerWeight(1, 1);
    } else {
        anim->SetLayerWeight(1, 0);
        anim->SetLayerWeight(2, 0);
    }
    // Reads back the layer 1 weight set just above, so the target is 1 with a weapon and 0
    // without; a reload forces 0.
    const float target = reloading ? 0.0f : anim->GetLayerWeight(1);
    // Closes 30% of the gap per update: from 0 toward 1 it goes 0.3, 0.51, 0.657.
    lookWeight += (target - lookWeight) * 0.3f;
}

void IK::OnSolveIK(int) {
    Animator* anim = animator.get();
    const Transform* look = lookAtTransform.get();
    if (!anim || !look) return;
    anim->SetLookTarget(look->position());
    anim->SetLookWeights(lookWeight, lookWeight);
}

}  // namespace hc
