#pragma once
// Weapon pickups lying in the city, and the hero's side of taking them. IdentifiableGun names the
// weapon and the ammunition a pickup hands over and removes the pickup once the hero is far away;
// PickupUIRotator spins its marker. EquippingAndUnequipping looks around the character each frame:
// a weapon pickup goes into the matching slot (the slot's old contents drop as a new pickup), a
// "CashPickup" or a "ring" turns into coins.
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class WeaponManager;

class IdentifiableGun : public Component {
    HC_TYPE(IdentifiableGun)
  public:
    std::string weaponName;
    int totalBullets = 0;
    int bulletsInCurrentMag = 0;
    float destroyDistance = 0;

    static void Reflect(TypeBuilder<IdentifiableGun>& b);
    void Update() override;

  private:
    Ref<Transform> playerTransform;
};

class PickupUIRotator : public Component {
    HC_TYPE(PickupUIRotator)
  public:
    Ref<Transform> rotator;
    float rotationSpeed = 0;  // degrees per frame

    static void Reflect(TypeBuilder<PickupUIRotator>& b);
    void Update() override;
};

class EquippingAndUnequipping : public Component {
    HC_TYPE(EquippingAndUnequipping)
  public:
    bool autoEquip = false;
    bool canEquip = false;
    bool canUnequip = true;
    int maxEquippedWeapon = 0;
    std::vector<Ref<SceneObject>> unequipableWeapons;  // pickup templates for dropped slots
    bool equipableFound = false;
    float detectionRadius = 0;
    Vec3 detectionOffset{0};
    LayerMask detectableLayers;

    static void Reflect(TypeBuilder<EquippingAndUnequipping>& b);

    void EquipWeapon(SceneObject& equipable, const std::string& equipableName);
    void UnEquipWeapon();

    void Start() override;
    void Update() override;

  private:
    Ref<WeaponManager> weaponManager;

    void Unequip(SceneObject& toBeUnequipped, const std::string& weaponName);
    void InstantiateWeapon(const std::string& weaponName);
    void UpdateStatusOfEquipped(SceneObject& weaponInList, SceneObject& toBeEquipped);
    void UpdateStatusOfUnequipped(SceneObject& toBeUnequipped);
    void AddCoins();
};

}  // namespace hc
