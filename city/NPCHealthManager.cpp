/*
 * Keeps a person's health and carries out the death when it runs out. Hits come in through
 * GetDamage, which on the fatal one drops cash, reports the kill, raises OnDie and schedules the
 * removal; a vehicle impact takes the same path with more damage than full health. The ragdoll is
 * a separate step, Die, with its own flag, so it can follow from OnDie, from an impact or from
 * AICharacterControl without happening twice.
 */
#include "city/NPCHealthManager.h"

#include "city/PersonBody.h"
#include "core/AnimatorParams.h"
#include "core/KillReport.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/Random.h"
#include "engine/world/World.h"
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
        .State("ragdolled", &NPCHealthManager::ragdolled)
        .Method("Die", &NPCHealthManager::Die);
}

// Until this has run isAlive is false: GetDamage ignores hits, and AICharacterControl would take
// an enabled manager for a dead person.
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
    // With maxHealth 100, two hits of 60 leave 40 and then -20, and the second goes on to the
    // death below. Health is not clamped at zero.
    if (health > 0) return;
    if (SceneObject* cash = cashPickup.get()) {
        // Gives 0 to 3 pickups, as the integer range leaves out its upper end.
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
    if (!IsRunOver(sceneObject(), contact)) return;
    // One more than full health is fatal from any level: 100 - 101 leaves -1. Die follows
    // directly, so the ragdoll does not depend on what is bound to OnDie.
    GetDamage(maxHealth + 1, &contact.collider->transform());
    Die();
}

// Changes neither health nor isAlive: called alone it drops no cash and reports no kill.
void NPCHealthManager::Die() {
    // Bound to OnDie and also run by a vehicle impact or the pedestrian's own death: once.
    if (ragdolled) return;
    ragdolled = true;
    StartRagdoll(sceneObject(), root.get(), deathSoundClips);
}

void NPCHealthManager::DisableRagdoll(bool active) {
    SetRagdollPhysics(sceneObject(), root.get(), active);
}

}  // namespace hc
