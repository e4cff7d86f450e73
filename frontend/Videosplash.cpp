#include "frontend/Videosplash.h"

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
    if (SceneObject* g = bgimg.get()) g->SetActive(false);
}

Routine Videosplash::LoadNext() {
    co_await WaitSeconds{kLoadAfter};
    world().scenes().LoadScene(kNextScene);
}

}  // namespace hc
