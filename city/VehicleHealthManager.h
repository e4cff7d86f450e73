#pragma once
// Health of a car or bike. Every hit takes it out of driving; below a quarter of its health it
// catches fire and burns down by itself (0.1 per frame); at zero it explodes once: effect, push
// upward, sound, burnt look, OnDie, a kill report, the occupant killed, removal 30 s later.
#include <memory>
#include <vector>

#include "core/IDamageable.h"
#include "engine/audio/AudioClip.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Event.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"

namespace hc {

class VehicleHealthManager : public Component, public IDamageable {
    HC_TYPE(VehicleHealthManager)
  public:
    Event OnDie;
    Ref<SceneObject> hitImpact;
    float maxHealth = 0;
    Ref<SceneObject> fireEffect;       // child shown while burning; required
    Ref<SceneObject> explosionEffect;  // template; optional
    std::shared_ptr<const AudioClip> explosionSound;
    // Parts that take the burnt look; left empty, every mesh of the vehicle's generated body.
    std::vector<Ref<MeshRenderer>> bodyParts;
    Material destroyedMaterial;
    bool hasDestroyedMaterial = false;  // whether `destroyedMaterial` is set

    static void Reflect(TypeBuilder<VehicleHealthManager>& b);

    SceneObject* damageEffect() const override { return hitImpact.get(); }
    void GetDamage(float amount, Transform* attacker) override;
    float GetCurrentHealth() const override { return health; }

    void Start() override;
    void Update() override;

  private:
    bool isAlive = false;
    float health = 0;

    void AddExplosionEffect();
    void PlayDestroySound();
    void ChangeMaterial();
    void ShowFire();
};

}  // namespace hc
