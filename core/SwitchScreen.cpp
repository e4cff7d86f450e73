/*
 * Starts a routine that waits out the delay and then asks the world's scene manager to load the
 * next scene.
 */
#include "core/SwitchScreen.h"

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"

namespace hc {

void switchScreen::Start() {
    StartRoutine(SwitchLater());
}

Routine switchScreen::SwitchLater() {
    co_await WaitSeconds{kDelay};
    world().scenes().LoadScene(kNextScene);
}

void switchScreen::Reflect(TypeBuilder<switchScreen>& b) {
    b.Base<Component>();
}

}  // namespace hc
