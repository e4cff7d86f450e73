/*
 * Takes a mission from briefing to result. Start reads level and mode from the settings store and
 * fills in the briefing, Set_Level_GamePlay switches the chosen mission object on, and
 * my_level_complete or my_level_failed ends it by freezing time behind a panel. The panel's
 * buttons then load another scene or the same one again. Between scenes, state travels in the
 * store and in the static adoncomplete, while the time scale has to be restored by whoever comes
 * next.
 */
#include "missions/My_Level_Manager.h"

#include "ads/AdcoveAdManager.h"
#include "ads/TallyAnalyticsManager.h"
#include "core/PlayerPrefsManager.h"
#include "core/PrefKeys.h"
#include "core/Show.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/world/World.h"
#include "frontend/StoreLinks.h"

namespace hc {

// Static, so the value outlives this component when next_click loads the level selection.
bool My_Level_Manager::adoncomplete = false;

void My_Level_Manager::Reflect(TypeBuilder<My_Level_Manager>& b) {
    b.Base<Component>()
        .Field("currentLevelIndex", &My_Level_Manager::currentLevelIndex)
        .Field("selectedLevel", &My_Level_Manager::selectedLevel)
        .Field("levelsCounter", &My_Level_Manager::levelsCounter)
        .Field("My_Levels", &My_Level_Manager::My_Levels)
        .Field("Crime_Levels", &My_Level_Manager::Crime_Levels)
        .Field("StoryMode", &My_Level_Manager::StoryMode)
        .Field("My_Objectives", &My_Level_Manager::My_Objectives)
        .Field("Crime_Objectives", &My_Level_Manager::Crime_Objectives)
        .Field("Story_Objective", &My_Level_Manager::Story_Objective)
        .Field("objectiveUIText", &My_Level_Manager::objectiveUIText)
        .Field("CrimeObjUIText", &My_Level_Manager::CrimeObjUIText)
        .Field("StoryObjUIText", &My_Level_Manager::StoryObjUIText)
        .Field("objective_panel", &My_Level_Manager::objective_panel)
        .Field("complete_panel", &My_Level_Manager::complete_panel)
        .Field("failed_panel", &My_Level_Manager::failed_panel)
        .Field("Ring", &My_Level_Manager::Ring)
        .Field("StroyMood", &My_Level_Manager::StroyMood)
        .Field("AddShow", &My_Level_Manager::AddShow)
        .Field("wanted_level_manager", &My_Level_Manager::wanted_level_manager)
        .Field("CurrentAd", &My_Level_Manager::CurrentAd)
        .Method("Set_Level_GamePlay", &My_Level_Manager::Set_Level_GamePlay)
        .Method("start_btn_click", &My_Level_Manager::start_btn_click)
        .Method("SetObjectiveText", &My_Level_Manager::SetObjectiveText)
        .Method("my_level_complete", &My_Level_Manager::my_level_complete)
        .Method("my_level_failed", &My_Level_Manager::my_level_failed)
        .Method("next_click", &My_Level_Manager::next_click)
        .Method("restart_click", &My_Level_Manager::restart_click)
        .Method("main_menu_click", &My_Level_Manager::main_menu_click)
        .Method("promo_one_click", &My_Level_Manager::promo_one_click)
        .Method("promo_two_click", &My_Level_Manager::promo_two_click);
}

namespace {}  // namespace

// Read from the store on each call, so Update and Set_Level_GamePlay follow the saved mode rather
// than a copy taken at Start.
int My_Level_Manager::Mode() const {
    return world().store().GetInt(prefs::kCrime, 0);
}

// Any mode other than 1 or 2 falls back to the standard lists. The pointers refer to this
// component's own vectors, so the result must not be kept beyond the component's life.
My_Level_Manager::ModeLists My_Level_Manager::ListsOf(int mode) {
    if (mode == 1) return {&Crime_Levels, &Crime_Objectives, "Crime_Levels"};
    if (mode == 2) return {&StoryMode, &Story_Objective, "StoryMode"};
    return {&My_Levels, &My_Objectives, "My_Levels"};
}

// A play scene started on its own (developers, scripted runs) has no ad or analytics manager:
// the mission plays without them, and says so once.
void My_Level_Manager::NoteMissingServices() {
    // Ads and Analytics both end up here at each failed lookup; the flag limits the message to the
    // first, whose text names what is missing at that moment.
    if (servicesNoted_) return;
    servicesNoted_ = true;
    Log::Info("My_Level_Manager '{}': no {} in this run (the scene was started without Boot)",
              sceneObject().path(),
              !AdcoveAdManager::Find() && !TallyAnalyticsManager::Find() ? "ad or analytics manager"
              : !AdcoveAdManager::Find()                                 ? "ad manager"
                                                                         : "analytics manager");
}

// Looked up anew on each call and possibly null, so callers test the result before use.
AdcoveAdManager* My_Level_Manager::Ads() {
    AdcoveAdManager* m = AdcoveAdManager::Find();
    if (!m) NoteMissingServices();
    return m;
}

TallyAnalyticsManager* My_Level_Manager::Analytics() {
    TallyAnalyticsManager* m = TallyAnalyticsManager::Find();
    if (!m) NoteMissingServices();
    return m;
}

void My_Level_Manager::Start() {
    CurrentAd = false;
    // Cleared when a mission scene begins, so the level selection shows its return panel only
    // after a new press of the next button.
    adoncomplete = false;
    SettingsStore& store = world().store();
    const std::string levelKey = PlayerPrefsManager::Names().currentLevel;
    selectedLevel = store.GetInt(levelKey, 0);
    if (auto* a = Analytics()) a->LogLevelStart(selectedLevel);
    levelsCounter = store.GetInt(prefs::kUnlockLevels, 0);
    // A restart arrives here with the time scale still at 0 from the result panel.
    world().time().timeScale = 1;
    currentLevelIndex = store.GetInt(levelKey, 0);

    const int mode = Mode();
    // Each mode has its own text widget and list of briefings; both are picked by the same mode,
    // so they must be kept in step with ListsOf.
    Ref<Text> target = mode == 1 ? CrimeObjUIText : mode == 2 ? StoryObjUIText : objectiveUIText;
    Show(Ring, mode == 1);
    Show(StroyMood, mode == 2);
    ModeLists lists = ListsOf(mode);
    const auto& texts = *lists.briefings;
    // With 5 briefings, levels 0 to 4 get a text. Level 5 only logs a warning and leaves the
    // widget's text as it is; the panel still opens.
    if (currentLevelIndex >= 0 && currentLevelIndex < static_cast<int>(texts.size())) {
        if (Text* t = target.get()) t->text = texts[static_cast<size_t>(currentLevelIndex)];
    } else {
        Log::Warning(
            "My_Level_Manager '{}': level {} has no briefing in mode {} ({} briefings); "
            "expected a level from 0 to {}",
            sceneObject().path(), currentLevelIndex, mode, texts.size(),
            static_cast<int>(texts.size()) - 1);
    }
    Show(objective_panel, true);
    if (auto* ads = Ads()) ads->ShowBanner();
}

void My_Level_Manager::Update() {
    const int mode = Mode();
    // CurrentAd is true while an AdBreak routine runs, which keeps Update from starting another
    // one each frame. Standard mode has no breaks.
    if ((mode == 1 || mode == 2) && !CurrentAd) {
        CurrentAd = true;
        StartRoutine(AdBreak());
    }
}

Routine My_Level_Manager::AdBreak() {
    co_await WaitSeconds{kAdBreakEvery};
    Show(AddShow, true);
    co_await WaitSeconds{kAdBreakShown};
    Show(AddShow, false);
    // Lets the next Update start the following round, so one cycle takes about 50 + 2.5 = 52.5
    // seconds. The waits use scaled time and stand still while a result panel has the game frozen.
    CurrentAd = false;
    Log::Info("Display Ads Done");
}

void My_Level_Manager::Set_Level_GamePlay() {
    ModeLists lists = ListsOf(Mode());
    const int count = static_cast<int>(lists.levels->size());
    // The level is checked against the mission list separately from the briefings, as the two
    // lists can differ in length. Out of range, no mission object is switched on, yet the briefing
    // panel still closes.
    if (currentLevelIndex >= 0 && currentLevelIndex < count) {
        Show((*lists.levels)[static_cast<size_t>(currentLevelIndex)], true);
    } else {
        Log::Warning(
            "My_Level_Manager '{}': level {} is outside {} ({} missions); no mission starts",
            sceneObject().path(), currentLevelIndex, lists.levelsName, count);
    }
    Show(objective_panel, false);
    if (currentLevelIndex == 4) world().time().timeScale = 1;
}

void My_Level_Manager::start_btn_click() {
    Show(objective_panel, false);
}

// Writes to the standard mode's widget whatever the mode is; the crime and story widgets are
// filled only in Start.
void My_Level_Manager::SetObjectiveText(std::string text) {
    if (Text* t = objectiveUIText.get()) t->text = std::move(text);
}

void My_Level_Manager::ClearWantedLevel() {
    // The value is set by its reflected name through the Component base, so this code needs no
    // knowledge of the concrete type. The name must match the one registered there.
    if (Component* w = wanted_level_manager.get()) CallOperation(w, "currentWantedLevel", 0);
}

void My_Level_Manager::my_level_complete() {
    Log::Info("complete_panel");
    Log::Info("Line1");
    SettingsStore& store = world().store();
    const int u = store.GetInt(prefs::kUnlockedLevel, 0);
    Log::Info("Line2");
    // Only the mission at the edge of progress moves this value: with 2 saved, finishing level 2
    // stores 3, while finishing level 1 changes nothing. At 3 it can still rise to 4, which is
    // kUnlockCap, and no further.
    if (u <= kUnlockCap - 1 && u == currentLevelIndex) {
        store.SetInt(prefs::kUnlockedLevel, u + 1);
        Log::Info("Line3");
    }
    Log::Info("Line4");
    Show(complete_panel, true);
    if (auto* ads = Ads()) ads->HideBanner();
    // A second, uncapped counter. With 2 counted, level 1 is a replay, while level 2 raises it to
    // 3. A repeated call for level 2 then finds 2 below 3 and counts nothing more.
    if (selectedLevel < levelsCounter) {
        Log::Info("you are select already completed level");
    } else {
        ++levelsCounter;
        store.SetInt(prefs::kUnlockLevels, levelsCounter);
    }
    ClearWantedLevel();
    // Scaled time stops until Start, main_menu_click or Level_Selection::Start sets it back to 1.
    world().time().timeScale = 0;
    if (auto* a = Analytics()) a->LogLevelComplete(selectedLevel, 1);
    Log::Info("out of function");
}

// Ends the mission like my_level_complete, but writes no progress to the store, so the same level
// can be tried again.
void My_Level_Manager::my_level_failed() {
    Show(failed_panel, true);
    if (auto* ads = Ads()) ads->HideBanner();
    ClearWantedLevel();
    world().time().timeScale = 0;
    if (auto* a = Analytics()) a->LogLevelFailed(selectedLevel, "temp");
}

void My_Level_Manager::next_click() {
    // Tells Level_Selection::Start to show its loading panel and to set time running again, which
    // this method does not do.
    adoncomplete = true;
    world().scenes().LoadScene("LevelSelection");
}

void My_Level_Manager::restart_click() {
    if (auto* a = Analytics()) a->LogLevelRestart(selectedLevel);
    // Level and mode are still in the store, so reloading the active scene brings up the same
    // mission, and Start resets the rest.
    if (Scene* s = world().scenes().GetActiveScene()) world().scenes().LoadScene(s->name);
}

void My_Level_Manager::main_menu_click() {
    // Restored before leaving, because the menu is reached without passing through the Start
    // methods here that do it.
    world().time().timeScale = 1;
    world().scenes().LoadScene("MainMenu");
}

void My_Level_Manager::promo_one_click() {
    OpenStoreLink(world(), kPromoOneLink);
}
void My_Level_Manager::promo_two_click() {
    OpenStoreLink(world(), kPromoTwoLink);
}

}  // namespace hc
