/*
 * Fires a punch trigger on the animator at a set pace while the attack flag is held, and
 * separately turns a damage call into a sphere query with sounds. Update never deals damage: it
 * only starts the animation, and ApplyDamageToTarget does its own search whenever it is called,
 * without looking at canAttack or the counter. Start fills the references that both halves use.
 */
#include "player/MeleeCombatSystem.h"

#include "core/AnimatorParams.h"
#include "core/IDamageable.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/Random.h"
#include "engine/world/Time.h"

namespace hc {

void MeleeCombatSystem::Reflect(TypeBuilder<MeleeCombatSystem>& b) {
    b.Base<Component>()
        .Field("waitForNextCombo", &MeleeCombatSystem::waitForNextCombo)
        .Field("detectionRadius", &MeleeCombatSystem::detectionRadius)
        .Field("detectableLayers", &MeleeCombatSystem::detectableLayers)
        .Field("hitSounds", &MeleeCombatSystem::hitSounds)
        .Field("airWooshSounds", &MeleeCombatSystem::airWooshSounds)
        .State("canAttack", &MeleeCombatSystem::canAttack)
        .State("attack", &MeleeCombatSystem::attack)
        .State("counter", &MeleeCombatSystem::counter)
        .State("audioSource", &MeleeCombatSystem::audioSource)
        .Method("SetMeleeAttackInput", &MeleeCombatSystem::SetMeleeAttackInput)
        .Method("Attack", &MeleeCombatSystem::Attack)
        .Method("ApplyDamageToTarget", &MeleeCombatSystem::ApplyDamageToTarget)
        .Method("PlayAudio", &MeleeCombatSystem::PlayAudio);
}

void MeleeCombatSystem::Start() {
    animator = Get<Animator>();
    SceneObject* holder = world().CreateObject("Combat AudioSource", &transform());
    auto* source = holder->Add<AudioSource>();
    source->playOnAwake = false;
    source->loop = false;
    source->spatialBlend = 1;
    audioSource = source;
}

void MeleeCombatSystem::Update() {
    const Animator* anim = animator.get();
    // Without an animator this stays false, so no punch starts.
    canAttack = anim && anim->GetBool(anim_param::kOnGround) &&
                !anim->GetBool(anim_param::kIsHoldingWeapon) &&
                anim->GetFloat(anim_param::kForward) < 1.5f;
    // The counter stops growing once the wait is over, so a punch after a pause starts at once.
    // With a wait of 0.5 and frames of 0.2 it runs 0.2, 0.4, 0.6 and fires on the third frame.
    if (counter < waitForNextCombo) counter += Time::frameTime();
    if (canAttack && counter >= waitForNextCombo && attack) {
        counter = 0;
        Attack();
    }
}

void MeleeCombatSystem::Attack() {
    if (Animator* anim = animator.get()) anim->SetTrigger(anim_param::kMeleeAttack);
}

void MeleeCombatSystem::ApplyDamageToTarget(float _damage) {
    Transform& t = transform();
    // One unit up and 0.4 ahead along the hero's own axes, so the sphere turns with the hero.
    const Vec3 centre = t.position() + t.up() + t.forward() * 0.4f;
    const std::vector<Collider*> found =
        Physics::OverlapSphere(centre, detectionRadius, detectableLayers);
    for (Collider* c : found) {
        // A body of several colliders, one per bone, takes the blow through its owner.
        if (auto* target = c->sceneObject().FindInParents<IDamageable>()) {
            target->GetDamage(_damage, &t);
            PlayAudio(true);
        } else {
            PlayAudio(false);
        }
    }
    // An empty result skips the loop, so the swoosh has to be asked for here.
    if (found.empty()) PlayAudio(false);
}

void MeleeCombatSystem::PlayAudio(bool _hit) {
    AudioSource* source = audioSource.get();
    if (!source) return;
    const auto& list = _hit ? hitSounds : airWooshSounds;
    // An empty list keeps the clip already set, and with no clip at all nothing plays.
    if (!list.empty())
        source->clip = list[static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())))];
    if (source->clip) source->Play();
}

}  // namespace hc
