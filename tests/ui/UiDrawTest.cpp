// The draw list drawn through the UI renderer in a real GL context (SDL's offscreen driver under
// CTest). Skips when no context can be created.
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiDraw.h"
#include "tests/support/GlTestContext.h"

using namespace hc;
using namespace hc::test;

namespace {

// Draws UI elements into a small window over a black frame, reads the pixels back and checks
// colours at canvas points. The suite shares one GL context, and the reason it failed to open, if
// any, makes each test skip. The UI renderer and the world are built anew for each test, so fonts
// and GPU resources are set up each time.
constexpr int kW = 480, kH = 270;  // half the reference canvas

class UiDrawTest : public UiScene {
  protected:
    static void SetUpTestSuite() {
        skip_ = gl_.Open("ui draw tests", kW, kH, 256);
        device_ = gl_.device.get();
        renderer_ = gl_.renderer.get();
    }
    static void TearDownTestSuite() {
        gl_.Close();
        renderer_ = nullptr;
        device_ = nullptr;
    }
    void SetUp() override {
        // A missing context or font skips the test, while a failed GPU setup fails it.
        if (!skip_.empty()) GTEST_SKIP() << "no GL context: " << skip_;
        std::string error;
        if (!ui_.LoadFonts(kDefaultFont, kDefaultBoldFont, &error)) GTEST_SKIP() << error;
        ASSERT_TRUE(ui_.InitGpu(&error)) << error;
    }
    ImageRgba Draw() {
        renderer_->BeginFrame(kW, kH);
        CameraView black;
        black.clear = ClearMode::SolidColor;
        black.background = Color::Black();
        Environment env;
        env.fogDensity = 0;
        env.shadows = false;
        // The scene pass comes first because its clear would wipe the UI; over black, whatever is
        // lit comes from the UI.
        renderer_->Render(black, env);
        ui_.Begin(kW, kH);
        DrawWorldUi(ui_, world);
        ui_.Flush();
        return device_->ReadPixels();
    }
    // Pixel at a canvas point.
    static const std::uint8_t* At(const ImageRgba& image, float cx, float cy) {
        // Two canvas units make one pixel: (100, 500) reads pixel (50, 250). Nothing is clamped,
        // so points must lie inside the canvas.
        int x = static_cast<int>(cx / 2), y = static_cast<int>(cy / 2);
        return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
    }
    static bool IsRed(const std::uint8_t* p) { return p[0] > 180 && p[1] < 80 && p[2] < 80; }
    // All three channels must pass, so the pure red bar never counts as text.
    static bool IsBright(const std::uint8_t* p) { return p[0] > 100 && p[1] > 100 && p[2] > 100; }

    UiRenderer ui_;
    static inline test::GlTestContext gl_;
    static RenderDevice* device_;
    static Renderer* renderer_;
    static std::string skip_;
};
RenderDevice* UiDrawTest::device_ = nullptr;
Renderer* UiDrawTest::renderer_ = nullptr;
std::string UiDrawTest::skip_;

TEST_F(UiDrawTest, FilledImageAndAlignedTextLandWhereTheWidgetsAre) {
    SceneObject* canvas = MakeCanvas();
    auto* bar = MakeElement(canvas, "Bar", {0, 0, 200, 540})->Get<Image>();
    bar->color = Color(1, 0, 0, 1);
    bar->filled = true;
    bar->fillMethod = ImageFillMethod::Vertical;
    // Half of 540 leaves y 270 to 540 filled, so 500 is red and 40 is not.
    bar->SetFillAmount(0.5f);
    auto* text = MakeElement(canvas, "Label", {400, 100, 400, 80}, false)->Add<Text>();
    text->text = "MMMM";
    text->fontSize = 60;
    text->alignment = TextAnchor::MiddleRight;

    const ImageRgba image = Draw();
    EXPECT_TRUE(IsRed(At(image, 100, 500))) << "vertical fill keeps the bottom";
    EXPECT_FALSE(IsRed(At(image, 100, 40)));
    int left = 0, right = 0;
    // A step of 2 visits each pixel of the text box once; 600 is its middle.
    for (float x = 400; x < 800; x += 2)
        for (float y = 100; y < 180; y += 2) (x < 600 ? left : right) += IsBright(At(image, x, y));
    EXPECT_GT(right, 0) << "text drew nothing";
    EXPECT_EQ(left, 0) << "right-aligned text stays in the right half of its box";
}

}  // namespace
