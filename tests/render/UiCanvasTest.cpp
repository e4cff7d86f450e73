#include "engine/render/UiCanvas.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

TEST(UiCanvasTest, FitsTheReferenceCanvasIntoAnyWindowKeepingAspect) {
    struct Case {
        int w, h;
        float scale, offsetX, offsetY;
    } const cases[] = {
        {960, 540, 1, 0, 0},      // reference size
        {1920, 1080, 2, 0, 0},    // same aspect, larger
        {480, 270, 0.5f, 0, 0},   // smaller
        {1280, 540, 1, 160, 0},   // wider: bars left and right
        {960, 1080, 1, 0, 270},   // taller: bars top and bottom
        {2400, 1080, 2, 240, 0},  // phone-like 20:9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const UiCanvas canvas(c.w, c.h);
        EXPECT_FLOAT_EQ(canvas.Scale(), c.scale);
        const Vec2 topLeft = canvas.ToWindow(Vec2{0, 0});
        const Vec2 bottomRight = canvas.ToWindow(Vec2{kCanvasWidth, kCanvasHeight});
        EXPECT_FLOAT_EQ(topLeft.x, c.offsetX);
        EXPECT_FLOAT_EQ(topLeft.y, c.offsetY);
        EXPECT_FLOAT_EQ(bottomRight.x, c.w - c.offsetX);
        EXPECT_FLOAT_EQ(bottomRight.y, c.h - c.offsetY);
        const Vec2 p{123, 456};
        const Vec2 back = canvas.ToCanvas(canvas.ToWindow(p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
}

TEST(UiCanvasTest, RectanglesScaleWithTheCanvas) {
    const UiCanvas canvas(1280, 540);
    EXPECT_EQ(canvas.ToWindow(PixelRect{10, 20, 100, 50}), (PixelRect{170, 20, 100, 50}));
    const UiCanvas big(1920, 1080);
    EXPECT_EQ(big.ToWindow(PixelRect{10, 20, 100, 50}), (PixelRect{20, 40, 200, 100}));
}

TEST(UiCanvasTest, EmptyWindowDoesNotDivideByZero) {
    const UiCanvas canvas(0, 0);
    EXPECT_GT(canvas.Scale(), 0);
    const Vec2 p = canvas.ToCanvas(Vec2{5, 5});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

}  // namespace
}  // namespace hc
