#pragma once
// What a person's health and a pedestrian share about dying: being run over, and handing the
// body to its ragdoll.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace hc {

class SceneObject;
class Transform;
struct Contact;

// Speed in m/s above which a vehicle that touches a person kills it.
inline constexpr float kRunOverSpeed = 10;

// The contact is with a collider tagged "Vehicle" whose body moves faster than kRunOverSpeed and
// that is not the vehicle `person` sits in.
bool IsRunOver(const SceneObject& person, const Contact& contact);

// Every body and collider under `bones` other than the person's own: bodies physical and
// colliders on when `active`, kinematic and off otherwise. The engine's ragdoll is released when
// `active`.
void SetRagdollPhysics(SceneObject& person, const Transform* bones, bool active);

// The person falls: its own body kinematic and its own collider a trigger, its animator and
// walking body off, the ragdoll active, and one of `deathSounds` (if any) played.
void StartRagdoll(SceneObject& person, const Transform* bones,
                  const std::vector<std::shared_ptr<const AudioClip>>& deathSounds);

// Plays one of `deathSounds`, drawn at random, on the person's audio source (none: nothing).
void PlayDeathSound(SceneObject& person,
                    const std::vector<std::shared_ptr<const AudioClip>>& deathSounds);

}  // namespace hc
