/*
 * Checks text measuring, UTF-8 decoding and glyph baking on the CPU, against the installed default
 * font. The fixture loads that font afresh for each test and skips where it is missing. Measuring,
 * decoding and baking have to agree: a character that decodes to a question mark is also measured
 * as one, and a character the font covers gets its own width and its own place in the atlas.
 * Atlases are kept per pixel size and grow in place, with a version number that tells holders of a
 * copy when to refresh it.
 */
#include "engine/render/Font.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/render/UiRenderer.h"

namespace hc {
namespace {

class FontTest : public testing::Test {
  protected:
    // A skip raised in SetUp keeps the test body from running, so the tests can use font_ without
    // a null check.
    void SetUp() override {
        std::string error;
        font_ = Font::Load(kDefaultFont, &error);
        if (!font_) GTEST_SKIP() << "DejaVu font not installed: " << error;
    }
    std::unique_ptr<Font> font_;
};

TEST_F(FontTest, WidthGrowsWithTextAndScalesWithSize) {
    EXPECT_EQ(font_->MeasureWidth("", 20), 0);
    EXPECT_EQ(font_->MeasureWidth("Hello", 0), 0);
    const float hello = font_->MeasureWidth("Hello", 20);
    EXPECT_GT(hello, 20);
    EXPECT_LT(hello, 100);
    EXPECT_NEAR(font_->MeasureWidth("Hello", 40), hello * 2, 0.01f);
    EXPECT_GT(font_->MeasureWidth("WWWW", 20), font_->MeasureWidth("iiii", 20));
    EXPECT_GT(font_->MeasureWidth("Hello world", 20), hello);
}

TEST_F(FontTest, SeveralLinesMeasureTheirWidestLine) {
    const float longLine = font_->MeasureWidth("a much longer line", 16);
    EXPECT_FLOAT_EQ(font_->MeasureWidth("short\na much longer line\nmid", 16), longLine);
    // The newline at the end opens an empty last line, which must not change the widest width.
    EXPECT_FLOAT_EQ(font_->MeasureWidth("a much longer line\n", 16), longLine);
}

// Advance takes the preceding character too, so pair spacing enters the sum; 0 stands for "nothing
// before" at the first character.
TEST_F(FontTest, MeasuredWidthMatchesSumOfAdvances) {
    const std::u32string text = U"Coins 370";
    float sum = 0;
    char32_t previous = 0;
    for (char32_t c : text) {
        sum += font_->Advance(c, previous, 24);
        previous = c;
    }
    EXPECT_NEAR(font_->MeasureWidth("Coins 370", 24), sum, 1e-3f);
}

TEST_F(FontTest, BoldIsWiderThanRegular) {
    auto bold = Font::Load(kDefaultBoldFont);
    ASSERT_TRUE(bold);
    EXPECT_GT(bold->MeasureWidth("HEALTH", 20), font_->MeasureWidth("HEALTH", 20));
}

TEST_F(FontTest, MalformedAndUnsupportedCharactersMeasureAsQuestionMarks) {
    const float question = font_->MeasureWidth("?", 20);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"lone continuation byte", "\x80"}, {"truncated two-byte sequence", "\xC3"},
        {"bad continuation", "\xC3\xC3"},   {"not in the font (U+4E2D)", "\xE4\xB8\xAD"},
        {"control character", "\x01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u32string decoded = font_->Characters(c.text);
        ASSERT_FALSE(decoded.empty());
        for (char32_t ch : decoded) EXPECT_EQ(ch, U'?');
        // Multiplying by the decoded length leaves open how many question marks a broken sequence
        // becomes; each one must be measured at full width.
        EXPECT_NEAR(font_->MeasureWidth(c.text, 20), question * decoded.size(), 1e-3f);
    }
    EXPECT_EQ(Font::Decode("\xC3\xA9t\xC3\xA9"), U"\u00E9t\u00E9");  // Latin-1 survives
}

TEST_F(FontTest, EveryCharacterTheFontCoversIsKeptMeasuredAndBaked) {
    const struct {
        const char* name;
        std::string text;
        std::u32string chars;
    } cases[] = {
        {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8", U"\u041F\u0440\u0438"},
        {"Greek", "\xCE\xA9", U"\u03A9"},
        {"euro sign", "\xE2\x82\xAC", U"\u20AC"},
        {"star", "\xE2\x98\x85", U"\u2605"},
    };
    // Held by reference on purpose: the atlas calls in the loop must return this same object, and
    // its version is read again after they have added glyphs.
    const GlyphAtlas& latin = font_->Atlas(30);
    const int version = latin.version;
    // Copied by value, so it keeps the question mark's coordinates from before the atlas grew.
    const BakedGlyph question = latin.Glyph(U'?');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(font_->Characters(c.text), c.chars);
        EXPECT_EQ(Font::Decode(c.text), c.chars);
        const GlyphAtlas& atlas = font_->Atlas(30, c.chars);
        EXPECT_EQ(&atlas, &latin) << "the atlas grows in place";
        const BakedGlyph& g = atlas.Glyph(c.chars[0]);
        EXPECT_GT(g.x1 - g.x0, 3);
        EXPECT_NE(g.u0, question.u0) << "its own glyph, not the question mark";
    }
    EXPECT_GT(latin.version, version) << "a GPU copy must be refreshed";
    const int grown = latin.version;
    // Both characters were baked in the loop above, so this request must leave the version alone
    // and cause no new GPU upload.
    font_->Atlas(30, U"\u041F\u03A9");
    EXPECT_EQ(latin.version, grown) << "known characters bake nothing";
    EXPECT_EQ(latin.Glyph(U'A').x1 - latin.Glyph(U'A').x0 > 3, true) << "Latin kept";
}

TEST_F(FontTest, AtlasHasVisibleGlyphsAndEmptySpace) {
    const GlyphAtlas& atlas = font_->Atlas(18);
    EXPECT_EQ(atlas.pixelSize, 18);
    const BakedGlyph& a = atlas.Glyph(U'A');
    EXPECT_GT(a.x1 - a.x0, 4);
    // Glyph boxes are measured from the baseline with y growing downward, so the top of a letter
    // is negative.
    EXPECT_LT(a.y0, 0) << "glyph rises above the baseline";
    EXPECT_GT(a.u1, a.u0);
    const BakedGlyph& space = atlas.Glyph(U' ');
    EXPECT_LT(space.x1 - space.x0, 1) << "nothing to draw";
    int covered = 0;
    // The comparison adds 0 or 1, so this counts texels more than half covered.
    for (auto v : atlas.alpha) covered += v > 128;
    EXPECT_GT(covered, 500);
    EXPECT_EQ(&font_->Atlas(18), &atlas) << "baked once per size";
}

TEST(FontLoadTest, MissingOrBrokenFilesGiveAnErrorNamingTheFile) {
    const std::string broken = testing::TempDir() + "/not_a_font.ttf";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before Load reads it.
    std::ofstream(broken) << "this is not a font";
    const std::string empty = testing::TempDir() + "/empty.ttf";
    // Opening the stream is enough to create a file of zero length. The braces matter: with
    // parentheses this would declare a new variable called empty.
    std::ofstream{empty};
    for (const std::string& path : {std::string("/nonexistent/font.ttf"), broken, empty}) {
        std::string error;
        EXPECT_EQ(Font::Load(path, &error), nullptr);
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace hc
