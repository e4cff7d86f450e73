/*
 * Keeps a list of equipped slots and an index into it, and shows the slot at that index. Start
 * fills the list from the holder's children, and Switch is the one place that hides, prunes and
 * shows slots, so code that changes the index calls it straight afterwards. Update runs the switch
 * timer, applies the stored input and moves to index 0 while the animator reports an activity that
 * needs the hands. Index 0 therefore serves as the put-away position, which is the empty hand when
 * the holder has one.
 */
#include "weapons/WeaponManager.h"

#include <algorithm>
#include <string>

#include "core/AnimatorParams.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/ui/Widgets.h"
#include "engine/world/Random.h"
#include "engine/world/Time.h"
#include "missions/GameplayUIHandler.h"
#include "vehicles/ThirdPersonUserControl.h"

namespace hc {

namespace {

// The slot's object name decides this, so renaming a slot in the scene changes how it is treated.
bool IsEmptyHand(const SceneObject& slot) {
    return slot.name.find("Empty") != std::string::npos;
}

}  // namespace

void WeaponManager::Reflect(TypeBuilder<WeaponManager>& b) {
    // The strings are the registered names and can differ from the member: "isHoldingWeapon"
    // stands for `holdingWeapon`.
    b.Base<Component>()
        .Field("setectRandomWeaponOnStart", &WeaponManager::setectRandomWeaponOnStart)
        .Field("weaponHolder", &WeaponManager::weaponHolder)
        .Field("startWeaponIndices", &WeaponManager::startWeaponIndices)
        .Field("canSwitch", &WeaponManager::canSwitch)
        .Field("switchRate", &WeaponManager::switchRate)
        .State("totalWeapons", &WeaponManager::totalWeapons)
        .State("equippedWeapons", &WeaponManager::equippedWeapons)
        .State("currentGunType", &WeaponManager::currentGunType)
        .State("index", &WeaponManager::index)
        .State("switchWeap", &WeaponManager::switchWeap)
        .State("isHoldingWeapon", &WeaponManager::holdingWeapon)
        .State("previousWeaponIndex", &WeaponManager::previousWeaponIndex)
        .State("timeCounter", &WeaponManager::timeCounter)
        .Method("Switch", &WeaponManager::Switch)
        .Method("DisableAllWeapons", &WeaponManager::DisableAllWeapons)
        .Method("Reload", &WeaponManager::Reload)
        .Method("SetSwitchInput", &WeaponManager::SetSwitchInput);
}

void WeaponManager::Start() {
    animator = Get<Animator>();
    isHero = Get<ThirdPersonUserControl>() != nullptr;
    Transform* holder = weaponHolder.get();
    if (!holder) {
        Log::Warning("{}: WeaponManager.weaponHolder is not set: the character fights unarmed",
                     sceneObject().path());
        return;
    }
    for (Transform* child : holder->children()) {
        SceneObject& slot = child->sceneObject();
        slot.SetActive(false);
        totalWeapons.push_back(&slot);
        // Empty hands are equipped here, before any start weapon, which places them at the front
        // of the list.
        if (IsEmptyHand(slot))
            equippedWeapons.push_back(&slot);
        else if (!slot.Get<Gun>())
            Log::Warning("{}: weapon slot has no Gun (WeaponManager.weaponHolder)", slot.path());
    }
    if (setectRandomWeaponOnStart) {
        // The range starts at 1 to leave out the holder's first child, hence the need for two
        // slots.
        if (totalWeapons.size() >= 2)
            startWeaponIndices.push_back(Random::Range(1, static_cast<int>(totalWeapons.size())));
        else
            Log::Warning("{}: WeaponManager.setectRandomWeaponOnStart needs at least two slots",
                         sceneObject().path());
    }
    for (int i : startWeaponIndices) {
        if (i < 0 || i >= static_cast<int>(totalWeapons.size())) {
            Log::Warning("{}: WeaponManager.startWeaponIndices holds {}, outside 0..{}",
                         sceneObject().path(), i, totalWeapons.size() - 1);
            continue;
        }
        // Skips slots already equipped, such as an empty hand or an index listed twice, so
        // stepping does not visit one slot two times.
        if (std::find(equippedWeapons.begin(), equippedWeapons.end(), totalWeapons[i]) ==
            equippedWeapons.end())
            equippedWeapons.push_back(totalWeapons[static_cast<size_t>(i)]);
    }
    Switch();
}

SceneObject* WeaponManager::CurrentSlot() const {
    // An index outside the list is a normal case, not an error: it yields null, and Switch then
    // falls back to 0.
    if (index < 0 || index >= static_cast<int>(equippedWeapons.size())) return nullptr;
    return equippedWeapons[static_cast<size_t>(index)].get();
}

void WeaponManager::Switch() {
    // Hides every remaining slot and drops those that are gone or hold a gun with no rounds in
    // magazine or reserve. `i` stays put after an erase because the next slot has moved into its
    // place. Any drop resets the index, even if another slot was chosen: with hand, spent pistol
    // and rifle, stepping from 1 to 2 erases the pistol and shows the hand.
    for (size_t i = 0; i < equippedWeapons.size();) {
        SceneObject* slot = equippedWeapons[i].get();
        if (!slot) {
            equippedWeapons.erase(equippedWeapons.begin() + static_cast<long>(i));
            index = 0;
            continue;
        }
        slot->SetActive(false);
        const Gun* gun = slot->Get<Gun>();
        if (gun && gun->bulletsInCurrentMag == 0 && gun->totalBullets == 0) {
            equippedWeapons.erase(equippedWeapons.begin() + static_cast<long>(i));
            index = 0;
            continue;
        }
        ++i;
    }
    SceneObject* shown = CurrentSlot();
    if (!shown) {
        index = 0;
        shown = CurrentSlot();
    }
    std::string text = "Fist";
    holdingWeapon = false;
    if (shown) {
        shown->SetActive(true);
        // With an empty hand `currentGunType` keeps the last gun's type, so check `holdingWeapon`
        // before relying on it.
        if (const Gun* gun = IsEmptyHand(*shown) ? nullptr : shown->Get<Gun>()) {
            holdingWeapon = true;
            currentGunType = gun->gunType;
            text = gun->weaponName;
        }
    }
    SetHudText(text);
    if (Animator* anim = animator.get()) anim->SetBool(anim_param::kIsHoldingWeapon, holdingWeapon);
    // Every switch restarts the wait, including those made by putting a weapon away or taking it
    // out.
    timeCounter = 0;
}

void WeaponManager::FinalizeSwitching() {
    const int count = static_cast<int>(equippedWeapons.size());
    if (count == 0) return;
    if (switchWeap > 0) {
        // Steps wrap at both ends: with three slots, 2 goes on to 0, and below 0 goes back to 2.
        // The input is not cleared, so holding it steps again each time the wait is over.
        index = index + 1 >= count ? 0 : index + 1;
        Switch();
    }
    if (switchWeap < 0) {
        index = index - 1 < 0 ? count - 1 : index - 1;
        Switch();
    }
}

void WeaponManager::DisableAllWeapons() {
    previousWeaponIndex = index;
    index = 0;
    Switch();
}

void WeaponManager::Reload() {
    if (SceneObject* slot = CurrentSlot())
        if (!IsEmptyHand(*slot))
            if (Gun* gun = slot->Get<Gun>()) {
                gun->PlayReloadAudio(gun->reloadClip);
                gun->Reload();
            }
}

void WeaponManager::SetHudText(const std::string& text) const {
    if (!isHero) return;
    if (GameplayUIHandler* hud = GameplayUIHandler::Instance())
        if (Text* t = hud->weaponNameText.get()) t->text = text;
}

void WeaponManager::UpdateGunDetailsUI() {
    // Looks the gun up afresh on each call, so the counts follow shots and reloads, and replace
    // the bare name that Switch writes.
    const SceneObject* slot = CurrentSlot();
    const Gun* gun = slot && !IsEmptyHand(*slot) ? slot->Get<Gun>() : nullptr;
    if (gun)
        SetHudText(gun->weaponName + "  " + std::to_string(gun->bulletsInCurrentMag) + "/" +
                   std::to_string(gun->totalBullets));
    else
        SetHudText("Fist");
}

void WeaponManager::Update() {
    UpdateGunDetailsUI();
    if (timeCounter < switchRate) timeCounter += Time::frameTime();
    if (canSwitch && timeCounter >= switchRate) FinalizeSwitching();
    // Reaching the empty hand turns switching on and it stays on; this comes after the check
    // above, so it counts from the next frame.
    if (const SceneObject* slot = CurrentSlot(); slot && IsEmptyHand(*slot)) canSwitch = true;
    const Animator* anim = animator.get();
    if (!anim) return;
    const bool away = anim->GetBool(anim_param::kIsCrawling) ||
                      anim->GetBool(anim_param::kIsGliding) ||
                      anim->GetBool(anim_param::kGrapple) ||
                      anim->GetBool(anim_param::kDriveBike) || anim->GetBool(anim_param::kDriveCar);
    if (away) {
        // Remembers the slot only when one is out, so later frames of the same activity do not
        // overwrite it with 0.
        if (index != 0) {
            previousWeaponIndex = index;
            index = 0;
            Switch();
        }
    } else if (previousWeaponIndex != 0) {
        // A remembered index of 0 means nothing to take out. Clearing it makes the return happen
        // once; if the list has shrunk meanwhile, Switch falls back to slot 0.
        index = previousWeaponIndex;
        previousWeaponIndex = 0;
        Switch();
    }
}

}  // namespace hc
