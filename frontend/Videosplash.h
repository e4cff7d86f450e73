#pragma once
// Timed start-up splash: shows the background picture, hides it after 1.5 s and moves on to the
// tips splash (build number 1) 5.5 s after its scene starts (scaled time).
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class Videosplash : public Component {
    HC_TYPE(Videosplash)
  public:
    static constexpr float kHideAfter = 1.5f;
    static constexpr float kLoadAfter = 5.5f;
    static constexpr int kNextScene = 1;

    Ref<SceneObject> bgimg;  // the background picture

    static void Reflect(TypeBuilder<Videosplash>& b);
    void Start() override;

  private:
    // Both waits count from the start, so they run side by side.
    Routine HideBackground();
    Routine LoadNext();
};

}  // namespace hc
