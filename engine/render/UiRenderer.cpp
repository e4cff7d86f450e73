/*
 * Turns UI shapes and text into triangles and draws them in call order. Drawing calls convert
 * canvas units to window pixels and pass through Quad, which queues six vertices and opens a new
 * batch when the texture changes. A shape value in the vertices tells the single shader program
 * how to cut each quad. Flush uploads the queue and issues one draw call per batch. Begin comes
 * first in a frame, since it sets the window size and empties the queue; Flush draws nothing
 * unless InitGpu has succeeded.
 */
#include "engine/render/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Gl.h"
#include "engine/render/ShaderProgram.h"

namespace hc {

namespace {

// The fragment shader compares with these numbers as literals, so both must change together;
// kTextured takes its last branch.
enum UiMode { kTextured = 0, kGlyph = 1, kRounded = 2, kRing = 3, kRadial = 4 };

// Maps window pixels with y down to clip space with y up: in a window 540 high, y = 0 becomes 1
// and y = 540 becomes -1.
const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
uniform vec2 uWindow;
out vec2 vUv;
out vec4 vColour;
out vec2 vLocal;
out vec4 vShape;
void main() {
    vUv = aUv;
    vColour = aColour;
    vLocal = aLocal;
    vShape = aShape;
    gl_Position = vec4(aPosition.x / uWindow.x * 2.0 - 1.0, 1.0 - aPosition.y / uWindow.y * 2.0,
                       0.0, 1.0);
}
)";

// Coverage is measured in pixels and scales the alpha, which softens edges over one pixel. For a
// rounded box of half size 50 x 20 and radius 8, the point (50, 0) gives q = (8, -12), so d = 8 +
// 0 - 8 = 0 and half coverage. Radial angles start at the top and grow clockwise because local y
// points down, so a fill of 0.25 keeps the top right quarter.
const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColour;
in vec2 vLocal;
in vec4 vShape;
uniform sampler2D uTexture;
out vec4 oColour;
void main() {
    int mode = int(vShape.x + 0.5);
    vec4 c = vColour;
    if (mode == 1) {
        c.a *= texture(uTexture, vUv).r;
    } else if (mode == 2) {
        vec2 q = abs(vLocal) - vShape.yz + vShape.w;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.w;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    } else if (mode == 3) {
        float r = length(vLocal);
        float outer = clamp(vShape.y - r + 0.5, 0.0, 1.0);
        float inner = vShape.z > 0.0 ? clamp(r - (vShape.y - vShape.z) + 0.5, 0.0, 1.0) : 1.0;
        c.a *= outer * inner;
    } else {
        c *= texture(uTexture, vUv);
        if (mode == 4) {
            vec2 d = vLocal - 0.5;
            float a = atan(d.x, -d.y);
            if (a < 0.0) a += 6.28318530718;
            if (a > vShape.y * 6.28318530718) discard;
        }
    }
    if (c.a <= 0.0) discard;
    oColour = c;
}
)";

}  // namespace

// One corner of a quad; its fields must match the attributes set in InitGpu and the shader's
// locations. `shape` holds the mode in x, then half width, half height and radius for kRounded,
// radius and ring width for kRing, or the fill for kRadial.
struct UiRenderer::Vertex {
    Vec2 position;
    Vec2 uv;
    Vec4 colour;
    Vec2 local;
    Vec4 shape;
};

// The destructor makes GL calls, so the renderer has to be destroyed while its context is still
// current.
struct UiRenderer::Impl {
    ShaderProgram program;
    GLuint vao = 0, buffer = 0, white = 0;
    std::vector<Vertex> vertices;
    struct Batch {
        unsigned texture;
        int first, count;
    };
    std::vector<Batch> batches;
    struct AtlasCopy {
        GLuint id = 0;
        int version = -1;
    };
    std::map<std::pair<int, int>, AtlasCopy> atlases;
    std::vector<GLuint> textures;
    std::vector<std::pair<unsigned, Vec2>> shown;  // texture id, largest size drawn at
    ~Impl() {
        if (vao) glDeleteVertexArrays(1, &vao);
        if (buffer) glDeleteBuffers(1, &buffer);
        if (white) glDeleteTextures(1, &white);
        for (auto& [key, copy] : atlases) glDeleteTextures(1, &copy.id);
        if (!textures.empty())
            glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    }
};

UiRenderer::UiRenderer() : impl_(std::make_unique<Impl>()) {}
UiRenderer::~UiRenderer() = default;

bool UiRenderer::LoadFonts(const std::string& regular, const std::string& bold,
                           std::string* error) {
    fonts_[0] = Font::Load(regular, error);
    if (!fonts_[0]) return false;
    fonts_[1] = Font::Load(bold, error);
    if (!fonts_[1]) {
        fonts_[0].reset();
        return false;
    }
    return true;
}

bool UiRenderer::InitGpu(std::string* error) {
    Impl& r = *impl_;
    if (!r.program.Build("ui", kUiVertex, kUiFragment)) {
        if (error) *error = r.program.Error();
        return false;
    }
    glGenVertexArrays(1, &r.vao);
    glGenBuffers(1, &r.buffer);
    // The vertex array records the buffer bound at each glVertexAttribPointer call, so the buffer
    // has to be bound before the attributes are set.
    glBindVertexArray(r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.buffer);
    const GLsizei s = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, s, (void*)offsetof(Vertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, s, (void*)offsetof(Vertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, s, (void*)offsetof(Vertex, colour));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, s, (void*)offsetof(Vertex, local));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, s, (void*)offsetof(Vertex, shape));
    glBindVertexArray(0);
    // Quad uses this white texel when no texture is given: multiplying by it leaves the vertex
    // colour unchanged.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &r.white);
    glBindTexture(GL_TEXTURE_2D, r.white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

void UiRenderer::Begin(int windowWidth, int windowHeight) {
    canvas_ = UiCanvas(windowWidth, windowHeight);
    impl_->vertices.clear();
    impl_->batches.clear();
    // Cleared here and not in Flush, so ShownSize still answers after the frame is drawn.
    impl_->shown.clear();
}

Vec2 UiRenderer::ShownSize(unsigned id) const {
    for (const auto& [texture, size] : impl_->shown)
        if (texture == id) return size;
    return Vec2{0};
}

void UiRenderer::Quad(const PixelRect& w, float u0, float v0, float u1, float v1,
                      const Color& colour, Vec4 shape, unsigned texture, Vec2 l0, Vec2 l1) {
    Impl& r = *impl_;
    if (!texture) texture = r.white;
    // Only the latest batch can grow, which keeps overlapping shapes in call order: rectangle,
    // text, rectangle makes three batches although two use the white texture. Shapes of different
    // modes can share a batch.
    if (r.batches.empty() || r.batches.back().texture != texture)
        r.batches.push_back({texture, static_cast<int>(r.vertices.size()), 0});
    const Vec4 c{colour.r, colour.g, colour.b, colour.a};
    const Vertex a{{w.x, w.y}, {u0, v0}, c, {l0.x, l0.y}, shape};
    const Vertex b{{w.x + w.width, w.y}, {u1, v0}, c, {l1.x, l0.y}, shape};
    const Vertex cc{{w.x + w.width, w.y + w.height}, {u1, v1}, c, {l1.x, l1.y}, shape};
    const Vertex d{{w.x, w.y + w.height}, {u0, v1}, c, {l0.x, l1.y}, shape};
    r.vertices.insert(r.vertices.end(), {a, b, cc, a, cc, d});
    r.batches.back().count += 6;
}

void UiRenderer::Rect(const PixelRect& rect, const Color& colour) {
    if (rect.width <= 0 || rect.height <= 0 || colour.a <= 0) return;
    Quad(canvas_.ToWindow(rect), 0, 0, 1, 1, colour, {kTextured, 0, 0, 0}, 0);
}

void UiRenderer::RoundedRect(const PixelRect& rect, float radius, const Color& colour) {
    if (rect.width <= 0 || rect.height <= 0 || colour.a <= 0) return;
    const PixelRect w = canvas_.ToWindow(rect);
    // Local coordinates run from the centre in window pixels, as the shader's distance formula
    // expects. The radius is capped at the shorter half side: 50 on a 40 x 20 pixel box at scale 1
    // becomes 10.
    const float hw = w.width * 0.5f, hh = w.height * 0.5f;
    const float rad = std::clamp(radius * canvas_.Scale(), 0.0f, std::min(hw, hh));
    Quad(w, 0, 0, 1, 1, colour, {kRounded, hw, hh, rad}, 0, {-hw, -hh}, {hw, hh});
}

void UiRenderer::Circle(Vec2 centre, float radius, const Color& colour, float thickness) {
    if (radius <= 0 || colour.a <= 0) return;
    const PixelRect w =
        canvas_.ToWindow(PixelRect{centre.x - radius, centre.y - radius, radius * 2, radius * 2});
    const float rad = w.width * 0.5f;
    const float ring = thickness > 0 ? std::min(thickness * canvas_.Scale(), rad) : 0;
    // One pixel of margin so the antialiased edge is not clipped by the quad.
    const PixelRect padded{w.x - 1, w.y - 1, w.width + 2, w.height + 2};
    // Local coordinates grow with the margin so that one unit stays one pixel: radius 10 at scale
    // 2 gives rad 20, a quad 42 wide and locals from -21 to 21.
    Quad(padded, 0, 0, 1, 1, colour, {kRing, rad, ring, 0}, 0, {-rad - 1, -rad - 1},
         {rad + 1, rad + 1});
}

void UiRenderer::Image(const PixelRect& rect, const Color& colour, float fillAmount,
                       FillMethod method, const TextureRef& texture) {
    const float fill = math::Saturate(fillAmount);
    if (rect.width <= 0 || rect.height <= 0 || colour.a <= 0 || fill <= 0) return;
    if (texture.id) {
        const PixelRect w = canvas_.ToWindow(rect);
        auto it = std::find_if(impl_->shown.begin(), impl_->shown.end(),
                               [&](const auto& s) { return s.first == texture.id; });
        if (it == impl_->shown.end()) it = impl_->shown.insert(it, {texture.id, Vec2{0}});
        // Keeps the larger of each dimension separately, taken before the fill cuts the rectangle:
        // 100 x 50 and 60 x 80 record 100 x 80.
        it->second = glm::max(it->second, Vec2{w.width, w.height});
    }
    PixelRect part = rect;
    float u0 = 0, u1 = 1;
    float v0 = texture.flipV ? 1.0f : 0.0f, v1 = texture.flipV ? 0.0f : 1.0f;
    Vec4 shape{kTextured, 0, 0, 0};
    if (method == FillMethod::Horizontal) {
        part.width = rect.width * fill;
        u1 = fill;
    } else if (method == FillMethod::Vertical) {
        // Keeps the bottom edge in place. With height 100 and fill 0.25 the part is 25 high,
        // starts 75 lower, and v0 moves from 0 to 0.75, or from 1 to 0.25 with flipV.
        part.height = rect.height * fill;
        part.y = rect.y + rect.height - part.height;
        v0 = v1 + (v0 - v1) * fill;
    } else if (fill < 1) {
        shape = {kRadial, fill, 0, 0};
    }
    Quad(canvas_.ToWindow(part), u0, v0, u1, v1, colour, shape, texture.id);
}

float UiRenderer::MeasureText(std::string_view text, float size, bool bold) const {
    const Font* font = fonts_[bold ? 1 : 0].get();
    return font ? font->MeasureWidth(text, size) : 0.0f;
}

// Keeps one texture per font and baked size, and uploads again into the same id when the atlas
// version has changed.
unsigned UiRenderer::AtlasTexture(int font, const GlyphAtlas& atlas) {
    Impl::AtlasCopy& copy = impl_->atlases[std::make_pair(font, atlas.pixelSize)];
    if (copy.id && copy.version == atlas.version) return copy.id;
    if (!copy.id) glGenTextures(1, &copy.id);
    copy.version = atlas.version;
    glBindTexture(GL_TEXTURE_2D, copy.id);
    // Rows are tightly packed single bytes, while GL by default expects rows padded to 4: a width
    // of 101 would be read as 104.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.alpha.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return copy.id;
}

// Places all glyphs in window pixels, then queues them. The atlas is uploaded here and not in
// Flush, so a GL context must be current.
void UiRenderer::Text(const PixelRect& box, std::string_view text, float size, const Color& colour,
                      TextAlign align, bool bold, const TextEffect& effect) {
    const int fontIndex = bold ? 1 : 0;
    const Font* font = fonts_[fontIndex].get();
    if (!font || size <= 0 || text.empty() || colour.a <= 0) return;
    const std::u32string chars = font->Characters(text);
    std::vector<std::u32string> lines(1);
    for (char32_t c : chars) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    // Relies on the order of TextAlign, three columns per row: Right is 5, so column 2 and row 1.
    const int column = static_cast<int>(align) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(align) / 3;     // 0 top, 1 middle, 2 bottom
    const float lineHeight = font->LineHeight(size);
    const float total = lineHeight * static_cast<float>(lines.size());
    float top = box.y;
    if (row == 1) top = box.y + (box.height - total) * 0.5f;
    if (row == 2) top = box.y + box.height - total;

    // Lay out in window pixels at the real size; glyph images come from the nearest baked size.
    const float scale = canvas_.Scale();
    const float pixelSize = size * scale;
    const int atlasSize = std::clamp(static_cast<int>(std::lround(pixelSize)), 4, 200);
    const GlyphAtlas& atlas = font->Atlas(atlasSize, chars);
    const unsigned texture = AtlasTexture(fontIndex, atlas);
    // Stretches baked glyphs to the exact size: text 300 pixels high asks for the cap of 200, and
    // an atlas of that size gives k = 1.5.
    const float k = pixelSize / static_cast<float>(atlas.pixelSize);
    // Offsets (window pixels) of the effect's copies, drawn before the text itself.
    std::vector<Vec2> copies;
    const float d = std::max(effect.distance, 0.0f) * scale;
    if (effect.kind == TextEffect::Kind::Shadow && d > 0) copies = {{d, d}};
    if (effect.kind == TextEffect::Kind::Outline && d > 0) {
        // Puts the diagonal copies as far out as the straight ones: d = 2 gives e = 1.414 on both
        // axes, a length of 2.
        const float e = d * 0.7071f;
        copies = {{-d, 0}, {d, 0}, {0, -d}, {0, d}, {-e, -e}, {e, -e}, {-e, e}, {e, e}};
    }
    Color effectColour = effect.colour;
    effectColour.a *= colour.a;
    // Glyphs are collected first so that the effect copies of the whole text lie beneath it;
    // queued glyph by glyph, an outline could cover the glyph before it.
    struct Placed {
        PixelRect quad;
        const BakedGlyph* glyph;
    };
    std::vector<Placed> placed;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const std::u32string& line = lines[li];
        float width = 0;
        char32_t previous = 0;
        for (char32_t c : line) {
            width += font->Advance(c, previous, size);
            previous = c;
        }
        float left = box.x;
        if (column == 1) left = box.x + (box.width - width) * 0.5f;
        if (column == 2) left = box.x + box.width - width;
        const Vec2 origin = canvas_.ToWindow(
            Vec2{left, top + lineHeight * static_cast<float>(li) + font->Ascent(size)});
        float pen = origin.x;
        previous = 0;
        for (char32_t c : line) {
            // The difference is what the previous character adds (kerning), applied before placing
            // the glyph. If the advance is 9 after that character and 10 without it, the pen steps
            // back 1, places the glyph, then moves 10.
            pen += font->Advance(c, previous, pixelSize) - font->Advance(c, 0, pixelSize);
            const BakedGlyph& g = atlas.Glyph(c);
            if (g.x1 > g.x0) {
                // Snap the baseline to a pixel row so glyphs keep crisp horizontal edges.
                const float baseline = std::round(origin.y);
                placed.push_back({PixelRect{pen + g.x0 * k, baseline + g.y0 * k, (g.x1 - g.x0) * k,
                                            (g.y1 - g.y0) * k},
                                  &g});
            }
            pen += font->Advance(c, 0, pixelSize);
            previous = c;
        }
    }
    if (effectColour.a > 0)
        for (const Vec2& o : copies)
            for (const Placed& p : placed) {
                const BakedGlyph& g = *p.glyph;
                const PixelRect q{p.quad.x + o.x, p.quad.y + o.y, p.quad.width, p.quad.height};
                Quad(q, g.u0, g.v0, g.u1, g.v1, effectColour, {kGlyph, 0, 0, 0}, texture);
            }
    for (const Placed& p : placed) {
        const BakedGlyph& g = *p.glyph;
        Quad(p.quad, g.u0, g.v0, g.u1, g.v1, colour, {kGlyph, 0, 0, 0}, texture);
    }
}

// Pixel data that does not match the size (2 x 3 needs 24 bytes) gives an empty reference and
// creates no texture.
TextureRef UiRenderer::UploadTexture(const ImageRgba& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return {};
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    impl_->textures.push_back(id);
    return {id, image.width, image.height, false};
}

void UiRenderer::Flush() {
    Impl& r = *impl_;
    lastDrawCalls_ = 0;
    if (!r.program.Valid() || r.vertices.empty()) {
        r.vertices.clear();
        r.batches.clear();
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, canvas_.WindowWidth(), canvas_.WindowHeight());
    // Quads all have depth 0, so a depth test could reject them; queue order alone decides what is
    // on top.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
    // 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    r.program.Use();
    r.program.Set("uWindow", Vec2{static_cast<float>(canvas_.WindowWidth()),
                                  static_cast<float>(canvas_.WindowHeight())});
    r.program.Set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.buffer);
    glBufferData(GL_ARRAY_BUFFER, r.vertices.size() * sizeof(Vertex), r.vertices.data(),
                 GL_STREAM_DRAW);
    for (const Impl::Batch& b : r.batches) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        ++lastDrawCalls_;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    r.vertices.clear();
    r.batches.clear();
}

}  // namespace hc
