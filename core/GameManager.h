#pragma once
// Scene-level manager of every screen with buttons: display mode and frame rate at start, the
// game-wide sound switch applied to every audio source, pause through the time scale, scene loads
// behind a loading panel, restart, the click sound, links and quitting. Its operations are bound
// to buttons in the scenes.
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Widgets.h"

namespace hc {

class SceneLoad;

// Fill of a loading bar for a load's progress: full at 0.9, where only activation is left.
float LoadingBarFill(float progress);

class GameManager : public Component {
    HC_TYPE(GameManager)
  public:
    // The scene's hero follow camera (read by the hero's health component).
    Ref<Component> playercamera;
    Ref<SceneObject> loadingScreen;   // panel shown while a LoadScene runs
    Ref<Image> loadingBar;            // its progress bar
    Ref<SceneObject> audioMuteBtn;    // shown while sound is on
    Ref<SceneObject> audioUnmuteBtn;  // shown while sound is off
    std::shared_ptr<const AudioClip> buttonClickAudio;
    // True while the game is paused: every audio source is held off each frame.
    bool forceStopAudio = false;

    static void Reflect(TypeBuilder<GameManager>& b);

    // The scene's manager (cached; refound after a scene load), or null when the scene has none.
    static GameManager* Instance();

    // Loads build number `sceneIndex` behind the loading panel.
    void LoadScene(int sceneIndex);
    // Reloads the active scene 5 s (scaled) from now.
    void Restart();
    // Opens a web or store address in the system's handler.
    void Redirect(std::string url);
    // Saves the sound switch (1 on, 0 off) and applies it.
    void TriggerAudio(bool enable);
    // 1: mute button shown, unmute hidden; otherwise the reverse. Then AudioSourceVolume(value).
    void SetupAudioSources(int value);
    // Enables every audio source on an active object of the loaded scenes when `v` is 1,
    // disables them otherwise; volumes are left alone.
    void AudioSourceVolume(int v);
    // Writes "FirstRun" = 0 (so the next start turns sound on) and ends the application.
    void Quit();
    // Plays the click clip once on the manager's own source, when both exist.
    void PlayButtonAudio();
    // Pauses (time scale 0, audio held off) or resumes (time scale 1).
    void Pause(bool enable);

    // The loading routine behind LoadScene: panel shown, bar follows the load until done.
    Routine Load(int sceneIndex);
    // Waits 5 s of scaled time, then loads the scene active at that moment.
    Routine RestartLevel();

    // The load started by the last LoadScene/Restart, for progress displays and tests.
    const std::shared_ptr<SceneLoad>& currentLoad() const { return load_; }
    AudioSource* ownAudioSource() const { return audioSource.get(); }

    void Start() override;
    void Update() override;

  private:
    static Ref<GameManager> gameManager;
    std::string AudioKey() const;
    Ref<AudioSource> audioSource;
    std::shared_ptr<SceneLoad> load_;
};

}  // namespace hc
