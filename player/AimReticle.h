#pragma once
// The HUD's aim mark. The rope fastens where the main camera's forward ray meets something, which
// is the middle of the screen: the mark sits there and shows `readyColor` while a grapple press
// would catch something in range, `idleColor` otherwise. It tints every Image under its object.
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class GrappleSystem;

class AimReticle : public Component {
    HC_TYPE(AimReticle)
  public:
    // The hero's grapple; empty: the one on the object tagged "Player".
    Ref<GrappleSystem> grappleSystem;
    Color readyColor{0.35f, 1.0f, 0.45f, 0.95f};
    Color idleColor{1.0f, 1.0f, 1.0f, 0.6f};
    // A grapple press now would catch something (run-time state).
    bool onTarget = false;

    static void Reflect(TypeBuilder<AimReticle>& b);
    void AfterUpdate() override;
};

}  // namespace hc
