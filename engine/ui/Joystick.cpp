/*
 * Turns a pointer position over the element's rect into a stick input, and that input back into a
 * knob position. The pointer that presses first owns the stick until it is released or the
 * component is switched off; events of other pointers are ignored meanwhile.
 */
#include "engine/ui/Joystick.h"

#include "engine/reflect/TypeBuilder.h"
#include "engine/ui/UiRect.h"

namespace hc {

void Joystick::Follow(Vec2 canvasPoint) {
    auto* rt = Get<UiRect>();
    if (!rt) return;
    CanvasRect r = rt->Rect();
    Vec2 half(r.w * 0.5f, r.h * 0.5f);
    if (half.x <= 0 || half.y <= 0) return;
    // Each axis is divided by its own half size: on a 200 x 100 rect, 50 right of and 25 above the
    // centre gives (0.5, 0.5) after the flip.
    Vec2 v = (canvasPoint - r.center()) / half;
    v.y = -v.y;  // canvas y grows downward; the stick reads up as positive
    float m = glm::length(v);
    if (m > 1) v /= m;
    // Input is not rescaled past the dead zone, so it jumps from 0 to deadZone.
    input_ = m < deadZone ? Vec2(0, 0) : v;
}

void Joystick::OnPointerDown(const PointerEventData& e) {
    if (held()) return;
    pointerId_ = e.pointerId;
    Follow(e.position);
}

void Joystick::OnDrag(const PointerEventData& e) {
    if (e.pointerId == pointerId_) Follow(e.position);
}

void Joystick::OnPointerUp(const PointerEventData& e) {
    if (e.pointerId != pointerId_) return;
    pointerId_ = kNoPointer;
    input_ = Vec2(0, 0);
}

void Joystick::OnSwitchOff() {
    pointerId_ = kNoPointer;
    input_ = Vec2(0, 0);
}

Vec2 Joystick::KnobCenter(const CanvasRect& base) const {
    // Negates y again to return to canvas direction.
    Vec2 offset(input_.x * base.w * 0.5f, -input_.y * base.h * 0.5f);
    return base.center() + offset * handleRange;
}

void Joystick::Reflect(TypeBuilder<Joystick>& b) {
    b.Base<Component>()
        .Field("handleRange", &Joystick::handleRange)
        .Field("deadZone", &Joystick::deadZone)
        .Field("knobSize", &Joystick::knobSize)
        .Field("baseColor", &Joystick::baseColor)
        .Field("knobColor", &Joystick::knobColor);
}

}  // namespace hc
