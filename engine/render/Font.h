#pragma once
// A TrueType font read with stb_truetype: measuring on the CPU, and glyph atlases (8-bit alpha
// bitmaps) baked per pixel size for drawing. Any character the font file has a glyph for is drawn;
// the rest (and malformed UTF-8) draw and measure as '?'. Latin-1 is baked up front, other
// characters join an atlas the first time a text needs them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hc {

// One baked glyph: its box in the atlas (pixels) and its placement relative to the pen on the
// baseline (pixels at the atlas's size, y down).
struct BakedGlyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // normalised atlas coordinates
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // offsets from the pen, pixels
};

struct GlyphAtlas {
    int pixelSize = 0;  // line height (ascent - descent) the glyphs were baked at
    int width = 0, height = 0;
    std::vector<std::uint8_t> alpha;  // width * height coverage bytes
    std::map<char32_t, BakedGlyph> glyphs;
    int version = 0;  // grows each time glyphs are added (a GPU copy must be uploaded again)
    // The glyph of `c`; characters not baked (see Font::Atlas) give the '?' glyph.
    const BakedGlyph& Glyph(char32_t c) const;
};

class Font {
  public:
    // Reads a .ttf file. Returns null and sets `error` naming the file when it cannot be read or
    // is not a font.
    static std::unique_ptr<Font> Load(const std::string& path, std::string* error = nullptr);

    // Width in pixels of `text` (UTF-8) at `size` pixels of line height; the widest line when
    // the text has several lines ('\n').
    float MeasureWidth(std::string_view text, float size) const;
    // Distance between baselines of consecutive lines at `size`.
    float LineHeight(float size) const;
    // Height from the top of a line to its baseline at `size`.
    float Ascent(float size) const;
    // Horizontal advance of one character at `size` (after `previous`, for kerning; 0 for none).
    float Advance(char32_t c, char32_t previous, float size) const;

    // The atlas for a pixel size (baked on first use and kept), holding Latin-1 and every
    // character of `extra` the font covers. Sizes are clamped to 4..200.
    const GlyphAtlas& Atlas(int pixelSize, std::u32string_view extra = {}) const;

    // True when the font has a glyph for `c`.
    bool Covers(char32_t c) const;
    // `text` decoded with every character the font lacks replaced by '?' ('\n' is kept).
    std::u32string Characters(std::string_view utf8) const;

    // Decodes UTF-8 into codepoints; malformed bytes and control characters other than '\n'
    // become '?'.
    static std::u32string Decode(std::string_view utf8);

    const std::string& Path() const { return path_; }
    ~Font();

  private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    mutable std::map<int, GlyphAtlas> atlases_;
};

}  // namespace hc
