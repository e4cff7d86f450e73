#pragma once
// Runs one mission of the play scene from briefing to result: reads the chosen mode and level,
// briefs the mission, starts it from the briefing's button, and on the mission's complete or
// failed event freezes the game behind a result panel, saves progress, hides the banner, clears
// the wanted level and reports the result. Modes ("Crime"): 0 standard, 1 crime, 2 story.
#include <string>
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Widgets.h"

namespace hc {

class AdcoveAdManager;
class TallyAnalyticsManager;

class My_Level_Manager : public Component {
    HC_TYPE(My_Level_Manager)
  public:
    static constexpr float kAdBreakEvery = 50;    // seconds of play between ad-break notices
    static constexpr float kAdBreakShown = 2.5f;  // seconds the notice stays
    static constexpr int kUnlockCap = 4;

    int currentLevelIndex = 0;
    int selectedLevel = 0;
    int levelsCounter = 0;
    std::vector<Ref<SceneObject>> My_Levels, Crime_Levels, StoryMode;
    std::vector<std::string> My_Objectives, Crime_Objectives, Story_Objective;
    Ref<Text> objectiveUIText, CrimeObjUIText, StoryObjUIText;
    Ref<SceneObject> objective_panel;
    Ref<SceneObject> complete_panel, failed_panel;
    Ref<SceneObject> Ring;
    Ref<SceneObject> StroyMood;
    Ref<SceneObject> AddShow;
    // The city's wanted-level manager; its "currentWantedLevel" is set to 0 on a result.
    Ref<Component> wanted_level_manager;
    // True after the next button; the level selection reads it.
    static bool adoncomplete;

    static void Reflect(TypeBuilder<My_Level_Manager>& b);

    void Set_Level_GamePlay();
    void start_btn_click();
    void SetObjectiveText(std::string text);
    void my_level_complete();
    void my_level_failed();
    void next_click();
    void restart_click();
    void main_menu_click();
    void promo_one_click();
    void promo_two_click();

    void Start() override;
    void Update() override;

  private:
    // The mode's mission list and briefing list with their names, for the chosen mode.
    struct ModeLists {
        std::vector<Ref<SceneObject>>* levels;
        std::vector<std::string>* briefings;
        const char* levelsName;
    };
    ModeLists ListsOf(int mode);
    int Mode() const;
    // Clears the wanted level: the one place the mission flow reaches the city's police.
    void ClearWantedLevel();
    Routine AdBreak();
    // The ad and analytics managers, or null when the scene runs without them (noted once).
    AdcoveAdManager* Ads();
    TallyAnalyticsManager* Analytics();
    void NoteMissingServices();
    bool CurrentAd = false;
    bool servicesNoted_ = false;
};

}  // namespace hc
