#pragma once
// On-screen control that feeds the virtual input layer: while a pointer holds it, the named
// virtual button is held and the named virtual axis reads `axisValue`. The HUD's jump, grapple,
// laser, punch, sprint and weapon-switch buttons carry one each, set to "Jump", "Fire1", "Fire2",
// "Fire3", "Sprint" and the "Mouse ScrollWheel" axis. Needs a raycast target (an Image) on its
// object or a child to receive pointers.
#include <string>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/PointerEvents.h"

namespace hc {

class VirtualInputButton : public Component, public PointerHandler {
    HC_TYPE(VirtualInputButton)
  public:
    std::string buttonName;  // virtual button held while pressed; empty = none
    std::string axisName;    // virtual axis set while pressed, back to 0 on release; empty = none
    float axisValue = 1;     // value of `axisName` while pressed

    static void Reflect(TypeBuilder<VirtualInputButton>& b);

    // Whether at least one pointer holds the control.
    bool held() const { return pressedBy_ > 0; }

    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    // Hiding the control (a control group switched off mid-press) lets go of its input, so the
    // hero does not keep firing.
    void OnSwitchOff() override;

  private:
    void Apply(bool down);
    int pressedBy_ = 0;
};

}  // namespace hc
