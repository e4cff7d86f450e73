#pragma once
// Pointer events the UI delivers to behaviours: a behaviour that also derives from PointerHandler
// receives presses, releases, clicks, drags and hover changes on its element (or on a child
// element that has no handler of its own).
#include "engine/math/Math.h"

namespace hc {

// Id of the mouse pointer (left button). Touches use their finger id, 0 and up, so a negative id
// always means "the mouse".
inline constexpr int kMousePointerId = -1;

// One pointer event. Positions are canvas pixels (960 x 540 reference, top-left origin, y down);
// the screen fields are the same in window pixels.
struct PointerEventData {
    int pointerId = kMousePointerId;
    Vec2 position{0, 0};       // where the pointer is now
    Vec2 delta{0, 0};          // movement since the pointer's previous event
    Vec2 pressPosition{0, 0};  // where it went down
    Vec2 screenPosition{0, 0};
    Vec2 screenDelta{0, 0};
};

// Mix-in for behaviours that react to pointers. Every call has an empty default.
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    // The pointer went down over this element.
    virtual void OnPointerDown(const PointerEventData&) {}
    // The pointer that went down here was released (wherever it is now).
    virtual void OnPointerUp(const PointerEventData&) {}
    // Released over the same element that got the press.
    virtual void OnPointerClick(const PointerEventData&) {}
    // First movement of a pointer pressed here, then every movement until release.
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
    // The pointer came over / left this element (the mouse while moving; a touch at down and up).
    virtual void OnPointerEnter(const PointerEventData&) {}
    virtual void OnPointerExit(const PointerEventData&) {}
};

}  // namespace hc
