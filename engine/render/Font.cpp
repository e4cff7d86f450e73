/*
 * Loads a TrueType font, decodes and measures UTF-8 text, and bakes glyphs into one atlas per
 * pixel size when asked. Text passes through Decode, which replaces malformed bytes and control
 * characters, and then through Characters, which replaces what the font lacks; both substitute
 * '?'. Atlas fills and rebakes a cache kept in the font although it is const, so a reference it
 * returned earlier can show new contents after a later call.
 */
#include "engine/render/Font.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace hc {

namespace {
constexpr char32_t kFirst = 0x20, kLast = 0xFF;
// Control characters draw as '?'; everything else is up to the font.
char32_t Printable(char32_t c) {
    // Newlines are kept because MeasureWidth breaks lines on them.
    if (c == '\n') return c;
    return (c < kFirst || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
               ? U'?'
               : c;
}
}  // namespace

struct Font::Impl {
    // stbtt_fontinfo keeps a pointer into these bytes and does not copy them, so they must stay
    // unchanged for as long as info is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    // Here size is the pixel height from ascent to descent, not the em size.
    float ScaleFor(float size) const { return stbtt_ScaleForPixelHeight(&info, size); }
};

Font::~Font() = default;

// Falls back to '?' and then to a shared empty glyph, so the returned reference is valid for any
// character. A newline is looked up as a space.
const BakedGlyph& GlyphAtlas::Glyph(char32_t c) const {
    if (c == '\n') c = U' ';
    auto found = glyphs.find(c);
    if (found == glyphs.end()) found = glyphs.find(U'?');
    static const BakedGlyph kNone;
    return found == glyphs.end() ? kNone : found->second;
}

bool Font::Covers(char32_t c) const {
    // Index 0 is the font's missing-glyph entry. Newline counts as covered so that Characters does
    // not turn it into '?'.
    return c == '\n' || stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(c)) != 0;
}

std::u32string Font::Characters(std::string_view utf8) const {
    std::u32string out = Decode(utf8);
    for (char32_t& c : out)
        if (!Covers(c)) c = U'?';
    return out;
}

std::unique_ptr<Font> Font::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open font '" + path + "'";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->data.assign(std::istreambuf_iterator<char>(in), {});
    // stb takes no data length, so files too short for the 12-byte font header are turned away
    // before it reads them. Index 0 picks the first font of a collection.
    const int offset =
        impl->data.size() >= 12 ? stbtt_GetFontOffsetForIndex(impl->data.data(), 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
        if (error) *error = "font '" + path + "' is not a TrueType font";
        return nullptr;
    }
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    std::unique_ptr<Font> font(new Font());
    font->impl_ = std::move(impl);
    font->path_ = path;
    return font;
}

std::u32string Font::Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The leading byte's high bits give the sequence length; 0 marks a stray continuation byte
        // or an invalid start.
        int length = c < 0x80           ? 1
                     : (c >> 5) == 0x6  ? 2
                     : (c >> 4) == 0xE  ? 3
                     : (c >> 3) == 0x1E ? 4
                                        : 0;
        // A sequence cut off by the end of the text yields one '?' per byte: E2 82 gives two.
        if (length == 0 || i + length > s.size()) {
            out.push_back(U'?');
            ++i;
            continue;
        }
        // The mask drops the length bits, and each continuation byte then adds six bits. For C3 A9
        // the mask is 0x1F, leaving 3, and (3 << 6) | 0x29 is 0xE9.
        char32_t cp = length == 1 ? c : (c & (0xFF >> (length + 1)));
        bool ok = true;
        for (int k = 1; k < length; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(U'?');
            // Skips only the leading byte, so a valid character right after it survives: C3
            // followed by 'A' decodes to '?' and 'A'.
            ++i;
            continue;
        }
        out.push_back(Printable(cp));
        i += length;
    }
    return out;
}

// Adds the kerning between the two characters to the advance of c; a previous of 0 means there is
// none. Only c is replaced by '?' when it cannot be drawn, so previous should be a character that
// has already been through Characters, as in MeasureWidth.
float Font::Advance(char32_t c, char32_t previous, float size) const {
    c = Printable(c);
    if (!Covers(c)) c = U'?';
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(c), &advance, &bearing);
    int kern = previous ? stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(previous),
                                                        static_cast<int>(c))
                        : 0;
    return (advance + kern) * impl_->ScaleFor(size);
}

float Font::MeasureWidth(std::string_view text, float size) const {
    if (size <= 0) return 0;
    float widest = 0, line = 0;
    char32_t previous = 0;
    for (char32_t c : Characters(text)) {
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            // Kerning must not reach across a line break.
            previous = 0;
            continue;
        }
        line += Advance(c, previous, size);
        previous = c;
    }
    return std::max(widest, line);
}

float Font::LineHeight(float size) const {
    // stb reports descent as a negative number, so subtracting it adds to the height. With ascent
    // 1900, descent -500 and no line gap, size 24 gives a scale of 0.01 and a line height of 24.
    return (impl_->ascent - impl_->descent + impl_->lineGap) * impl_->ScaleFor(size);
}

float Font::Ascent(float size) const {
    return impl_->ascent * impl_->ScaleFor(size);
}

const GlyphAtlas& Font::Atlas(int pixelSize, std::u32string_view extra) const {
    // The clamped size is both the cache key and the atlas's pixelSize, so a request for 2 shares
    // the atlas of 4.
    pixelSize = std::clamp(pixelSize, 4, 200);
    auto found = atlases_.find(pixelSize);
    if (found != atlases_.end()) {
        bool missing = false;
        // Characters the font lacks do not count as missing, or they would force a rebake on each
        // call.
        for (char32_t c : extra)
            missing = missing || (c != '\n' && !found->second.glyphs.count(c) && Covers(c));
        if (!missing) return found->second;
    }

    // (Re)bake: Latin-1, whatever the atlas held before and the new characters.
    std::vector<int> codepoints;
    for (char32_t c = kFirst; c <= kLast; ++c)
        if (Printable(c) == c) codepoints.push_back(static_cast<int>(c));
    if (found != atlases_.end())
        for (const auto& [c, g] : found->second.glyphs)
            if (c > kLast) codepoints.push_back(static_cast<int>(c));
    for (char32_t c : extra)
        if (c > kLast && c != '\n' && Covers(c)) codepoints.push_back(static_cast<int>(c));
    // A character can come from both the old atlas and extra, or appear twice in extra; each must
    // be packed once.
    std::sort(codepoints.begin(), codepoints.end());
    codepoints.erase(std::unique(codepoints.begin(), codepoints.end()), codepoints.end());

    GlyphAtlas atlas;
    atlas.pixelSize = pixelSize;
    // Goes up with each rebake, since glyph positions and pixels may all have changed behind a
    // reference the caller still holds.
    atlas.version = found != atlases_.end() ? found->second.version + 1 : 0;
    const int count = static_cast<int>(codepoints.size());
    std::vector<stbtt_packedchar> packed(static_cast<std::size_t>(count));
    stbtt_pack_range range{};
    range.font_size = static_cast<float>(pixelSize);
    range.array_of_unicode_codepoints = codepoints.data();
    range.num_chars = count;
    range.chardata_for_range = packed.data();
    // Small sizes get horizontal oversampling so that pen positions between pixels stay sharp.
    const unsigned oversample = pixelSize < 40 ? 2 : 1;
    // Tries squares of 128, 256 and so on until everything fits, clearing the pixels each time;
    // 4096 is the last try and is kept even if some glyphs did not fit.
    for (int side = 128;; side *= 2) {
        atlas.width = atlas.height = side;
        atlas.alpha.assign(static_cast<std::size_t>(side) * side, 0);
        stbtt_pack_context pack;
        // One pixel of padding keeps neighbouring glyphs from bleeding into each other when the
        // texture is filtered.
        if (!stbtt_PackBegin(&pack, atlas.alpha.data(), side, side, 0, 1, nullptr)) break;
        stbtt_PackSetOversampling(&pack, oversample, 1);
        const int ok = stbtt_PackFontRanges(&pack, impl_->data.data(), 0, &range, 1);
        stbtt_PackEnd(&pack);
        if (ok || side >= 4096) break;
    }
    for (int i = 0; i < count; ++i) {
        stbtt_aligned_quad q;
        float x = 0, y = 0;
        // The pen starts at 0, 0 for each glyph, so the stored quad is an offset from the pen on
        // the baseline. The final 0 turns off rounding to whole pixels, which keeps fractional
        // offsets. Entry i of packed belongs to entry i of codepoints.
        stbtt_GetPackedQuad(packed.data(), atlas.width, atlas.height, i, &x, &y, &q, 0);
        atlas.glyphs[static_cast<char32_t>(codepoints[static_cast<std::size_t>(i)])] = {
            q.s0, q.t0, q.s1, q.t1, q.x0, q.y0, q.x1, q.y1};
    }
    if (found != atlases_.end()) {
        // Kept at the same address: callers may hold the reference across frames.
        found->second = std::move(atlas);
        return found->second;
    }
    return atlases_.emplace(pixelSize, std::move(atlas)).first->second;
}

}  // namespace hc
