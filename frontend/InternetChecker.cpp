/*
 * Keeps the alert object's on/off state equal to the platform's offline state, polled in Update,
 * and quits the application on request.
 */
#include "frontend/InternetChecker.h"

#include "engine/platform/Platform.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"

namespace hc {

void internetChecker::Reflect(TypeBuilder<internetChecker>& b) {
    b.Base<Component>()
        .Field("AlertCanvas", &internetChecker::AlertCanvas)
        .Method("Quit", &internetChecker::Quit);
}

void internetChecker::Quit() {
    world().platform().Quit();
}

void internetChecker::Update() {
    SceneObject* alert = AlertCanvas.get();
    if (!alert) return;
    const bool offline = !world().platform().InternetReachable();
    // Switches the object only when the two states differ, not on every frame.
    if (alert->switchedOn() != offline) alert->SetActive(offline);
}

}  // namespace hc
