#pragma once
// Gliding: airborne, away from the ground and not on the rope, with the stick pushed, the hero
// glides forward and sinks slowly once the animator is in its "Glide" state. The capsule lies
// along the body while gliding; the walking body's gravity factor is 1 then and 2 otherwise.
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class Animator;
class CapsuleCollider;
class RigidBody;
class ThirdPersonCharacter;
class WeaponManager;

class GlidingSystem : public Component {
    HC_TYPE(GlidingSystem)
  public:
    float glidingForwardSpeed = 0;   // units per second
    float glidingDownwardForce = 0;  // sink speed, units per second
    float groundDetectionRange = 0;  // ground ray length
    LayerMask detectableLayers;      // what counts as ground

    static void Reflect(TypeBuilder<GlidingSystem>& b);

    // Router input: any movement input this frame.
    void SetGlideInput(bool glide) { isGliding = glide; }

    void Start() override;
    void PhysicsStep() override;
    // Switched off by another power (the crawl): the glide ends at once and says so.
    void OnSwitchOff() override;

  private:
    void Apply(Animator* anim);
    bool isGliding = false;
    bool canGlide = false;
    Ref<Animator> animator;
    Ref<RigidBody> rb;
    Ref<CapsuleCollider> capCollider;
    Ref<ThirdPersonCharacter> thirdPersonCharacter;
};

// The wind effect plays while the hero moves fast: on the rope, gliding, or sprinting on the
// ground.
class PlayerEffects : public Component {
    HC_TYPE(PlayerEffects)
  public:
    Ref<SceneObject> fastRunWindEffect;  // an object with a ParticleSystem

    static void Reflect(TypeBuilder<PlayerEffects>& b);
    void Start() override;
    void Update() override;

  private:
    Ref<Animator> animator;
};

// Aim IK: the weapon layers of the animator follow the held gun (layer 1 for any gun, layer 2 for
// a rifle or a reload), and head and body turn toward `lookAtTransform` with an eased weight.
class IK : public Component {
    HC_TYPE(IK)
  public:
    float lookWeight = 0;
    Ref<Transform> lookAtTransform;

    static void Reflect(TypeBuilder<IK>& b);
    void Start() override;
    void Update() override;
    void OnSolveIK(int layer) override;
    bool SolvesIK() const override { return true; }

  private:
    Ref<Animator> animator;
    Ref<WeaponManager> weaponManager;
};

// Whether the base layer of the animator is in the state named `state` now.
bool InBaseState(const Animator& anim, const char* state);

}  // namespace hc
