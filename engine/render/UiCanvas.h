#pragma once
// The UI reference canvas placed in a window for drawing: the fit of engine/math/CanvasFit.h
// (the same one pointer hit tests use) with the window's size.
#include "engine/math/CanvasFit.h"
#include "engine/math/Math.h"

namespace hc {

// A rectangle: position of the top-left corner and size, in the units of its context.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

class UiCanvas {
  public:
    // Places the canvas in a window of `windowWidth` x `windowHeight` pixels.
    UiCanvas(int windowWidth = 960, int windowHeight = 540);

    // Window pixels per canvas unit.
    float Scale() const { return scale_; }
    // The canvas area in window pixels (top-left origin).
    PixelRect Area() const {
        return {offset_.x, offset_.y, kCanvasWidth * scale_, kCanvasHeight * scale_};
    }
    // Canvas point to window pixel (top-left origin) and back.
    Vec2 ToWindow(Vec2 canvasPoint) const { return offset_ + canvasPoint * scale_; }
    Vec2 ToCanvas(Vec2 windowPoint) const { return (windowPoint - offset_) / scale_; }
    PixelRect ToWindow(const PixelRect& r) const;
    int WindowWidth() const { return width_; }
    int WindowHeight() const { return height_; }

  private:
    int width_, height_;
    float scale_;
    Vec2 offset_;
};

}  // namespace hc
