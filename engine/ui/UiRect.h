#pragma once
// Placement of a UI element inside its parent's rectangle, in canvas pixels of the 960 x 540
// reference canvas: anchors (0..1 of the parent), pivot (0..1 of itself), offset and size.
#include "engine/math/CanvasFit.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

// A rectangle in reference-canvas pixels, (0, 0) at the top-left, y down.
struct CanvasRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool operator==(const CanvasRect&) const = default;
};

class UiRect final : public Component {
    HC_TYPE(UiRect)
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};  // pivot offset from the anchor point, pixels, y down
    Vec2 sizeDelta{100, 100};     // size beyond the anchors' span, pixels

    static void Reflect(TypeBuilder<UiRect>& b);

    // Rectangle of this element on the reference canvas, from its parents' rectangles; an
    // element without a rect parent is placed in the whole canvas.
    CanvasRect Rect() const;
    // The same placed in a known parent rectangle (a walk down the tree has it at hand).
    CanvasRect RectIn(const CanvasRect& parent) const;
};

inline CanvasRect UiRect::Rect() const {
    CanvasRect parent{0, 0, kCanvasWidth, kCanvasHeight};
    if (Transform* p = transform().parent())
        if (auto* pr = p->sceneObject().Get<UiRect>()) parent = pr->Rect();
    return RectIn(parent);
}

inline CanvasRect UiRect::RectIn(const CanvasRect& parent) const {
    float ax0 = parent.x + parent.w * anchorMin.x, ax1 = parent.x + parent.w * anchorMax.x;
    float ay0 = parent.y + parent.h * anchorMin.y, ay1 = parent.y + parent.h * anchorMax.y;
    float w = (ax1 - ax0) + sizeDelta.x;
    float h = (ay1 - ay0) + sizeDelta.y;
    float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    return CanvasRect{px - w * pivot.x, py - h * pivot.y, w, h};
}

}  // namespace hc
