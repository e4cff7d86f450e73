/*
 * Computes the scale and centring offset of the canvas; a 1920 x 1200 window gives scale 2 and
 * offset (0, 60).
 */
#include "engine/ui/Canvas.h"

#include "engine/ui/UiRect.h"

namespace hc {

CanvasFit CanvasFit::For(Vec2 windowSize) {
    constexpr float W = UiRect::kCanvasWidth, H = UiRect::kCanvasHeight;
    // Written as negations so that NaN sizes also fall back to scale 1.
    if (!(windowSize.x > 0) || !(windowSize.y > 0)) windowSize = Vec2(W, H);
    CanvasFit f;
    f.scale = std::min(windowSize.x / W, windowSize.y / H);
    f.offset = (windowSize - Vec2(W, H) * f.scale) * 0.5f;
    return f;
}

}  // namespace hc
