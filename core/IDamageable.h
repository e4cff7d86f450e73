#pragma once
// Everything that takes damage: the hero, people and vehicles. Punches, the laser, bullets,
// rockets and exploding vehicles find it on the object they hit.
namespace hc {

class SceneObject;
class Transform;

class IDamageable {
  public:
    virtual ~IDamageable() = default;
    // Template spawned where a bullet hits; may be empty.
    virtual SceneObject* damageEffect() const = 0;
    // Takes `amount` health away; `attacker` may be null (an explosion with no owner).
    virtual void GetDamage(float amount, Transform* attacker) = 0;
    virtual float GetCurrentHealth() const = 0;
};

}  // namespace hc
