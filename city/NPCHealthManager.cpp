#include "city/NPCHealthManager.h"

#include "core/AnimatorParams.h"
#include "core/KillReport.h"
#include "engine/anim/Animator.h"
#include "engine/anim/RagdollController.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/Random.h"
#include "engine/world/World.h"
#include "vehicles/ThirdPersonCharacter.h"
#include "weapons/Gun.h"

namespace hc {

void NPCHealthManager::Reflect(TypeBuilder<NPCHealthManager>& b) {
    b.Base<Component>()
        .Field("root", &NPCHealthManager::root)
        .Field("deathSoundClips", &NPCHealthManager::deathSoundClips)
        .Field("hitImpact", &NPCHealthManager::hitImpact)
        .Field("OnDie", &NPCHealthManager::OnDie)
        .Field("OnGetDamage", &NPCHealthManager::OnGetDamage)
        .Field("maxHealth", &NPCHealthManager::maxHealth)
        .Field("cashPickup", &NPCHealthManager::cashPickup)
        .State("isAlive", &NPCHealthManager::isAlive)
        .State("health", &NPCHealthManager::health)
        .Method("Die", &NPCHealthManager::Die);
}

void NPCHealthManager::Start() {
    isAlive = true;
    health = maxHealth;
    animator = Get<Animator>();
    if (!animator)
        Log::Warning("{}: NPCHealthManager needs an Animator on the same object",
                     sceneObject().path());
}

void NPCHealthManager::GetDamage(float amount, Transform* attacker) {
    if (!isAlive) return;
    Transform& t = transform();
    if (health > 0) {
        health -= amount;
        if (attacker) t.SetEuler({0, YawToward(t.position(), attacker->position()), 0});
        OnGetDamage.Invoke();
        if (Animator* anim = animator.get()) anim->Play(anim_param::kHitReaction, 0);
    }
    if (health > 0) return;
    if (SceneObject* cash = cashPickup.get()) {
        const int n = Random::Range(0, 4);
        for (int i = 0; i < n; ++i) {
            const Vec3 at =
                t.position() + Vec3{Random::Range(-0.5f, 0.5f), 0.1f, Random::Range(-0.5f, 0.5f)};
            world().Spawn(*cash, at, math::kIdentity)->SetActive(true);
        }
    }
    ReportPersonKilled(world(), sceneObject());
    OnDie.Invoke();
    world().Destroy(&sceneObject(), 15);
    isAlive = false;
}

void NPCHealthManager::OnContactBegin(const Contact& contact) {
    if (!contact.collider || !contact.collider->sceneObject().HasTag("Vehicle")) return;
    const RigidBody* other = contact.rigidbody;
    if (!other || math::Magnitude(other->velocity()) <= 10) return;
    GetDamage(maxHealth + 1, &contact.collider->transform());
    Die();
}

void NPCHealthManager::Die() {
    if (auto* body = Get<RigidBody>()) body->SetKinematic(true);
    if (auto* own = Get<Collider>()) own->isTrigger = true;
    if (Animator* anim = animator.get()) anim->SetEnabled(false);
    if (auto* walker = Get<ThirdPersonCharacter>()) walker->SetEnabled(false);
    DisableRagdoll(true);
    if (!deathSoundClips.empty())
        if (auto* source = Get<AudioSource>()) {
            source->clip = deathSoundClips[static_cast<size_t>(
                Random::Range(0, static_cast<int>(deathSoundClips.size())))];
            source->Play();
        }
}

void NPCHealthManager::DisableRagdoll(bool active) {
    // The engine's ragdoll builds its bone bodies itself; bodies and colliders a designer put under
    // the bone root follow the same switch.
    if (active)
        if (auto* ragdoll = Get<RagdollController>()) ragdoll->Release();
    const Transform* bones = root.get();
    if (!bones) return;
    for (RigidBody* body : bones->sceneObject().FindAllInChildren<RigidBody>(true))
        if (&body->sceneObject() != &sceneObject()) body->SetKinematic(!active);
    for (Collider* c : bones->sceneObject().FindAllInChildren<Collider>(true))
        if (&c->sceneObject() != &sceneObject()) c->SetEnabled(active);
}

}  // namespace hc
