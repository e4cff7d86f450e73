#pragma once
// The projectiles guns fire. A Bullet damages what it hits, pushes it and leaves an impact effect;
// a rocket (WarheadRPG) explodes on contact or at the end of its lifetime, pushing every body and
// damaging everything damageable in its radius. Both also sweep the way they flew each physics
// step, so that a fast shot cannot pass through a thin target between two steps.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class Collider;
class RigidBody;
class World;

// A switched-on copy of a template (an effect, a projectile, a shell) at a pose, removed
// `lifetime` seconds later.
SceneObject* SpawnFor(World& world, const SceneObject& tmpl, const Vec3& position,
                      const Quat& rotation, float lifetime, Transform* parent = nullptr);

// What a projectile struck: the collider, the point and the surface normal there.
struct ProjectileHit {
    Collider* collider = nullptr;
    Vec3 point{0};
    Vec3 normal{0, 1, 0};
};

// Keeps the path a projectile flew since the last physics step and reports what it crossed.
class ProjectileSweep {
  public:
    // The first collider other than the projectile's own between the position of the previous
    // call and `now` (nothing on the first call).
    bool Step(const SceneObject& self, const Vec3& now, ProjectileHit& hit);

  private:
    Vec3 last_{0};
    bool primed_ = false;
};

class Bullet : public Component {
    HC_TYPE(Bullet)
  public:
    Ref<SceneObject> hitImpact;  // effect left where the bullet hits; optional
    int damage = 0;              // set by the gun
    float force = 0;             // set by the gun

    static void Reflect(TypeBuilder<Bullet>& b);

    void PhysicsStep() override;
    void OnContactBegin(const Contact& contact) override;
    // The hit itself: damage, effects, push; then the bullet is removed.
    void Hit(const ProjectileHit& hit);

  private:
    Vec3 flightDirection{0};
    bool spent = false;
    ProjectileSweep sweep;
};

class WarheadRPG : public Component {
    HC_TYPE(WarheadRPG)
  public:
    int damage = 0;
    Ref<SceneObject> explosionEffect;  // template with a ParticleSystem; optional
    float explosionRadius = 0;
    float explosionForce = 0;
    std::shared_ptr<const AudioClip> explosionAudio;

    static void Reflect(TypeBuilder<WarheadRPG>& b);

    void PhysicsStep() override;
    void OnContactBegin(const Contact& contact) override;
    // Removing the rocket by any means sets it off (once).
    void OnRemove() override;
    void Explode();

  private:
    bool exploded = false;
    ProjectileSweep sweep;
};

}  // namespace hc
