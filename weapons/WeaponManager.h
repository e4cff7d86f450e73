#pragma once
// The weapon slots of an armed character: the children of `weaponHolder`, all hidden but the
// current one. A child named with "Empty" is the empty hand; every other child carries a Gun.
// Switching steps through the equipped slots at most once per `switchRate` seconds; the weapon is
// put away while the character crawls, glides, swings on the rope or drives, and taken out again
// afterwards; a gun with no rounds left drops out at the next switch. The hero's HUD shows the
// current weapon's name and ammunition.
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "weapons/Gun.h"

namespace hc {

class Animator;

class WeaponManager : public Component {
    HC_TYPE(WeaponManager)
  public:
    bool setectRandomWeaponOnStart = false;
    Ref<Transform> weaponHolder;
    std::vector<Ref<SceneObject>> totalWeapons;
    std::vector<Ref<SceneObject>> equippedWeapons;
    std::vector<int> startWeaponIndices;
    Gun::GunType currentGunType = Gun::GunType::Pistol;
    bool canSwitch = false;
    float switchRate = 0;
    int index = 0;

    static void Reflect(TypeBuilder<WeaponManager>& b);

    void Switch();
    void DisableAllWeapons();
    void Reload();
    void SetSwitchInput(float value) { switchWeap = value; }
    void UpdateGunDetailsUI();

    // The slot shown now, or null.
    SceneObject* CurrentSlot() const;
    bool isHoldingWeapon() const { return holdingWeapon; }

    void Start() override;
    void Update() override;

  private:
    float switchWeap = 0;
    bool holdingWeapon = false;
    int previousWeaponIndex = 0;
    float timeCounter = 0;
    Ref<Animator> animator;
    bool isHero = false;

    void FinalizeSwitching();
    void SetHudText(const std::string& text) const;
};

}  // namespace hc
