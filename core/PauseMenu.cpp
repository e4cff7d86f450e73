/*
 * Reduces key presses and panel buttons to two actions: SetPaused switches between paused and
 * running, and LoadNow leaves the scene. SetPaused keeps open_, the panel and the pause in step,
 * which is why Open, Resume and LoadNow all go through it.
 */
#include "core/PauseMenu.h"

#include "core/GameManager.h"
#include "engine/input/InputSystem.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/Time.h"
#include "engine/world/World.h"

namespace hc {

void PauseMenu::Reflect(TypeBuilder<PauseMenu>& b) {
    b.Base<Component>()
        .Field("panel", &PauseMenu::panel)
        .Field("mainMenuScene", &PauseMenu::mainMenuScene)
        .State("open", &PauseMenu::open_)
        .Method("Open", &PauseMenu::Open)
        .Method("Resume", &PauseMenu::Resume)
        .Method("RestartScene", &PauseMenu::RestartScene)
        .Method("MainMenu", &PauseMenu::MainMenu);
}

void PauseMenu::Start() {
    if (SceneObject* p = panel.get()) p->SetActive(false);
}

void PauseMenu::Update() {
    const Input& in = InputSystem::Of(world());
    // Escape is both keys: one press toggles once.
    if (in.ButtonPressed("Pause") || (open_ && in.ButtonPressed("Cancel"))) {
        if (open_)
            Resume();
        else
            Open();
    }
}

void PauseMenu::SetPaused(bool paused) {
    open_ = paused;
    if (SceneObject* p = panel.get()) p->SetActive(paused);
    // The manager also holds the audio off; without one only the time scale changes.
    if (GameManager* gm = GameManager::Instance())
        gm->Pause(paused);
    else
        Time::SetTimeScale(paused ? 0.0f : 1.0f);
}

void PauseMenu::Open() {
    SetPaused(true);
}

void PauseMenu::Resume() {
    SetPaused(false);
}

void PauseMenu::LoadNow(int buildNumber) {
    // Resumed before the load in both branches, so that the zero time scale and the audio hold are
    // not carried into it.
    SetPaused(false);
    if (GameManager* gm = GameManager::Instance())
        gm->LoadScene(buildNumber);
    else
        world().scenes().LoadScene(buildNumber);
}

void PauseMenu::RestartScene() {
    const Scene* active = world().scenes().GetActiveScene();
    // With no active scene, build number 0 is loaded instead.
    LoadNow(active ? active->buildNumber : 0);
}

void PauseMenu::MainMenu() {
    LoadNow(mainMenuScene);
}

}  // namespace hc
