#include "engine/render/UiCanvas.h"

#include <algorithm>

namespace hc {

UiCanvas::UiCanvas(int windowWidth, int windowHeight)
    : width_(std::max(windowWidth, 1)), height_(std::max(windowHeight, 1)) {
    scale_ = std::min(width_ / kCanvasWidth, height_ / kCanvasHeight);
    offset_ = {(width_ - kCanvasWidth * scale_) * 0.5f, (height_ - kCanvasHeight * scale_) * 0.5f};
}

PixelRect UiCanvas::ToWindow(const PixelRect& r) const {
    const Vec2 p = ToWindow(Vec2{r.x, r.y});
    return {p.x, p.y, r.width * scale_, r.height * scale_};
}

}  // namespace hc
