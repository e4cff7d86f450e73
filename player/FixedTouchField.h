#pragma once
// Transparent screen area of the gameplay HUD that turns a finger (or mouse) drag into a per-frame
// look delta for the follow camera. Give its object a UiRect and a see-through Image so
// that it is hit by pointers.
//
// Kept header-only: the HUD holds one by type, and the HUD's library sits below the player
// library.
#include "engine/input/InputSystem.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/PointerEvents.h"

namespace hc {

class FixedTouchField : public Component, public PointerHandler {
    HC_TYPE(FixedTouchField)
  public:
    // Pointer movement since the previous frame, window pixels, right and up positive (window y
    // grows downward, look axes read upward as positive); (0, 0) while not pressed.
    Vec2 TouchDist{0, 0};
    // Pointer position at the previous frame, window pixels (top-left origin, y down).
    Vec2 PointerOld{0, 0};
    // A pointer is down on the area.
    bool Pressed = false;

    // Id of the pointer that pressed the area: a finger id (0 and up) or the mouse (negative).
    int pointerId() const { return PointerId; }

    static void Reflect(TypeBuilder<FixedTouchField>& b);

    void Update() override {
        if (!Pressed) {
            TouchDist = Vec2(0, 0);
            return;
        }
        const Vec2 p = CurrentPosition(InputSystem::Current());
        TouchDist = Vec2(p.x - PointerOld.x, PointerOld.y - p.y);
        PointerOld = p;
    }

    void OnPointerDown(const PointerEventData& e) override {
        Pressed = true;
        PointerId = e.pointerId;
        PointerOld = e.screenPosition;
    }
    void OnPointerUp(const PointerEventData&) override { Pressed = false; }
    // A hidden field gets no release and no Update, while the camera keeps reading TouchDist:
    // let go here so that nothing keeps turning it or follows the finger later.
    void OnSwitchOff() override {
        Pressed = false;
        TouchDist = Vec2(0, 0);
    }

  private:
    // The pressing finger is looked up by its id, not by its place in the touch list: the list
    // shifts when an earlier finger (say the one on the joystick) lifts. A finger that is no longer
    // listed has not moved; the mouse is read for the mouse pointer.
    Vec2 CurrentPosition(const Input& in) const {
        if (PointerId < 0) return in.mousePosition();
        for (const Touch& t : in.touches())
            if (t.fingerId == PointerId) return t.position;
        return PointerOld;
    }

    int PointerId = 0;
};

}  // namespace hc
