#pragma once
// Spreads the activation of heavy objects over several frames: switches the listed objects on
// one by one with a real-time pause between them (so it also runs while paused), then removes
// its own object.
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class EnableComponentsInOrder : public Component {
    HC_TYPE(EnableComponentsInOrder)
  public:
    float delayValue = 0.02f;  // real seconds between two activations
    std::vector<Ref<SceneObject>> componentsToEnableWithDelay;

    static void Reflect(TypeBuilder<EnableComponentsInOrder>& b);
    void Start() override;

  private:
    Routine EnableInOrder();
    // Made at start from delayValue and reused for every pause.
    WaitRealSeconds delay{0};
};

}  // namespace hc
