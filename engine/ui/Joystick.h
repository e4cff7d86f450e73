#pragma once
// On-screen stick. A press or drag inside its rect moves the stick toward the pointer; the values
// are the pointer's offset from the rect's centre divided by the rect's half size, limited to the
// unit circle, 0 inside the dead zone and 0 again on release. handleRange only sets how far the
// drawn knob travels.
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiRect.h"

namespace hc {

class Joystick : public Component, public PointerHandler {
    HC_TYPE(Joystick)
  public:
    float handleRange = 1;            // knob travel as a fraction of the base's half size
    float deadZone = 0;               // stick magnitude (0..1) below which both values read 0
    float knobSize = 0.4f;            // knob diameter as a fraction of the base's smaller side
    Color baseColor{1, 1, 1, 0.35f};  // drawn when the object has no Graphic of its own
    Color knobColor{1, 1, 1, 0.8f};

    // Stick position, each in -1..1 (right and up positive).
    float Horizontal() const { return input_.x; }
    float Vertical() const { return input_.y; }
    Vec2 Direction() const { return input_; }
    // Whether a pointer holds the stick.
    bool held() const { return pointerId_ != kNoPointer; }

    static void Reflect(TypeBuilder<Joystick>& b);

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnSwitchOff() override;

    // Where the knob is drawn: its centre in canvas pixels for the base rect `base`.
    Vec2 KnobCenter(const CanvasRect& base) const;

  private:
    static constexpr int kNoPointer = -1000;
    void Follow(Vec2 canvasPoint);
    Vec2 input_{0, 0};
    int pointerId_ = kNoPointer;  // the pointer steering the stick; others are ignored
};

}  // namespace hc
