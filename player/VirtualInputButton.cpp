/*
 * Counts the pointers on a control and passes just the first press and the last release on to the
 * world's input.
 */
#include "player/VirtualInputButton.h"

#include "engine/input/InputSystem.h"
#include "engine/reflect/TypeBuilder.h"

namespace hc {

void VirtualInputButton::Reflect(TypeBuilder<VirtualInputButton>& b) {
    b.Base<Component>()
        .Field("buttonName", &VirtualInputButton::buttonName)
        .Field("axisName", &VirtualInputButton::axisName)
        .Field("axisValue", &VirtualInputButton::axisValue);
}

void VirtualInputButton::OnPointerDown(const PointerEventData&) {
    // Two fingers on one control press it once; it lets go when the last one lifts.
    if (pressedBy_++ == 0) Apply(true);
}

void VirtualInputButton::OnPointerUp(const PointerEventData&) {
    // A release that comes after OnSwitchOff has cleared the count is ignored, so the count stays
    // at zero or above and the next press works as a first one.
    if (pressedBy_ == 0) return;
    if (--pressedBy_ == 0) Apply(false);
}

void VirtualInputButton::OnSwitchOff() {
    if (pressedBy_ == 0) return;
    pressedBy_ = 0;
    Apply(false);
}

void VirtualInputButton::Apply(bool down) {
    Input& in = InputSystem::Of(world());
    if (!buttonName.empty()) in.SetVirtualButton(buttonName, down);
    if (!axisName.empty()) in.SetVirtualAxis(axisName, down ? axisValue : 0.0f);
}

}  // namespace hc
