/*
 * Shows a background picture and starts two separate timers, one hiding it and one loading the
 * next scene.
 */
#include "frontend/Videosplash.h"

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"

namespace hc {

void Videosplash::Start() {
    if (SceneObject* g = bgimg.get()) g->SetActive(true);
    StartRoutine(HideBackground());
    StartRoutine(LoadNext());
}

Routine Videosplash::HideBackground() {
    co_await WaitSeconds{kHideAfter};
    // Looked up again after the wait, as the object may be gone by then.
    if (SceneObject* g = bgimg.get()) g->SetActive(false);
}

Routine Videosplash::LoadNext() {
    co_await WaitSeconds{kLoadAfter};
    world().scenes().LoadScene(kNextScene);
}

void Videosplash::Reflect(TypeBuilder<Videosplash>& b) {
    b.Base<Component>().Field("bgimg", &Videosplash::bgimg);
}

}  // namespace hc
