#pragma once
// The walking body of every human: moves a capsule rigid body from the animator's root motion,
// checks the ground, turns the body, jumps, crouches, pulls harder toward the ground in the air,
// feeds the animator's locomotion parameters and plays footsteps. Move is its only driving call,
// made by the player's ThirdPersonUserControl once per physics step and by the street agents and
// pedestrians once per frame. Needs a RigidBody, a CapsuleCollider, an Animator and (for
// footsteps) an AudioSource on the same object.
#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class ThirdPersonCharacter : public Component {
    HC_TYPE(ThirdPersonCharacter)
  public:
    static constexpr float k_Half = 0.5f;

    float m_MovingTurnSpeed = 360;       // degrees per second at full forward amount
    float m_StationaryTurnSpeed = 180;   // degrees per second when standing
    float jumpPower = 15;                // upward jump speed when sprinting, m/s
    float m_JumpPower = 12;              // working jump speed, rewritten by every Move
    float m_GravityMultiplier = 2;       // gravity factor while airborne (gliding lowers it)
    float m_RunCycleLegOffset = 0.2f;    // run-cycle phase used to pick the leading leg
    float m_MoveSpeedMultiplier = 1;     // scale of the root-motion ground speed
    float m_AnimSpeedMultiplier = 1;     // animator speed while moving on the ground
    float m_GroundCheckDistance = 0.1f;  // ground ray length, metres; changed while jumping
    float m_StepInterval = 0.4f;         // run-cycle distance between footsteps
    bool footsSoundActive = true;        // footsteps are audible
    // Whether a standing body looks for a low ceiling every step (and shows the crouch pose
    // under one). Walkers held to the navigation mesh, which leaves head room wherever it goes,
    // switch it off; the shrunk capsule still looks before it grows back.
    bool lookUpWhileStanding = true;
    // Footstep clips; slot 0 holds the clip played last, so no clip sounds twice in a row.
    std::vector<std::shared_ptr<const AudioClip>> m_FootstepSounds;

    // Run-time state (public because the powers and the drivers read it).
    bool m_IsGrounded = false;
    float m_OrigGroundCheckDistance = 0;
    float m_TurnAmount = 0;     // radians: heading of the local move
    float m_ForwardAmount = 0;  // local forward of the move, or 2 while sprinting
    Vec3 m_GroundNormal = math::kUp;
    float m_CapsuleHeight = 0;
    Vec3 m_CapsuleCenter{0};
    bool m_Crouching = false;
    float m_StepCycle = 0;
    float m_NextStep = 0;

    static void Reflect(TypeBuilder<ThirdPersonCharacter>& b);

    // One driving step. `move`: world direction, length up to 1 (longer is normalised);
    // `crouch` asks for the crouched shape; `jump` asks for a jump; `isSprinting` picks the
    // sprint gait; `updateRotation` lets the body turn toward the move and feeds "Turn";
    // `isWalking` halves the forward amount given to the animator. Uses the current time step
    // (the physics step inside PhysicsStep, the frame time in Update).
    void Move(Vec3 move, bool crouch, bool jump, bool isSprinting, bool updateRotation,
              bool isWalking);

    RigidBody* rigidbody() const { return m_Rigidbody.get(); }
    Animator* animator() const { return m_Animator.get(); }
    CapsuleCollider* capsule() const { return m_Capsule.get(); }

    void Start() override;
    bool HandlesRootMotion() const override { return true; }
    void OnRootMotion() override;

  private:
    void CheckGroundStatus();
    // Whether the capsule's rounded bottom rests on something the centre ray missed (a ledge).
    bool StandsOnEdge() const;
    void ApplyExtraTurnRotation();
    void HandleGroundedMovement(bool crouch, bool jump);
    void HandleAirborneMovement();
    // True when it has just found the headroom clear (the body stands up).
    bool ScaleCapsuleForCrouching(bool crouch);
    void PreventStandingInLowHeadroom();
    bool HeadroomBlocked() const;
    void UpdateAnimator(const Vec3& move, bool isSprinting, bool updateRotation, bool isWalking);
    void ProgressStepCycle(float speed);
    void PlayFootStepAudio();

    Ref<RigidBody> m_Rigidbody;
    Ref<Animator> m_Animator;
    Ref<CapsuleCollider> m_Capsule;
    Ref<AudioSource> m_AudioSource;
    bool missingReported_ = false;
    // What the ground ray last found under the body: fixed world ground (a collider with no
    // body), seen from `groundSeenFrom_` with a ray `groundSeenReach_` long. A body still at
    // exactly that spot, over the same unmoved ground, stands on it as before (the ray would
    // find the same).
    Ref<Collider> groundSeen_;
    uint64_t groundSeenVersion_ = 0;
    Vec3 groundSeenFrom_{0};
    float groundSeenReach_ = 0;
    Vec3 groundSeenNormal_{0};
    bool StillOnSeenGround(const Vec3& at) const;
};

}  // namespace hc
