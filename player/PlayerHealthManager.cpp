/*
 * Keeps one hero's health and energy, decides at start whether this hero stays in the scene, and
 * switches story objects as it enters tagged zones. Damage lowers health until the hero dies,
 * after which further damage is ignored. Energy is spent through ConsumeEnergy, which also
 * restarts the delay that Update measures before RegainEnergy has an effect. Both values go to the
 * HUD as fractions of their maximum, and the code runs without a HUD too.
 */
#include "player/PlayerHealthManager.h"

#include <algorithm>

#include "core/GameManager.h"
#include "core/PlayerPrefsManager.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/store/SettingsStore.h"
#include "engine/world/Time.h"
#include "engine/world/World.h"
#include "missions/GameplayUIHandler.h"
#include "vehicles/PlayerCamera.h"

namespace hc {

// The reflected name GetDamage is bound to the one-argument GetDamageByEvent, not to the override
// that takes an attacker.
void PlayerHealthManager::Reflect(TypeBuilder<PlayerHealthManager>& b) {
    b.Base<Component>()
        .Field("characterIndex", &PlayerHealthManager::characterIndex)
        .Field("OnDie", &PlayerHealthManager::OnDie)
        .Field("isAlive", &PlayerHealthManager::isAlive)
        .Field("maxHealth", &PlayerHealthManager::maxHealth)
        .Field("hitImpact", &PlayerHealthManager::hitImpact)
        .Field("maxEnergy", &PlayerHealthManager::maxEnergy)
        .Field("regainAfterSeconds", &PlayerHealthManager::regainAfterSeconds)
        .Field("point1", &PlayerHealthManager::point1)
        .Field("point2", &PlayerHealthManager::point2)
        .Field("point3", &PlayerHealthManager::point3)
        .Field("Part1", &PlayerHealthManager::Part1)
        .Field("Part2", &PlayerHealthManager::Part2)
        .Field("Part3", &PlayerHealthManager::Part3)
        .Field("Part4", &PlayerHealthManager::Part4)
        .Field("Part5", &PlayerHealthManager::Part5)
        .Field("Part6", &PlayerHealthManager::Part6)
        .Field("Part7", &PlayerHealthManager::Part7)
        .Field("Part8", &PlayerHealthManager::Part8)
        .Field("Part9", &PlayerHealthManager::Part9)
        .State("health", &PlayerHealthManager::health)
        .State("currentEnergy", &PlayerHealthManager::currentEnergy)
        .State("canRegain", &PlayerHealthManager::canRegain)
        .State("counter", &PlayerHealthManager::counter)
        .Method("GetDamage", &PlayerHealthManager::GetDamageByEvent)
        .Method("ConsumeEnergy", &PlayerHealthManager::ConsumeEnergy)
        .Method("RegainEnergy", &PlayerHealthManager::RegainEnergy);
}

void PlayerHealthManager::Start() {
    // Nothing chosen yet (a fresh start that skipped the shop) plays the first hero rather than
    // leaving the scene without one.
    int selected = world().store().GetInt(PlayerPrefsManager::Names().selectedCharacter, 0);
    if (selected <= 0) selected = 1;
    // A scene without the chosen hero keeps its first one rather than leaving the player none.
    bool chosenHere = false;
    int first = characterIndex;
    // Each hero runs this same search. The one that stays is not destroyed here, so a hero that
    // starts later still finds it and picks the same one.
    for (PlayerHealthManager* h : world().FindAll<PlayerHealthManager>(true)) {
        chosenHere = chosenHere || h->characterIndex + 1 == selected;
        first = std::min(first, h->characterIndex);
    }
    // The stored number counts from 1 and characterIndex from 0. With heroes 2 and 3 in the scene
    // and 1 stored, none matches, first is 2, selected becomes 3 and hero 2 stays.
    if (!chosenHere) selected = first + 1;
    if (selected == characterIndex + 1) {
        if (GameManager* gm = GameManager::Instance())
            if (auto* cam = dynamic_cast<PlayerCamera*>(gm->playercamera.get()))
                cam->target = &transform();
    } else {
        world().Destroy(&sceneObject());
    }
    isAlive = true;
    health = maxHealth;
    currentEnergy = maxEnergy;
    if (GameplayUIHandler* hud = GameplayUIHandler::Instance()) {
        // A maximum of 0 shows an empty bar instead of dividing by zero.
        hud->UpdateHealthBar(maxHealth > 0 ? health / maxHealth : 0);
        ShowEnergy();
    }
}

void PlayerHealthManager::GetDamage(float _amount, Transform*) {
    if (!isAlive) return;
    if (health > 0) {
        health -= _amount;
        if (GameplayUIHandler* hud = GameplayUIHandler::Instance())
            hud->UpdateHealthBar(maxHealth > 0 ? health / maxHealth : 0);
    }
    if (health <= 0) {
        // Cleared before the event runs, so a handler that deals damage again returns at the top
        // and OnDie does not fire twice.
        isAlive = false;
        OnDie.Invoke();
    }
}

void PlayerHealthManager::GetDamageByEvent(float amount) {
    GetDamage(amount, nullptr);
}

void PlayerHealthManager::ShowEnergy() const {
    if (GameplayUIHandler* hud = GameplayUIHandler::Instance())
        hud->UpdateEnergyBar(maxEnergy > 0 ? currentEnergy / maxEnergy : 0);
}

// The last draw may take energy below zero: 1 minus 2 leaves -1, and the next call sets it to 0.
void PlayerHealthManager::ConsumeEnergy(float _amount) {
    if (currentEnergy > 0) {
        currentEnergy -= _amount;
        ShowEnergy();
    } else {
        currentEnergy = 0;
    }
    // Done with no energy left too, so even a failed attempt to spend restarts the delay.
    canRegain = false;
    counter = 0;
}

void PlayerHealthManager::RegainEnergy(float _amount) {
    if (!canRegain) return;
    // May pass the maximum by one step: with a maximum of 100, 99.5 plus 1 gives 100.5, which the
    // next call brings back to 100.
    currentEnergy = currentEnergy < maxEnergy ? currentEnergy + _amount : maxEnergy;
    ShowEnergy();
}

void PlayerHealthManager::Update() {
    // With a delay of 1 and frames of 0.4 the counter runs 0.4, 0.8, 1.2, and the fourth frame
    // allows regain.
    if (counter < regainAfterSeconds)
        counter += Time::frameTime();
    else
        canRegain = true;
}

void PlayerHealthManager::Switch(const Ref<SceneObject>& o, const char* field, bool on) const {
    if (SceneObject* s = o.get())
        s->SetActive(on);
    else
        Log::Warning("{}: PlayerHealthManager.{} is not set (story zone)", sceneObject().path(),
                     field);
}

// The tests are independent and remember no earlier zone, so entering a zone again just sets the
// same states again.
void PlayerHealthManager::OnTriggerBegin(Collider& other) {
    const SceneObject& zone = other.sceneObject();
    if (zone.HasTag("S1")) {
        Log::Info("Tarn");
        Switch(Part1, "Part1", false);
        Switch(Part2, "Part2", true);
    }
    if (zone.HasTag("S2")) {
        Log::Info("part1");
        Switch(Part3, "Part3", true);
        Switch(point1, "point1", true);
    }
    if (zone.HasTag("p1")) {
        Log::Info("part1");
        Switch(point2, "point2", true);
        Switch(point1, "point1", false);
        Switch(Part2, "Part2", false);
    }
    if (zone.HasTag("p2")) {
        Log::Info("part1");
        Switch(point3, "point3", true);
        Switch(point2, "point2", false);
    }
    if (zone.HasTag("p3")) {
        Log::Info("part1");
        Switch(Part4, "Part4", true);
        Switch(point3, "point3", false);
        Switch(Part3, "Part3", false);
    }
    // Part4 is left on beside Part5 here; S4 switches both off.
    if (zone.HasTag("S3")) {
        Log::Info("Tarn");
        Switch(point3, "point3", false);
        Switch(Part5, "Part5", true);
    }
    if (zone.HasTag("S4")) {
        Switch(Part4, "Part4", false);
        Log::Info("Tarn");
        Switch(Part5, "Part5", false);
        Switch(Part6, "Part6", true);
    }
    if (zone.HasTag("S5")) {
        Switch(Part6, "Part6", false);
        Switch(Part7, "Part7", true);
    }
    if (zone.HasTag("S6")) {
        Switch(Part7, "Part7", false);
        Switch(Part8, "Part8", true);
    }
    // Unlike S5 and S6, this leaves the previous part as it is, so Part8 stays on beside Part9.
    if (zone.HasTag("S7")) Switch(Part9, "Part9", true);
}

}  // namespace hc
