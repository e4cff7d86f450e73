#pragma once
// Health and energy of a playable hero. At start a hero that is not the selected one removes
// itself; the selected one becomes the follow camera's target. Health and energy show on the HUD
// bars; death runs OnDie once. Energy feeds the eye laser, which offers regain while idle; regain
// only takes effect `regainAfterSeconds` after the last consumption. Trigger zones tagged
// "S1".."S7" and "p1".."p3" switch the story objects of a short chain on and off.
#include "core/IDamageable.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Event.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class PlayerHealthManager : public Component, public IDamageable {
    HC_TYPE(PlayerHealthManager)
  public:
    int characterIndex = 0;  // 0-based; the hero stays when "SelectedCharacter" is this + 1
    Event OnDie;
    bool isAlive = false;
    float maxHealth = 100;
    Ref<SceneObject> hitImpact;  // template attackers spawn where they hit this hero
    float maxEnergy = 100;
    float regainAfterSeconds = 1;
    Ref<SceneObject> point1, point2, point3;
    Ref<SceneObject> Part1, Part2, Part3, Part4, Part5, Part6, Part7, Part8, Part9;

    static void Reflect(TypeBuilder<PlayerHealthManager>& b);

    SceneObject* damageEffect() const override { return hitImpact.get(); }
    void GetDamage(float _amount, Transform* _attacker) override;
    float GetCurrentHealth() const override { return health; }

    // Damage with no attacker, for designer events and test controls.
    void GetDamageByEvent(float amount);
    void ConsumeEnergy(float _amount);
    void RegainEnergy(float _amount);
    float GetEnergy() const { return currentEnergy; }

    void Start() override;
    void Update() override;
    void OnTriggerBegin(Collider& other) override;

  private:
    float health = 0;
    float currentEnergy = 0;
    bool canRegain = false;
    float counter = 0;

    void ShowEnergy() const;
    // Switches a story object; an unset one is a set-up fault, named once per use.
    void Switch(const Ref<SceneObject>& o, const char* field, bool on) const;
};

}  // namespace hc
