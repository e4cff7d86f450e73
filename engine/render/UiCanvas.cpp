/*
 * Fits the canvas to a window once, at construction, and maps rectangles through the resulting
 * scale and offset.
 */
#include "engine/render/UiCanvas.h"

#include <algorithm>

namespace hc {

UiCanvas::UiCanvas(int windowWidth, int windowHeight)
    : width_(std::max(windowWidth, 1)), height_(std::max(windowHeight, 1)) {
    // Sizes are already at least 1 here.
    const CanvasFit fit = CanvasFit::For(Vec2(float(width_), float(height_)));
    scale_ = fit.scale;
    offset_ = fit.offset;
}

PixelRect UiCanvas::ToWindow(const PixelRect& r) const {
    const Vec2 p = ToWindow(Vec2{r.x, r.y});
    return {p.x, p.y, r.width * scale_, r.height * scale_};
}

}  // namespace hc
