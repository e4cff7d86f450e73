#pragma once
// Moves on to the main menu (build number 2) 5 s of scaled time after its scene starts.
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class switchScreen : public Component {
    HC_TYPE(switchScreen)
  public:
    static constexpr int kNextScene = 2;
    static constexpr float kDelay = 5.0f;
    static void Reflect(TypeBuilder<switchScreen>& b);
    void Start() override;

  private:
    Routine SwitchLater();
};

}  // namespace hc
