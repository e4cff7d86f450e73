/*
 * Handles pickups from both sides: the pickup removes itself when the hero is far off, and the
 * character's component searches a sphere each frame and acts on what it finds. Taking a weapon
 * runs from Update through EquipWeapon, which drops the matching slot's old contents, copies the
 * pickup's ammunition into the slot's Gun and lists the slot as equipped. Slots, the equipped list
 * and the current index belong to the WeaponManager on the same object, and without one nothing is
 * equipped or dropped. Slots, pickups and templates are matched by one name containing another.
 */
#include "weapons/Pickups.h"

#include <algorithm>

#include "core/PlayerPrefsManager.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/store/SettingsStore.h"
#include "engine/world/Random.h"
#include "engine/world/World.h"
#include "weapons/Gun.h"
#include "weapons/WeaponManager.h"

namespace hc {

void IdentifiableGun::Reflect(TypeBuilder<IdentifiableGun>& b) {
    b.Base<Component>()
        .Field("weaponName", &IdentifiableGun::weaponName)
        .Field("totalBullets", &IdentifiableGun::totalBullets)
        .Field("bulletsInCurrentMag", &IdentifiableGun::bulletsInCurrentMag)
        .Field("destroyDistance", &IdentifiableGun::destroyDistance)
        .State("playerTransform", &IdentifiableGun::playerTransform);
}

void IdentifiableGun::Update() {
    // The search repeats each frame until a hero is found, so a pickup may exist before the hero
    // does.
    if (!playerTransform)
        if (SceneObject* hero = world().FindTagged("Player")) playerTransform = &hero->transform();
    // Until the hero exists there is nothing to be far from.
    const Transform* hero = playerTransform.get();
    // With destroyDistance left at 0, the pickup goes as soon as the hero is anywhere but exactly
    // on it.
    if (hero && math::Distance(transform().position(), hero->position()) > destroyDistance)
        world().Destroy(&sceneObject());
}

void PickupUIRotator::Reflect(TypeBuilder<PickupUIRotator>& b) {
    b.Base<Component>()
        .Field("rotator", &PickupUIRotator::rotator)
        .Field("rotationSpeed", &PickupUIRotator::rotationSpeed);
}

void PickupUIRotator::Update() {
    // The step is not scaled by frame time: a rotationSpeed of 2 turns 120 degrees a second at 60
    // frames and 60 degrees at 30.
    if (Transform* r = rotator.get()) r->SetEuler(r->euler() + Vec3{0, rotationSpeed, 0});
}

void EquippingAndUnequipping::Reflect(TypeBuilder<EquippingAndUnequipping>& b) {
    b.Base<Component>()
        .Field("autoEquip", &EquippingAndUnequipping::autoEquip)
        .Field("canEquip", &EquippingAndUnequipping::canEquip)
        .Field("canUnequip", &EquippingAndUnequipping::canUnequip)
        .Field("maxEquippedWeapon", &EquippingAndUnequipping::maxEquippedWeapon)
        .Field("unequipableWeapons", &EquippingAndUnequipping::unequipableWeapons)
        .Field("equipableFound", &EquippingAndUnequipping::equipableFound)
        .Field("detectionRadius", &EquippingAndUnequipping::detectionRadius)
        .Field("detectionOffset", &EquippingAndUnequipping::detectionOffset)
        .Field("detectableLayers", &EquippingAndUnequipping::detectableLayers)
        .Method("UnEquipWeapon", &EquippingAndUnequipping::UnEquipWeapon);
}

void EquippingAndUnequipping::Start() {
    // Overrides whatever value the field was given, so pickups can be switched off only after
    // Start.
    canEquip = true;
    weaponManager = Get<WeaponManager>();
}

void EquippingAndUnequipping::AddCoins() {
    const std::string key = PlayerPrefsManager::Names().coin;
    SettingsStore& store = world().store();
    // A missing key counts as 0, so the first pickup creates the entry.
    store.SetInt(key, store.GetInt(key, 0) + Random::Range(10, 50));
}

// Only the first collider found is handled in a frame; others in the sphere wait for a later one.
// canEquip gates coins as well as weapons. The pickup component must sit on the collider's own
// object, as parents are not searched.
void EquippingAndUnequipping::Update() {
    if (!canEquip) {
        equipableFound = false;
        return;
    }
    const std::vector<Collider*> found = Physics::OverlapSphere(
        transform().position() + detectionOffset, detectionRadius, detectableLayers);
    if (found.empty()) {
        equipableFound = false;
        return;
    }
    SceneObject& first = found.front()->sceneObject();
    if (first.HasTag("CashPickup")) {
        world().Destroy(&first);
        AddCoins();
        return;
    }
    if (first.HasTag("ring")) {
        AddCoins();
        return;
    }
    if (const auto* pickup = first.Get<IdentifiableGun>()) {
        equipableFound = true;
        if (autoEquip) EquipWeapon(first, pickup->weaponName);
    } else {
        equipableFound = false;
    }
}

void EquippingAndUnequipping::EquipWeapon(SceneObject& equipable,
                                          const std::string& equipableName) {
    WeaponManager* wm = weaponManager.get();
    if (!wm) return;
    // The test is `>`, so the list can grow to maxEquippedWeapon + 1 entries. With a limit of 2
    // and 3 entries, this call only drops one slot and leaves the pickup lying; a later call takes
    // it.
    if (static_cast<int>(wm->equippedWeapons.size()) > maxEquippedWeapon) {
        UnEquipWeapon();
        return;
    }
    // An empty name is in every slot name: it would take the pickup into all of them.
    if (equipableName.empty()) {
        Log::Warning("{}: IdentifiableGun.weaponName is empty: the pickup matches no slot",
                     equipable.path());
        return;
    }
    bool taken = false;
    // Loops over a copy because Unequip calls the manager's Switch, and a change to totalWeapons
    // there would invalidate the iteration. A slot matches when its name contains the pickup's, so
    // several slots can take the same pickup.
    for (const Ref<SceneObject>& ref : std::vector<Ref<SceneObject>>(wm->totalWeapons)) {
        SceneObject* slot = ref.get();
        if (!slot || slot->name.find(equipableName) == std::string::npos) continue;
        // Must come before the ammunition copy: the dropped pickup reads its counts from this
        // slot's Gun, which the next line overwrites. It also takes the slot off the list, so the
        // push below does not add it twice.
        Unequip(*slot, equipableName);
        UpdateStatusOfEquipped(*slot, equipable);
        slot->SetActive(false);
        wm->equippedWeapons.push_back(slot);
        taken = true;
    }
    // Destroyed only after the loop, which still reads the pickup's ammunition and its name,
    // passed by reference from Update. A pickup that matches no slot stays.
    if (taken) world().Destroy(&equipable);
}

// Drops one slot per call: the first in totalWeapons order that is also equipped, whichever one is
// in hand. The slot named "Empty" is passed over.
void EquippingAndUnequipping::UnEquipWeapon() {
    WeaponManager* wm = weaponManager.get();
    if (!wm) return;
    for (const Ref<SceneObject>& ref : wm->totalWeapons) {
        SceneObject* slot = ref.get();
        if (!slot || slot->name == "Empty") continue;
        if (std::find(wm->equippedWeapons.begin(), wm->equippedWeapons.end(), ref) ==
            wm->equippedWeapons.end())
            continue;
        Unequip(*slot, slot->name);
        return;
    }
}

void EquippingAndUnequipping::Unequip(SceneObject& toBeUnequipped, const std::string& weaponName) {
    WeaponManager* wm = weaponManager.get();
    if (!wm) return;
    auto& list = wm->equippedWeapons;
    const auto it = std::find(list.begin(), list.end(), Ref<SceneObject>(&toBeUnequipped));
    if (it == list.end()) return;
    // Selects slot 0 before the weapon leaves the list.
    wm->index = 0;
    wm->Switch();
    // Looked up again because Switch may have changed the list, which would leave `it` invalid.
    list.erase(std::find(list.begin(), list.end(), Ref<SceneObject>(&toBeUnequipped)));
    // With canUnequip off the slot is still unlisted, but no pickup appears.
    if (canUnequip) InstantiateWeapon(weaponName);
}

void EquippingAndUnequipping::InstantiateWeapon(const std::string& weaponName) {
    const Transform& t = transform();
    for (const Ref<SceneObject>& ref : unequipableWeapons) {
        const SceneObject* tmpl = ref.get();
        const IdentifiableGun* pickup = tmpl ? tmpl->Get<IdentifiableGun>() : nullptr;
        // Here the slot's or pickup's name must contain the template's, so "Rifle01" matches a
        // template named "Rifle". The loop does not stop at a match: each fitting template spawns
        // a copy.
        if (!pickup || weaponName.find(pickup->weaponName) == std::string::npos) continue;
        SceneObject* copy = world().Spawn(*tmpl, t.position() + t.forward(), math::kIdentity);
        copy->SetActive(true);
        UpdateStatusOfUnequipped(*copy);
    }
}

void EquippingAndUnequipping::UpdateStatusOfEquipped(SceneObject& weaponInList,
                                                     SceneObject& toBeEquipped) {
    Gun* gun = weaponInList.Get<Gun>();
    const IdentifiableGun* pickup = toBeEquipped.Get<IdentifiableGun>();
    if (!gun || !pickup) return;
    // The counts replace the slot's own and are not added: 40 in reserve and a pickup with 10
    // leaves 10.
    gun->totalBullets = pickup->totalBullets;
    gun->bulletsInCurrentMag = pickup->bulletsInCurrentMag;
}

void EquippingAndUnequipping::UpdateStatusOfUnequipped(SceneObject& toBeUnequipped) {
    auto* pickup = toBeUnequipped.Get<IdentifiableGun>();
    WeaponManager* wm = weaponManager.get();
    if (!pickup || !wm) return;
    // The first slot with a Gun and a fitting name supplies the counts. If none fits, the copy
    // keeps the template's own.
    for (const Ref<SceneObject>& ref : wm->totalWeapons) {
        const SceneObject* slot = ref.get();
        const Gun* gun = slot ? slot->Get<Gun>() : nullptr;
        if (!gun || slot->name.find(pickup->weaponName) == std::string::npos) continue;
        pickup->totalBullets = gun->totalBullets;
        pickup->bulletsInCurrentMag = gun->bulletsInCurrentMag;
        return;
    }
}

}  // namespace hc
