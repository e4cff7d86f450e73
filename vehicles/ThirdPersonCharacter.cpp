#include "vehicles/ThirdPersonCharacter.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"
#include "vehicles/AIContoller.h"

namespace hc {

void ThirdPersonCharacter::Reflect(TypeBuilder<ThirdPersonCharacter>& b) {
    b.Check([](const ThirdPersonCharacter& c, std::vector<std::string>& faults) {
        if (!c.Get<RigidBody>() || !c.Get<CapsuleCollider>() || !c.Get<Animator>())
            faults.push_back(
                "needs a RigidBody, a CapsuleCollider and an Animator on the same object");
    });
    b.Base<Component>()
        .Field("m_MovingTurnSpeed", &ThirdPersonCharacter::m_MovingTurnSpeed)
        .Field("m_StationaryTurnSpeed", &ThirdPersonCharacter::m_StationaryTurnSpeed)
        .Field("jumpPower", &ThirdPersonCharacter::jumpPower)
        .Field("m_JumpPower", &ThirdPersonCharacter::m_JumpPower)
        .Field("m_GravityMultiplier", &ThirdPersonCharacter::m_GravityMultiplier)
        .Field("m_RunCycleLegOffset", &ThirdPersonCharacter::m_RunCycleLegOffset)
        .Field("m_MoveSpeedMultiplier", &ThirdPersonCharacter::m_MoveSpeedMultiplier)
        .Field("m_AnimSpeedMultiplier", &ThirdPersonCharacter::m_AnimSpeedMultiplier)
        .Field("m_GroundCheckDistance", &ThirdPersonCharacter::m_GroundCheckDistance)
        .State("m_Rigidbody", &ThirdPersonCharacter::m_Rigidbody)
        .State("m_Animator", &ThirdPersonCharacter::m_Animator)
        .State("m_Capsule", &ThirdPersonCharacter::m_Capsule)
        .State("m_AudioSource", &ThirdPersonCharacter::m_AudioSource)
        .State("m_IsGrounded", &ThirdPersonCharacter::m_IsGrounded)
        .State("m_OrigGroundCheckDistance", &ThirdPersonCharacter::m_OrigGroundCheckDistance)
        .State("m_TurnAmount", &ThirdPersonCharacter::m_TurnAmount)
        .State("m_ForwardAmount", &ThirdPersonCharacter::m_ForwardAmount)
        .State("m_GroundNormal", &ThirdPersonCharacter::m_GroundNormal)
        .State("m_CapsuleHeight", &ThirdPersonCharacter::m_CapsuleHeight)
        .State("m_CapsuleCenter", &ThirdPersonCharacter::m_CapsuleCenter)
        .State("m_Crouching", &ThirdPersonCharacter::m_Crouching)
        .Field("m_StepInterval", &ThirdPersonCharacter::m_StepInterval)
        .Field("footsSoundActive", &ThirdPersonCharacter::footsSoundActive)
        .Field("m_FootstepSounds", &ThirdPersonCharacter::m_FootstepSounds)
        .State("m_StepCycle", &ThirdPersonCharacter::m_StepCycle)
        .State("m_NextStep", &ThirdPersonCharacter::m_NextStep);
}

void ThirdPersonCharacter::Start() {
    // Root motion and the physics body move the whole object; a parent would drag it along.
    transform().SetParent(nullptr, true);
    m_Animator = Get<Animator>();
    m_Rigidbody = Get<RigidBody>();
    m_Capsule = Get<CapsuleCollider>();
    m_AudioSource = Get<AudioSource>();
    if (CapsuleCollider* c = m_Capsule.get()) {
        m_CapsuleHeight = c->height();
        m_CapsuleCenter = c->center();
    }
    m_StepCycle = 0;
    m_NextStep = 0;
    if (RigidBody* rb = m_Rigidbody.get()) rb->SetConstraints(kFreezeRotation);
    m_OrigGroundCheckDistance = m_GroundCheckDistance;
}

void ThirdPersonCharacter::Move(Vec3 move, bool crouch, bool jump, bool isSprinting,
                                bool updateRotation, bool isWalking) {
    if (!m_Rigidbody || !m_Animator || !m_Capsule) {
        // A body set up without its parts stands still instead of failing every step.
        if (!missingReported_) {
            missingReported_ = true;
            Log::Error(
                "ThirdPersonCharacter on '{}' needs a RigidBody, a CapsuleCollider and an "
                "Animator on the same object",
                sceneObject().path());
        }
        return;
    }
    if (math::Magnitude(move) > 1) move = math::Normalize(move);
    move = transform().WorldToLocalDir(move);
    CheckGroundStatus();
    move = math::ProjectOnPlane(move, m_GroundNormal);
    m_TurnAmount = std::atan2(move.x, move.z);

    RigidBody& rb = *m_Rigidbody;
    if (isSprinting) {
        m_ForwardAmount = 2;
        m_JumpPower = jumpPower;
        if (m_IsGrounded) rb.SetVelocity(rb.velocity() + transform().forward() * 5.0f);
    } else {
        m_ForwardAmount = move.z;
        m_JumpPower = 0.8f * jumpPower;
    }

    if (updateRotation) ApplyExtraTurnRotation();

    if (m_IsGrounded || m_Animator->GetBool("isCrawling"))
        HandleGroundedMovement(crouch, jump);
    else
        HandleAirborneMovement();

    // Found clear just now, the headroom needs no second look in the same step.
    if (!ScaleCapsuleForCrouching(crouch)) PreventStandingInLowHeadroom();
    UpdateAnimator(move, isSprinting, updateRotation, isWalking);
}

bool ThirdPersonCharacter::StillOnSeenGround(const Vec3& at) const {
    const Collider* ground = groundSeen_.get();
    return ground && ground->isLive() && m_GroundCheckDistance == groundSeenReach_ &&
           at == groundSeenFrom_ && ground->transform().version() == groundSeenVersion_;
}

void ThirdPersonCharacter::CheckGroundStatus() {
    // A body standing still on fixed ground that has not moved either stands on it as before:
    // no ray. Anything that shifts the body (a push, a fall, its own step) casts it again.
    if (StillOnSeenGround(transform().position())) {
        m_GroundNormal = groundSeenNormal_;
        m_IsGrounded = true;
        m_Animator->applyRootMotion = true;
        return;
    }
    groundSeen_ = nullptr;
    RayHit hit;
    const Vec3 origin = transform().position() + math::kUp * 0.1f;
    // The checks look past the body's own capsule.
    if (Physics::CastRay(origin, -math::kUp, hit, m_GroundCheckDistance, LayerMask::Everything(),
                         TriggerHits::UseGlobal, m_Rigidbody.get())) {
        m_GroundNormal = hit.normal;
        m_IsGrounded = true;
        m_Animator->applyRootMotion = true;
        if (hit.collider && !hit.rigidbody && !hit.collider->isTrigger()) {
            groundSeen_ = hit.collider;
            groundSeenVersion_ = hit.collider->transform().version();
            groundSeenFrom_ = transform().position();
            groundSeenReach_ = m_GroundCheckDistance;
            groundSeenNormal_ = hit.normal;
        }
    } else if (StandsOnEdge()) {
        m_GroundNormal = math::kUp;
        m_IsGrounded = true;
        m_Animator->applyRootMotion = true;
    } else {
        m_IsGrounded = false;
        m_GroundNormal = math::kUp;
        m_Animator->applyRootMotion = false;
    }
}

bool ThirdPersonCharacter::StandsOnEdge() const {
    // The centre ray misses when the body rests with its middle just past a ledge, while the
    // rounded bottom of the capsule still sits on the edge: no root motion and no way out. Sweep
    // a sphere a little narrower than the capsule's bottom, from as high and as deep as the ray,
    // and count only what it meets below its centre (a wall beside it is not ground).
    const CapsuleCollider& capsule = *m_Capsule;
    const float r = capsule.radius() * 0.95f;
    if (!(r > 0)) return false;
    const float bottom = capsule.center().y - capsule.height() * k_Half + capsule.radius();
    const Vec3 origin = transform().position() + math::kUp * (bottom + 0.1f);
    // The sweep starts inside the body's own capsule, which sweeps therefore skip.
    RayHit hit;
    if (!Physics::CastSphere(origin, r, -math::kUp, hit, m_GroundCheckDistance + 0.1f,
                             LayerMask::Everything(), TriggerHits::Ignore, m_Rigidbody.get()))
        return false;
    return hit.point.y < origin.y - hit.distance - 0.2f * r;
}

void ThirdPersonCharacter::ApplyExtraTurnRotation() {
    const float turnSpeed =
        math::Lerp(m_StationaryTurnSpeed, m_MovingTurnSpeed, math::Saturate(m_ForwardAmount));
    transform().Rotate(Vec3{0, m_TurnAmount * turnSpeed * Time::frameTime(), 0});
}

void ThirdPersonCharacter::HandleGroundedMovement(bool crouch, bool jump) {
    if (crouch || !jump) return;
    if (!m_Animator->CurrentState(0).IsName("Grounded")) return;
    RigidBody& rb = *m_Rigidbody;
    const Vec3 v = rb.velocity();
    rb.SetVelocity(Vec3{v.x, m_JumpPower, v.z} + transform().forward() * m_ForwardAmount);
    m_IsGrounded = false;
    m_GroundCheckDistance = 0.1f;
}

void ThirdPersonCharacter::HandleAirborneMovement() {
    RigidBody& rb = *m_Rigidbody;
    const Vec3 g = Physics::gravity();
    rb.AddForce(g * m_GravityMultiplier - g, ForceKind::Force);
    // A rising body keeps a short ray so that it does not ground itself on the way up. A body at
    // rest (no vertical speed at all) is not rising: it gets the full ray back, or it could never
    // find the ground again after one missed check.
    m_GroundCheckDistance = rb.velocity().y <= 0 ? m_OrigGroundCheckDistance : 0.01f;
}

bool ThirdPersonCharacter::HeadroomBlocked() const {
    const float r = m_Capsule->radius() * k_Half;
    const Vec3 origin = m_Rigidbody->position() + math::kUp * r;
    RayHit hit;
    return Physics::CastSphere(origin, r, math::kUp, hit, m_CapsuleHeight - r,
                               LayerMask::Everything(), TriggerHits::Ignore, m_Rigidbody.get());
}

bool ThirdPersonCharacter::ScaleCapsuleForCrouching(bool crouch) {
    CapsuleCollider& capsule = *m_Capsule;
    if (m_IsGrounded && crouch) {
        if (m_Crouching) return false;
        capsule.SetHeight(capsule.height() / 2);
        capsule.SetCenter(capsule.center() * 0.5f);
        m_Crouching = true;
        return false;
    }
    // Standing at full height with no need to look, there is nothing to grow back into.
    const bool standing =
        !m_Crouching && capsule.height() == m_CapsuleHeight && capsule.center() == m_CapsuleCenter;
    if (!(standing && !lookUpWhileStanding) && HeadroomBlocked()) {
        m_Crouching = true;
        return false;
    }
    capsule.SetHeight(m_CapsuleHeight);
    capsule.SetCenter(m_CapsuleCenter);
    m_Crouching = false;
    return true;
}

void ThirdPersonCharacter::PreventStandingInLowHeadroom() {
    if (!m_Crouching && HeadroomBlocked()) m_Crouching = true;
}

void ThirdPersonCharacter::UpdateAnimator(const Vec3& move, bool isSprinting, bool updateRotation,
                                          bool isWalking) {
    Animator& anim = *m_Animator;
    const float dt = Time::frameTime();
    anim.SetFloat("Forward", isWalking ? m_ForwardAmount * 0.5f : m_ForwardAmount, 0.1f, dt);
    if (updateRotation) anim.SetFloat("Turn", m_TurnAmount, 0.1f, dt);
    anim.SetBool("Crouch", m_Crouching);
    anim.SetBool("OnGround", m_IsGrounded);
    anim.SetBool("isSprinting", isSprinting);
    // A crawling body is held on its wall by the crawl power: it gets no air pose.
    if (!m_IsGrounded && !anim.GetBool("isCrawling")) {
        anim.SetFloat("Jump", m_Rigidbody->velocity().y);
        // Street people draw from the traffic's numbers, so that a crowd stepping off kerbs
        // leaves the rest of the game's draws as they were.
        RandomGenerator& random =
            sceneObject().HasTag("Player") ? world().random() : TrafficRandom(world());
        anim.SetInteger("flip", random.Range(0, 4));
    }

    const float phase = anim.machine().CurrentProgress(0) + m_RunCycleLegOffset;
    const float cycle = math::Saturate(phase - std::floor(phase));
    const float jumpLeg = (cycle < k_Half ? 1.0f : -1.0f) * m_ForwardAmount;
    if (m_IsGrounded) anim.SetFloat("JumpLeg", jumpLeg);

    const float speed = math::Magnitude(move);
    if (!m_Crouching) ProgressStepCycle(speed);

    anim.speed = m_IsGrounded && speed > 0 ? m_AnimSpeedMultiplier : 1.0f;
}

void ThirdPersonCharacter::ProgressStepCycle(float speed) {
    if (math::SqrMagnitude(m_Rigidbody->velocity()) > 0) m_StepCycle += speed * Time::stepTime();
    if (!(m_StepCycle > m_NextStep)) return;
    m_NextStep = m_StepCycle + m_StepInterval;
    if (footsSoundActive) PlayFootStepAudio();
}

void ThirdPersonCharacter::PlayFootStepAudio() {
    if (!m_IsGrounded) return;
    AudioSource* source = m_AudioSource.get();
    const int count = static_cast<int>(m_FootstepSounds.size());
    if (!source || count == 0) return;
    // With a single clip there is nothing to alternate with: it simply plays every step.
    const int n = count == 1 ? 0 : Random::Range(1, count);
    std::shared_ptr<const AudioClip> clip = m_FootstepSounds[static_cast<size_t>(n)];
    source->clip = clip;
    source->PlayOnce(clip);
    m_FootstepSounds[static_cast<size_t>(n)] = m_FootstepSounds[0];
    m_FootstepSounds[0] = clip;
}

void ThirdPersonCharacter::OnRootMotion() {
    const float dt = Time::frameTime();
    if (!m_IsGrounded || !(dt > 0) || !m_Rigidbody || !m_Animator) return;
    Vec3 v = m_Animator->deltaPosition() * m_MoveSpeedMultiplier / dt;
    v.y = m_Rigidbody->velocity().y;
    m_Rigidbody->SetVelocity(v);
}

}  // namespace hc
