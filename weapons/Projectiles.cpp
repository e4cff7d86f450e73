/*
 * Detects strikes in two ways that feed one outcome: the physics step asks a sweep for colliders
 * between the last two positions, and contact callbacks report touches directly. Both ways may
 * report the same strike, so each projectile keeps a flag, set before any damage is dealt, that
 * lets the effects happen once. A bullet resolves its strike against a single target, while a
 * rocket gathers the colliders around its position. Effects are spawned as separate timed objects,
 * so they outlive the projectile that is destroyed right after.
 */
#include "weapons/Projectiles.h"

#include "core/IDamageable.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/Effects.h"
#include "engine/world/World.h"

namespace hc {

namespace {

bool IsPartOf(const Collider& c, const SceneObject& self) {
    return c.transform().IsChildOf(self.transform()) || &c.sceneObject() == &self;
}

}  // namespace

SceneObject* SpawnFor(World& world, const SceneObject& tmpl, const Vec3& position,
                      const Quat& rotation, float lifetime, Transform* parent) {
    SceneObject* copy = world.Spawn(tmpl, position, rotation, parent);
    copy->SetActive(true);
    // The removal is scheduled at once, so a caller that keeps the returned pointer may use it
    // only within `lifetime` seconds.
    world.Destroy(copy, lifetime);
    return copy;
}

bool ProjectileSweep::Step(const SceneObject& self, const Vec3& now, ProjectileHit& hit) {
    // The stored position moves on before any early return, so each call tests only the newest
    // stretch of the path.
    const Vec3 from = last_;
    last_ = now;
    if (!primed_) {
        primed_ = true;
        return false;
    }
    const Vec3 way = now - from;
    const float length = math::Magnitude(way);
    // Guards the divisions by `length` below, which turn the path into a unit direction.
    if (length < 1e-4f) return false;
    // Leaving the projectile's own body out, the nearest hit is the one, and no list is needed.
    if (const RigidBody* own = self.Get<RigidBody>()) {
        RayHit h;
        if (!Physics::CastRay(from, way / length, h, length, LayerMask::Everything(),
                              TriggerHits::Ignore, own))
            return false;
        // A collider parented under the projectile can still be the nearest hit; the search then
        // falls through to the full list, which can skip it and look further along.
        if (h.collider && !IsPartOf(*h.collider, self)) {
            hit = {h.collider, h.point, h.normal};
            return true;
        }
    }
    for (const RayHit& h : Physics::CastRayAll(from, way / length, length, LayerMask::Everything(),
                                               TriggerHits::Ignore)) {
        if (!h.collider || IsPartOf(*h.collider, self)) continue;
        hit = {h.collider, h.point, h.normal};
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ bullet

void Bullet::Reflect(TypeBuilder<Bullet>& b) {
    b.Base<Component>()
        .Field("hitImpact", &Bullet::hitImpact)
        .Field("damage", &Bullet::damage)
        .Field("force", &Bullet::force)
        .State("spent", &Bullet::spent);
}

void Bullet::PhysicsStep() {
    if (spent) return;
    if (const RigidBody* body = Get<RigidBody>()) {
        const Vec3 v = body->velocity();
        // A nearly still body keeps its last heading, so the push in Hit has a direction even when
        // the velocity is gone by the time of the strike.
        if (math::Magnitude(v) > 1e-5f) flightDirection = math::Normalize(v);
    }
    ProjectileHit hit;
    if (sweep.Step(sceneObject(), transform().position(), hit)) Hit(hit);
}

void Bullet::OnContactBegin(const Contact& contact) {
    if (spent || !contact.collider) return;
    // Without contact points the hit falls back to the bullet's own position and an upward normal.
    ProjectileHit hit{contact.collider, transform().position(), {0, 1, 0}};
    if (!contact.contacts.empty()) {
        hit.point = contact.contacts.front().point;
        hit.normal = contact.contacts.front().normal;
    }
    Hit(hit);
}

void Bullet::Hit(const ProjectileHit& hit) {
    // Set before anything else, so a contact or step arriving after this one finds the bullet used
    // up.
    spent = true;
    SceneObject& target = hit.collider->sceneObject();
    SceneObject* impact = hitImpact.get();
    const Quat facing = math::FacingRotation(hit.normal, math::kUp);
    // The search goes up through the parents, so striking a child collider still damages its
    // owner. The push below happens only for a damageable target, and only if the struck object
    // itself carries the body.
    if (auto* d = target.FindInParents<IDamageable>()) {
        d->GetDamage(static_cast<float>(damage), &transform());
        if (SceneObject* effect = d->damageEffect()) {
            SpawnFor(world(), *effect, hit.point, facing, 2);
            // The target's own effect replaces the bullet's, so one strike leaves one of them, not
            // both.
            impact = nullptr;
        }
        // A gun without push leaves the target as it lies: even a zero push would wake it.
        if (auto* body = target.Get<RigidBody>(); body && force != 0)
            body->AddForceAtPosition(flightDirection * force, hit.point, ForceKind::Impulse);
    }
    if (impact) SpawnFor(world(), *impact, hit.point, facing, 2);
    world().Destroy(&sceneObject());
}

// ------------------------------------------------------------------ rocket

void WarheadRPG::Reflect(TypeBuilder<WarheadRPG>& b) {
    b.Base<Component>()
        .Field("damage", &WarheadRPG::damage)
        .Field("explosionEffect", &WarheadRPG::explosionEffect)
        .Field("explosionRadius", &WarheadRPG::explosionRadius)
        .Field("explosionForce", &WarheadRPG::explosionForce)
        .Field("explosionAudio", &WarheadRPG::explosionAudio)
        .State("exploded", &WarheadRPG::exploded);
}

void WarheadRPG::PhysicsStep() {
    ProjectileHit hit;
    if (!exploded && sweep.Step(sceneObject(), transform().position(), hit)) {
        // Explode centres the blast on the transform, so the rocket is first put back to the point
        // where its path met the obstacle.
        transform().SetPosition(hit.point);
        Explode();
        world().Destroy(&sceneObject());
    }
}

void WarheadRPG::OnContactBegin(const Contact&) {
    Explode();
    world().Destroy(&sceneObject());
}

void WarheadRPG::OnRemove() {
    // Scene unloads and shutdown remove objects too; only a running frame sets a rocket off.
    if (world().time().inFrame && World::Current() == &world()) Explode();
}

void WarheadRPG::Explode() {
    if (exploded) return;
    // Set before the blast, because the destruction that follows reaches OnRemove, which calls
    // Explode again.
    exploded = true;
    const Vec3 at = transform().position();
    if (SceneObject* effect = explosionEffect.get()) {
        const ParticleSystem* ps = effect->FindInChildren<ParticleSystem>(true);
        // The effect lives 5 seconds longer than its particle system runs: a duration of 2 gives 7
        // seconds, and a template without one gets 5.
        SpawnFor(world(), *effect, at, effect->transform().rotation(), (ps ? ps->duration : 0) + 5);
    }
    for (Collider* c : Physics::OverlapSphere(at, explosionRadius)) {
        if (!c || IsPartOf(*c, sceneObject())) continue;
        // An explosionForce of 100 is passed as 300 with a fourth argument of 20. The damage below
        // is not scaled by distance.
        if (RigidBody* body = c->attachedRigidbody())
            body->ApplyExplosion(explosionForce * 3, at, explosionRadius, explosionForce / 5,
                                 ForceKind::Impulse);
        if (auto* d = c->sceneObject().Get<IDamageable>())
            d->GetDamage(static_cast<float>(damage), &transform());
    }
    if (explosionAudio) {
        // The sound gets an object of its own because the rocket is on its way out and could not
        // carry it to the end.
        SceneObject* sound = world().CreateObject("Warhead Audio Source");
        auto* source = sound->Add<AudioSource>();
        source->playOnAwake = false;
        source->spatialBlend = 0.5f;
        source->PlayOnce(explosionAudio);
        world().Destroy(sound, 3);
    }
}

}  // namespace hc
