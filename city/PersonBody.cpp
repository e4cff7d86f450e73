/*
 * Decides whether a contact kills a person and hands the body over from animation to physics.
 * IsRunOver only reads the contact. StartRagdoll does the handover in order: it stills the
 * person's own body and collider, stops animator and walker, then calls SetRagdollPhysics for the
 * bones and PlayDeathSound. No state is kept here between calls, and a component the person lacks
 * is skipped.
 */
#include "city/PersonBody.h"

#include "engine/anim/Animator.h"
#include "engine/anim/RagdollController.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/world/Random.h"
#include "vehicles/ThirdPersonCharacter.h"

namespace hc {

bool IsRunOver(const SceneObject& person, const Contact& contact) {
    if (!contact.collider || !contact.collider->sceneObject().HasTag("Vehicle")) return false;
    // A driver or rider sits inside the vehicle's own hierarchy: it never runs them over.
    const Transform* vehicle = contact.collider->transform().root();
    if (vehicle && vehicle == person.transform().root()) return false;
    const RigidBody* other = contact.rigidbody;
    // A collider without a rigid body gives no speed and so does not kill. The comparison is
    // strict: at exactly 10 m/s the person lives, at 10.5 not.
    return other && math::Magnitude(other->velocity()) > kRunOverSpeed;
}

void SetRagdollPhysics(SceneObject& person, const Transform* bones, bool active) {
    // The engine's ragdoll builds its bone bodies itself; bodies and colliders a designer put
    // under the bone root follow the same switch.
    if (active)
        if (auto* ragdoll = person.Get<RagdollController>()) ragdoll->Release();
    if (!bones) return;
    // The person's own body may turn up in this search; it is skipped because StartRagdoll has
    // just made it kinematic and the loop would undo that.
    for (RigidBody* body : bones->sceneObject().FindAllInChildren<RigidBody>(true))
        if (&body->sceneObject() != &person) body->SetKinematic(!active);
    for (Collider* c : bones->sceneObject().FindAllInChildren<Collider>(true))
        if (&c->sceneObject() != &person) c->SetEnabled(active);
}

void StartRagdoll(SceneObject& person, const Transform* bones,
                  const std::vector<std::shared_ptr<const AudioClip>>& deathSounds) {
    if (auto* body = person.Get<RigidBody>()) body->SetKinematic(true);
    if (auto* own = person.Get<Collider>()) own->SetTrigger(true);
    if (auto* anim = person.Get<Animator>()) anim->SetEnabled(false);
    if (auto* walker = person.Get<ThirdPersonCharacter>()) walker->SetEnabled(false);
    SetRagdollPhysics(person, bones, true);
    PlayDeathSound(person, deathSounds);
}

void PlayDeathSound(SceneObject& person,
                    const std::vector<std::shared_ptr<const AudioClip>>& deathSounds) {
    if (deathSounds.empty()) return;
    if (auto* source = person.Get<AudioSource>()) {
        source->clip = deathSounds[static_cast<size_t>(
            Random::Range(0, static_cast<int>(deathSounds.size())))];
        source->Play();
    }
}

}  // namespace hc
