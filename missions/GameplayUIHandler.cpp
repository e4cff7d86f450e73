/*
 * Drives the HUD widgets and hands out references to the on-screen controls. Bars and stars change
 * when other code calls in, while the coin total is read again every frame, so nobody has to
 * report a change. Messages run as routines over several frames: one shared text is filled, shown
 * and faded through its alpha. Widgets are optional, and an update to a missing one is skipped.
 */
#include "missions/GameplayUIHandler.h"

#include "core/PlayerPrefsManager.h"
#include "core/PrefKeys.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/store/SettingsStore.h"
#include "engine/world/World.h"

namespace hc {

Ref<GameplayUIHandler> GameplayUIHandler::gameplayUI;

void GameplayUIHandler::Reflect(TypeBuilder<GameplayUIHandler>& b) {
    using G = GameplayUIHandler;
    b.Base<Component>()
        .Field("playerControls", &G::playerControls)
        .Field("playerTouchField", &G::playerTouchField)
        .Field("playerJoystick", &G::playerJoystick)
        .Field("jumpButton", &G::jumpButton)
        .Field("playerSprintButton", &G::playerSprintButton)
        .Field("playerLaserAttackButton", &G::playerLaserAttackButton)
        .Field("playerAttackButton", &G::playerAttackButton)
        .Field("playerGrapplingButton", &G::playerGrapplingButton)
        .Field("weaponSwitchButton", &G::weaponSwitchButton)
        .Field("weaponNameText", &G::weaponNameText)
        .Field("carControls", &G::carControls)
        .Field("heliControls", &G::heliControls)
        .Field("moveXZJoystick", &G::moveXZJoystick)
        .Field("moveYJoystick", &G::moveYJoystick)
        .Field("rotateYJoystick", &G::rotateYJoystick)
        .Field("carEnterButton", &G::carEnterButton)
        .Field("bikeEnterButton", &G::bikeEnterButton)
        .Field("heliEnterButton", &G::heliEnterButton)
        .Field("exitButton", &G::exitButton)
        .Field("HudObject", &G::HudObject)
        .Field("wantedLevelStars", &G::wantedLevelStars)
        .Field("playerHealthBar", &G::playerHealthBar)
        .Field("playerHealthBarImg", &G::playerHealthBarImg)
        .Field("playerEnergyBar", &G::playerEnergyBar)
        .Field("playerEnergyBarImg", &G::playerEnergyBarImg)
        .Field("colorHigh", &G::colorHigh)
        .Field("colorLow", &G::colorLow)
        .Field("missionCompleteText", &G::missionCompleteText)
        .Field("coinsText", &G::coinsText)
        .Method("UpdateHealthBar", &G::UpdateHealthBar)
        .Method("UpdateEnergyBar", &G::UpdateEnergyBar)
        .Method("UpdateWantedLevelStars", &G::UpdateWantedLevelStars)
        .Method("TriggerMissionCompleteText", &G::TriggerMissionCompleteText)
        .Method("TriggerWastedText", &G::TriggerWastedText)
        .Method("on_canvas", &G::on_canvas)
        .Method("off_canvas", &G::off_canvas);
}

GameplayUIHandler* GameplayUIHandler::Instance() {
    return FindSingleton(gameplayUI);
}

void GameplayUIHandler::Start() {
    prefsManager = PlayerPrefsManager::Instance();
    // Puts all the stars out, whatever state the scene was saved with.
    UpdateWantedLevelStars(0);
}

void GameplayUIHandler::Update() {
    Text* text = coinsText.get();
    if (!text) return;
    // A scene without a prefs manager still shows the saved total.
    const PlayerPrefsManager* prefs = prefsManager.get();
    const int coins =
        prefs ? prefs->GetPrefs(prefs::kCoins) : world().store().GetInt(prefs::kCoins, 0);
    text->text = std::to_string(coins);
}

// Blends each channel linearly after clamping val to 0..1, so a value above full or below empty
// keeps an end colour. With the default colours, 0.25 gives red 1 + (0 - 1) * 0.25 = 0.75 and
// green 0.25.
Color GameplayUIHandler::BarColor(float val) const {
    const float t = math::Saturate(val);
    return Color{
        colorLow.r + (colorHigh.r - colorLow.r) * t, colorLow.g + (colorHigh.g - colorLow.g) * t,
        colorLow.b + (colorHigh.b - colorLow.b) * t, colorLow.a + (colorHigh.a - colorLow.a) * t};
}

void GameplayUIHandler::UpdateHealthBar(float val) {
    if (Slider* s = playerHealthBar.get()) s->SetValue(val);
    if (Image* img = playerHealthBarImg.get()) img->color = BarColor(val);
}

void GameplayUIHandler::UpdateEnergyBar(float val) {
    if (Slider* s = playerEnergyBar.get()) s->SetValue(val);
    if (Image* img = playerEnergyBarImg.get()) img->color = BarColor(val);
}

// Star i is on when i < currentLevel: level 2 lights stars 0 and 1, and a level above the list
// size lights them all. The signed comparison matters for a negative level, which hides every
// star; compared as unsigned it would light them all.
void GameplayUIHandler::UpdateWantedLevelStars(int currentLevel) {
    for (size_t i = 0; i < wantedLevelStars.size(); ++i)
        if (SceneObject* star = wantedLevelStars[i].get())
            star->SetActive(static_cast<long long>(i) < currentLevel);
}

void GameplayUIHandler::TriggerMissionCompleteText(bool enable) {
    ShowText(enable, "Mission Passed!");
}

void GameplayUIHandler::TriggerWastedText(bool enable) {
    ShowText(enable, "Wasted!");
}

void GameplayUIHandler::ShowText(bool enable, std::string text) {
    StartRoutine(ShowTextRoutine(enable, std::move(text)));
}

void GameplayUIHandler::WriteMessageColor(Color c, float alpha) {
    // Looked up on every write: the text may be gone between frames.
    if (Text* t = missionCompleteText.get()) t->color = Color{c.r, c.g, c.b, alpha};
}

// The text is taken by value because the routine outlives the call. The colour is read once at the
// start, and later writes change only its alpha.
Routine GameplayUIHandler::ShowTextRoutine(bool enable, std::string text) {
    Color c = Color::White();
    if (Text* t = missionCompleteText.get()) {
        t->text = text;
        t->sceneObject().SetActive(true);
        c = t->color;
    }
    if (enable) {
        float a = 0;
        WriteMessageColor(c, a);
        while (a < 1) {
            // Each frame covers 5% of the remaining distance: 0.05, 0.0975, 0.1426 and so on. This
            // alone would creep towards 1 for a very long time, so passing 0.9, after about 45
            // frames, ends the loop. The step counts frames, not seconds, so the fade is shorter
            // at a higher frame rate. The last alpha written is just above 0.9.
            a += (1 - a) * 0.05f;
            WriteMessageColor(c, a);
            if (a > 0.9f) a = 1;
            co_await NextFrame{};
        }
    } else {
        // The text is already switched on here and keeps its previous alpha during the wait; it is
        // set to 1 only afterwards.
        co_await WaitSeconds{5};
        float a = 1;
        WriteMessageColor(c, a);
        while (a > 0) {
            a += (0 - a) * 0.05f;
            WriteMessageColor(c, a);
            // The same 5% step downwards: 0.95, 0.9025 and so on, below 0.1 after about 45 frames.
            // The last alpha written is not zero, so switching the object off is what removes the
            // remaining faint text.
            if (a < 0.1f) {
                a = 0;
                if (Text* t = missionCompleteText.get()) t->sceneObject().SetActive(false);
            }
            co_await NextFrame{};
        }
    }
}

// Changes only the alpha: the HUD object stays active, so the coin total keeps updating while it
// is invisible. Without a canvas group nothing happens.
void GameplayUIHandler::SetCanvasAlpha(float alpha) {
    if (CanvasGroup* group = Get<CanvasGroup>()) group->alpha = alpha;
}

void GameplayUIHandler::on_canvas() {
    SetCanvasAlpha(1);
}

void GameplayUIHandler::off_canvas() {
    SetCanvasAlpha(0);
}

}  // namespace hc
