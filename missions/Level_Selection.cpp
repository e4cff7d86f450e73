/*
 * Drives two menu screens by showing and hiding panels and passing the player's choices on through
 * the settings store. On the level screen a mode button saves the mode, then a level button saves
 * the level and loads the next scene, where My_Level_Manager reads both back. On the environment
 * screen the day or night button saves a pair of sky keys before loading its scene. The static
 * My_Level_Manager::adoncomplete carries the news of a finished mission into the level screen's
 * Start.
 */
#include "missions/Level_Selection.h"

#include "core/PlayerPrefsManager.h"
#include "core/PrefKeys.h"
#include "core/Show.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/world/World.h"
#include "missions/My_Level_Manager.h"

namespace hc {

namespace {}  // namespace

void Level_Selection::Reflect(TypeBuilder<Level_Selection>& b) {
    b.Base<Component>()
        .Field("Loading_pnel", &Level_Selection::Loading_pnel)
        .Field("button_panel", &Level_Selection::button_panel)
        .Field("Buttons", &Level_Selection::Buttons)
        .Field("Lockimages", &Level_Selection::Lockimages)
        .Field("GameMode", &Level_Selection::GameMode)
        .Field("PowerMode", &Level_Selection::PowerMode)
        .Field("Chapterp", &Level_Selection::Chapterp)
        .Field("unlockpanel", &Level_Selection::unlockpanel)
        .Field("buttonClickAudio", &Level_Selection::buttonClickAudio)
        .Method("Powerpanelon", &Level_Selection::Powerpanelon)
        .Method("unlockmsgon", &Level_Selection::unlockmsgon)
        .Method("Chapter1", &Level_Selection::Chapter1)
        .Method("modeonp", &Level_Selection::modeonp)
        .Method("Gamemodeon", &Level_Selection::Gamemodeon)
        .Method("GameModeOff", &Level_Selection::GameModeOff)
        .Method("unlockmsgoff", &Level_Selection::unlockmsgoff)
        .Method("click_level_btn", &Level_Selection::click_level_btn)
        .Method("click_back", &Level_Selection::click_back)
        .Method("PlayButtonAudio", &Level_Selection::PlayButtonAudio);
}

void Level_Selection::Start() {
    // My_Level_Manager::next_click sets this flag, and that manager's Start clears it when a
    // mission scene begins. The result panel left the time scale at 0, and the waits in
    // ReturnFromMission count scaled time, so without the reset to 1 the loading panel would never
    // go away.
    if (My_Level_Manager::adoncomplete) {
        world().time().timeScale = 1;
        Log::Info("Static value work");
        Show(Loading_pnel, true);
        Log::Info("Level_Selection: ReturnFromMission");
        StartRoutine(ReturnFromMission());
    }
    // Saved progress is not consulted here: all lock images go off and all buttons become
    // clickable.
    for (const Ref<SceneObject>& l : Lockimages) Show(l, false);
    for (const Ref<Button>& b : Buttons)
        if (Button* btn = b.get()) btn->interactable = true;
    // The source is made at run time, so it is not among the reflected fields. PlayButtonAudio
    // checks it for null because a click may come before this point or after the source is gone.
    auto* src = sceneObject().Add<AudioSource>();
    src->playOnAwake = false;
    src->loop = false;
    audioSource = src;
}

Routine Level_Selection::ReturnFromMission() {
    co_await WaitSeconds{2.5f};
    co_await WaitSeconds{2};
    Show(Loading_pnel, false);
    Show(GameMode, true);
}

// Shared by the three mode buttons: 0 standard, 1 crime, 2 story. The mode is saved at once, so a
// later level click has only the level to store. Chapterp is set on each call, so picking story
// and then crime hides it again.
void Level_Selection::ChooseMode(int mode) {
    Show(PowerMode, true);
    Show(GameMode, false);
    world().store().SetInt(prefs::kCrime, mode);
    Show(Chapterp, mode == 2);
}

void Level_Selection::Powerpanelon() {
    ChooseMode(0);
}
void Level_Selection::unlockmsgon() {
    ChooseMode(1);
}
void Level_Selection::Chapter1() {
    ChooseMode(2);
}

void Level_Selection::modeonp() {
    Show(PowerMode, false);
    Show(GameMode, true);
}
void Level_Selection::Gamemodeon() {
    Show(GameMode, true);
}
void Level_Selection::GameModeOff() {
    Show(PowerMode, false);
}
void Level_Selection::unlockmsgoff() {
    Show(unlockpanel, false);
}

void Level_Selection::click_level_btn(int a) {
    // With kLevels at 10, indices 0 to 9 pass. An index of 10 returns before a panel or the store
    // is touched, so the screen stays as it was.
    if (a < 0 || a >= kLevels) {
        Log::Warning("Level_Selection '{}': level button index {} is outside 0..{}; nothing loads",
                     sceneObject().path(), a, kLevels - 1);
        return;
    }
    Show(button_panel, false);
    // Saved before the load, because the managers of the mission scene read the level in their
    // Start.
    world().store().SetInt(PlayerPrefsManager::Names().currentLevel, a);
    world().scenes().LoadScene(kPlayScene);
}

void Level_Selection::click_back() {
    Show(button_panel, false);
    Show(Loading_pnel, true);
    world().scenes().LoadScene(kBackScene);
}

void Level_Selection::PlayButtonAudio() {
    AudioSource* src = audioSource.get();
    if (src && buttonClickAudio) src->PlayOnce(buttonClickAudio);
}

void envselection::Reflect(TypeBuilder<envselection>& b) {
    b.Base<Component>()
        .Field("Modeselection", &envselection::Modeselection)
        .Field("Diff", &envselection::Diff)
        .Field("LightMode", &envselection::LightMode)
        .Method("modeselectionoff", &envselection::modeselectionoff)
        .Method("Difficuliyoff", &envselection::Difficuliyoff)
        .Method("Nextscreen", &envselection::Nextscreen)
        .Method("modescreen", &envselection::modescreen)
        .Method("modescreenNight", &envselection::modescreenNight)
        .Method("backscene", &envselection::backscene);
}

// This and Difficuliyoff are opposites: each hides one of the two panels and shows the other, so a
// pair of calls returns to the starting view.
void envselection::modeselectionoff() {
    Show(Diff, true);
    Show(Modeselection, false);
}
void envselection::Difficuliyoff() {
    Show(Modeselection, true);
    Show(Diff, false);
}
void envselection::Nextscreen() {
    Show(LightMode, true);
}

// The two sky keys are written as a pair with opposite values, so a day choice also undoes an
// earlier night choice. kPlayScene is this class's own 5, not the 7 of Level_Selection.
void envselection::modescreen() {
    world().store().SetInt(prefs::kSkyDay, 1);
    world().store().SetInt(prefs::kSky, 0);
    world().scenes().LoadScene(kPlayScene);
}

void envselection::modescreenNight() {
    world().store().SetInt(prefs::kSky, 1);
    world().store().SetInt(prefs::kSkyDay, 0);
    world().scenes().LoadScene(kPlayScene);
    Log::Info("env night");
}

void envselection::backscene() {
    world().scenes().LoadScene("MainMenu");
}

}  // namespace hc
