#pragma once
// The play scene's pause: the named button "Pause" (Escape, the pad's Start) shows `panel` and
// pauses the game through the game manager; "Pause" again, or "Cancel" (Escape, pad B) while the
// panel is up, hides it and resumes. The panel's buttons call Resume, RestartScene and MainMenu;
// its sound buttons call GameManager.TriggerAudio.
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class PauseMenu : public Component {
    HC_TYPE(PauseMenu)
  public:
    Ref<SceneObject> panel;  // shown while paused
    int mainMenuScene = 2;   // build number MainMenu loads

    static void Reflect(TypeBuilder<PauseMenu>& b);

    // Whether the panel is up.
    bool isOpen() const { return open_; }
    // Shows the panel and pauses (GameManager.Pause(true); the time scale alone without one).
    void Open();
    // Hides the panel and resumes.
    void Resume();
    // Resumes and reloads the running scene at once, behind the game manager's loading panel.
    void RestartScene();
    // Resumes and loads `mainMenuScene`.
    void MainMenu();

    void Start() override;
    void Update() override;

  private:
    void SetPaused(bool paused);
    void LoadNow(int buildNumber);
    bool open_ = false;
};

}  // namespace hc
