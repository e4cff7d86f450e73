#pragma once
// Health of a person in the city. A hit turns the person toward the attacker and plays
// "HitReaction"; at zero the person drops some cash, is reported as a kill, raises OnDie and is
// removed 15 s later. Die() turns the body into a ragdoll (bound to OnDie in the scenes, and run
// directly when a fast vehicle hits the person).
#include <memory>
#include <vector>

#include "core/IDamageable.h"
#include "engine/audio/AudioClip.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Event.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class Animator;

class NPCHealthManager : public Component, public IDamageable {
    HC_TYPE(NPCHealthManager)
  public:
    Ref<Transform> root;  // root of the ragdoll bones
    std::vector<std::shared_ptr<const AudioClip>> deathSoundClips;
    Ref<SceneObject> hitImpact;
    Event OnDie;
    Event OnGetDamage;
    float maxHealth = 0;
    Ref<SceneObject> cashPickup;

    static void Reflect(TypeBuilder<NPCHealthManager>& b);

    SceneObject* damageEffect() const override { return hitImpact.get(); }
    void GetDamage(float amount, Transform* attacker) override;
    float GetCurrentHealth() const override { return health; }

    // Turns the body into a ragdoll; once, however many callers ask.
    void Die();
    // Started and not yet dead.
    bool alive() const { return isAlive; }

    void Start() override;
    void OnContactBegin(const Contact& contact) override;

  private:
    bool isAlive = false;
    bool ragdolled = false;
    float health = 0;
    Ref<Animator> animator;

    void DisableRagdoll(bool active);
};

}  // namespace hc
