#pragma once
// An offscreen colour + depth buffer a camera renders into (a map camera), whose colour texture
// the UI draws as an image. Needs a current GL context.
#include "engine/render/PngWriter.h"

namespace hc {

// A GL texture the UI can draw. `flipV` is set for render targets, whose rows run bottom-up.
struct TextureRef {
    unsigned id = 0;  // 0: none
    int width = 0, height = 0;
    bool flipV = false;
};

class RenderTarget {
  public:
    RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    ~RenderTarget();

    // (Re)creates the buffers at `width` x `height` pixels; false when the driver refuses.
    bool Create(int width, int height);
    void Destroy();
    bool Valid() const { return framebuffer_ != 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    unsigned Framebuffer() const { return framebuffer_; }
    // The colour texture, for UiRenderer::Image.
    TextureRef Texture() const { return {colour_, width_, height_, true}; }
    // The colour pixels, rows top to bottom.
    ImageRgba ReadPixels() const;

  private:
    unsigned framebuffer_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace hc
