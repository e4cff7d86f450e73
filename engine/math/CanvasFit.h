#pragma once
// The UI's reference canvas (960 x 540 pixels, (0, 0) at the top-left, y down) and where it sits
// in a window of any shape. The canvas keeps its aspect: it is scaled uniformly by the smaller of
// width / 960 and height / 540 and centred (letterbox), so an element anchored anywhere on it is
// always inside the window. The UI draws with this fit, hit-tests pointers with it, and scripted
// pointer positions (given in canvas pixels) are placed with it, so all three agree.
#include <algorithm>

#include "engine/math/Math.h"

namespace hc {

inline constexpr float kCanvasWidth = 960.0f;
inline constexpr float kCanvasHeight = 540.0f;

struct CanvasFit {
    float scale = 1;    // window pixels per canvas pixel
    Vec2 offset{0, 0};  // window position of the canvas' top-left corner, pixels

    // Fit for a window of `windowSize` pixels; a size that is not positive fits as 960 x 540.
    static CanvasFit For(Vec2 windowSize) {
        if (!(windowSize.x > 0) || !(windowSize.y > 0))
            windowSize = Vec2(kCanvasWidth, kCanvasHeight);
        CanvasFit f;
        f.scale = std::min(windowSize.x / kCanvasWidth, windowSize.y / kCanvasHeight);
        f.offset = (windowSize - Vec2(kCanvasWidth, kCanvasHeight) * f.scale) * 0.5f;
        return f;
    }
    Vec2 CanvasToWindow(Vec2 canvasPoint) const { return offset + canvasPoint * scale; }
    Vec2 WindowToCanvas(Vec2 windowPoint) const { return (windowPoint - offset) / scale; }
};

}  // namespace hc
