#pragma once
// Punches: holding the attack button on the ground, unarmed and not running, starts a punch every
// `waitForNextCombo` seconds (the animator chains them into combos). The punch animations call
// ApplyDamageToTarget at their hit moment: everything damageable in the hit sphere in front of the
// hero takes the blow; a hit sound plays on a hit, a swoosh on a miss.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class Animator;
class AudioSource;

class MeleeCombatSystem : public Component {
    HC_TYPE(MeleeCombatSystem)
  public:
    float waitForNextCombo = 0;
    float detectionRadius = 0;
    LayerMask detectableLayers;
    std::vector<std::shared_ptr<const AudioClip>> hitSounds;
    std::vector<std::shared_ptr<const AudioClip>> airWooshSounds;

    static void Reflect(TypeBuilder<MeleeCombatSystem>& b);

    void SetMeleeAttackInput(bool _attack) { attack = _attack; }
    void Attack();
    void ApplyDamageToTarget(float _damage);
    void PlayAudio(bool _hit);

    void Start() override;
    void Update() override;

  private:
    bool canAttack = false;
    bool attack = false;
    float counter = 0;
    Ref<Animator> animator;
    Ref<AudioSource> audioSource;
};

}  // namespace hc
