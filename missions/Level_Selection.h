#pragma once
// The level selection screen: three modes (standard, crime, story) stored in "Crime", a grid of
// ten level buttons that stores "CurrentLevel" and loads the loading screen (build number 7),
// and a 4.5 s loading panel when reached from a completed mission.
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Widgets.h"

namespace hc {

class Level_Selection : public Component {
    HC_TYPE(Level_Selection)
  public:
    static constexpr int kLevels = 10;
    static constexpr int kPlayScene = 7;
    static constexpr int kBackScene = 1;

    Ref<SceneObject> Loading_pnel;
    Ref<SceneObject> button_panel;
    std::vector<Ref<Button>> Buttons;
    std::vector<Ref<SceneObject>> Lockimages;
    Ref<SceneObject> GameMode;
    Ref<SceneObject> PowerMode;
    Ref<SceneObject> Chapterp;
    Ref<SceneObject> unlockpanel;
    std::shared_ptr<const AudioClip> buttonClickAudio;

    static void Reflect(TypeBuilder<Level_Selection>& b);

    void Powerpanelon();
    void unlockmsgon();
    void Chapter1();
    void modeonp();
    void Gamemodeon();
    void GameModeOff();
    void unlockmsgoff();
    void click_level_btn(int a);
    void click_back();
    void PlayButtonAudio();

    void Start() override;

  private:
    void ChooseMode(int mode);
    Routine ReturnFromMission();
    Ref<AudioSource> audioSource;
};

// The environment choice: mode, difficulty and light panels, ending on day or night, which store
// the sky keys and load the play scene (build number 5).
class envselection : public Component {
    HC_TYPE(envselection)
  public:
    static constexpr int kPlayScene = 5;

    Ref<SceneObject> Modeselection;
    Ref<SceneObject> Diff;
    Ref<SceneObject> LightMode;

    static void Reflect(TypeBuilder<envselection>& b);

    void modeselectionoff();
    void Difficuliyoff();
    void Nextscreen();
    void modescreen();
    void modescreenNight();
    void backscene();
};

}  // namespace hc
