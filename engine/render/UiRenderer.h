#pragma once
// Immediate UI drawing over the 3D view, in reference-canvas units (960 x 540, (0,0) top-left,
// y down; see UiCanvas for how it is fitted to the window). Shapes queue in call order and are
// drawn by Flush(), batched by texture. Text uses DejaVu Sans (regular and bold) by default.
#include "engine/render/Font.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/UiCanvas.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hc {

// How an image shrinks as its fill amount goes from 1 to 0.
enum class FillMethod {
    Horizontal,  // keeps the left part
    Vertical,    // keeps the bottom part
    Radial,      // a pie from 12 o'clock, clockwise
};

// Where text sits in its box (or around its point).
enum class TextAlign {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
};

// A dark (or any colour) copy of the glyphs behind a text, so it stays readable over bright
// or busy backgrounds.
struct TextEffect {
    enum class Kind { None, Shadow, Outline };
    Kind kind = Kind::None;
    Color colour{0, 0, 0, 0.8f};  // its alpha is multiplied by the text's own
    float distance = 1.5f;        // canvas units: shadow offset (right and down), outline width
};

inline constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDefaultBoldFont =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class UiRenderer {
  public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Reads the regular and bold fonts (no GL needed). False with `error` naming the file.
    bool LoadFonts(const std::string& regular = kDefaultFont,
                   const std::string& bold = kDefaultBoldFont, std::string* error = nullptr);
    // Creates the GL program and buffers (needs a current context). False with `error` set.
    bool InitGpu(std::string* error = nullptr);

    // Starts queueing for a window of `width` x `height` pixels; drops anything not flushed.
    void Begin(int windowWidth, int windowHeight);
    const UiCanvas& Canvas() const { return canvas_; }

    // A filled rectangle; colour alpha blends.
    void Rect(const PixelRect& rect, const Color& colour);
    // A filled rectangle with corners rounded by `radius` canvas units.
    void RoundedRect(const PixelRect& rect, float radius, const Color& colour);
    // A disc, or a ring `thickness` units wide when thickness > 0.
    void Circle(Vec2 centre, float radius, const Color& colour, float thickness = 0);
    // An image tinted by `colour` and cut to `fillAmount` (0..1) by `method`; with no texture it
    // is a plain coloured area.
    void Image(const PixelRect& rect, const Color& colour, float fillAmount = 1,
               FillMethod method = FillMethod::Horizontal, const TextureRef& texture = {});
    // Text of `size` units line height placed in `box` by `align`. A zero-size box makes the
    // point (box.x, box.y) the anchor. Lines break at '\n'.
    // Characters the font lacks show as '?'. `effect` draws a shadow or outline behind it.
    void Text(const PixelRect& box, std::string_view text, float size, const Color& colour,
              TextAlign align = TextAlign::TopLeft, bool bold = false,
              const TextEffect& effect = {});
    void Text(Vec2 anchor, std::string_view text, float size, const Color& colour,
              TextAlign align = TextAlign::TopLeft, bool bold = false,
              const TextEffect& effect = {}) {
        Text(PixelRect{anchor.x, anchor.y, 0, 0}, text, size, colour, align, bold, effect);
    }
    // Width in canvas units of `text` at `size` (widest line); 0 without fonts.
    float MeasureText(std::string_view text, float size, bool bold = false) const;

    // Draws everything queued since Begin / the last Flush over the current framebuffer.
    void Flush();

    // Uploads an RGBA image as a texture the UI can draw (kept until the renderer goes).
    TextureRef UploadTexture(const ImageRgba& image);

    // Number of draw calls of the last Flush.
    int LastDrawCalls() const { return lastDrawCalls_; }
    // The largest size, window pixels, at which an image showed the texture `id` since Begin;
    // zero when none did.
    Vec2 ShownSize(unsigned id) const;

  private:
    struct Vertex;
    struct Impl;
    void Quad(const PixelRect& windowRect, float u0, float v0, float u1, float v1,
              const Color& colour, Vec4 shape, unsigned texture, Vec2 local0 = {0, 0},
              Vec2 local1 = {1, 1});
    unsigned AtlasTexture(int font, const GlyphAtlas& atlas);
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Font> fonts_[2];
    UiCanvas canvas_;
    int lastDrawCalls_ = 0;
};

}  // namespace hc
