// Rendering through a real GL context (SDL's offscreen driver under CTest). Every test skips
// when no context can be created.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiRenderer.h"
#include "tests/support/GlTestContext.h"

namespace hc {
namespace {

// At 16:9, a view 12 m high shows 15 pixels per metre; many of the pixel positions below follow
// from such ratios.
constexpr int kW = 320, kH = 180;

// Opens one GL context for the whole suite, because the device and renderer are static and shared
// by its tests. The two raw pointers borrow from gl_, which owns the objects, so they are valid
// only between suite set-up and tear-down. When opening fails, skipReason_ holds the cause and
// each test skips before touching them.
class GlRenderTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        skipReason_ = gl_.Open("render tests", kW, kH, 512);
        device_ = gl_.device.get();
        renderer_ = gl_.renderer.get();
    }
    static void TearDownTestSuite() {
        gl_.Close();
        renderer_ = nullptr;
        device_ = nullptr;
    }
    // Starting a frame drops whatever the previous test submitted, so a test can submit and render
    // at once. Tests that draw several pictures call BeginFrame again between them.
    void SetUp() override {
        if (!skipReason_.empty()) GTEST_SKIP() << "no GL context: " << skipReason_;
        renderer_->BeginFrame(device_->Width(), device_->Height());
    }

    // A plain environment: no fog, no shadows, a fixed sky.
    static Environment Plain() {
        // With sun and ambient both black, lit colour contributes nothing, so a mesh shows by its
        // emissive colour alone and pixel checks need not allow for shading. Tests about light and
        // shadow raise these values themselves.
        Environment e;
        e.fogDensity = 0;
        e.shadows = false;
        e.skyTop = e.skyHorizon = e.fogColour = {0.2f, 0.4f, 0.8f, 1};
        e.sunColour = {0, 0, 0, 1};
        e.ambient = {0, 0, 0, 1};
        return e;
    }
    // The colour is used both as surface and as emissive colour, so the mesh shows in it even
    // without any light.
    static DrawMaterial Glow(const Color& c) { return {c, c, 0}; }
    // Straight down from 50 m over the origin, 12 m of ground across the view's height.
    static CameraView TopDown() {
        CameraView top;
        top.orthographic = true;
        top.orthographicSize = 6;
        top.position = {0, 50, 0};
        top.rotation = math::Euler(90, 0, 0);
        return top;
    }
    // Rows run from the top of the picture, four bytes to a pixel. The result points into the
    // image, so a temporary image may only be used within the same full expression. There is no
    // range check on x or y.
    static const std::uint8_t* Pixel(const ImageRgba& image, int x, int y) {
        return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
    }
    // The margins let slightly blended or rounded reds pass, while white, which is also high in
    // red, fails on green and blue.
    static bool IsRed(const std::uint8_t* p) { return p[0] > 180 && p[1] < 80 && p[2] < 80; }

    static inline test::GlTestContext gl_;
    static RenderDevice* device_;
    static Renderer* renderer_;
    static std::string skipReason_;
};
RenderDevice* GlRenderTest::device_ = nullptr;
Renderer* GlRenderTest::renderer_ = nullptr;
std::string GlRenderTest::skipReason_;

TEST_F(GlRenderTest, ScreenshotOfAKnownSceneHasSkyAndSceneryAndMatchesTheFramebuffer) {
    const CameraView camera = LookAtCamera({0, 6, -14}, {0, 1, 0});
    Environment env = Environment::Day();
    env.fogDensity = 0;
    renderer_->Submit(renderer_->Builtin(BuiltinMesh::Plane), glm::scale(Mat4(1), Vec3{3}),
                      {{0.3f, 0.6f, 0.3f, 1}, Color::Black(), 0});
    renderer_->Submit(renderer_->Builtin(BuiltinMesh::Cube),
                      glm::scale(glm::translate(Mat4(1), Vec3{0, 1.5f, 0}), Vec3{3}),
                      {{0.8f, 0.2f, 0.2f, 1}, Color::Black(), 0});
    renderer_->Render(camera, env);
    const ImageRgba scene = device_->ReadPixels();

    // An empty frame from the same camera gives the pure sky, the baseline for finding which
    // pixels the scenery covers.
    renderer_->BeginFrame(kW, kH);
    renderer_->Render(camera, env);
    const ImageRgba sky = device_->ReadPixels();

    ASSERT_EQ(scene.pixels.size(), static_cast<std::size_t>(kW) * kH * 4);
    // Addition binds tighter than the comparison, so each pixel adds 1 when its red and green
    // together differ from the sky by more than 30. Of 57600 pixels, between 11520 and 51840 must
    // differ.
    int differing = 0;
    for (std::size_t i = 0; i < scene.pixels.size(); i += 4)
        differing += std::abs(scene.pixels[i] - sky.pixels[i]) +
                         std::abs(scene.pixels[i + 1] - sky.pixels[i + 1]) >
                     30;
    const int total = kW * kH;
    EXPECT_GT(differing, total / 5) << "scenery covers part of the frame";
    EXPECT_LT(differing, total * 9 / 10) << "sky is still visible";
    // The top row is sky, the bottom row ground.
    EXPECT_GT(Pixel(scene, kW / 2, 2)[2], Pixel(scene, kW / 2, 2)[0]);
    // The ground plane's colour has twice as much green as blue, while the sky at the top leans to
    // blue.
    EXPECT_GT(Pixel(scene, kW / 2, kH - 2)[1], Pixel(scene, kW / 2, kH - 2)[2]);

    // Redraw the scene and save it: the PNG holds what the framebuffer holds.
    renderer_->BeginFrame(kW, kH);
    renderer_->Submit(renderer_->Builtin(BuiltinMesh::Cube), Mat4(1), Glow({1, 0, 0, 1}));
    renderer_->Render(camera, env);
    const std::string path = testing::TempDir() + "/render_shot.png";
    std::string error;
    ASSERT_TRUE(device_->SavePng(path, &error)) << error;
    // Nothing is drawn between saving and this read, so both see the same framebuffer and the
    // bytes can be compared exactly.
    const ImageRgba expected = device_->ReadPixels();
    int w = 0, h = 0, n = 0;
    // Asking for four channels makes the decoded layout match ReadPixels whatever the file stores.
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    EXPECT_TRUE(std::equal(expected.pixels.begin(), expected.pixels.end(), png));
    stbi_image_free(png);
    std::remove(path.c_str());
}

// The error has to name the path, so a failed screenshot can be traced from the message alone.
TEST_F(GlRenderTest, SavingToAnUnwritablePathFailsWithAnError) {
    renderer_->Render(LookAtCamera({0, 0, -5}, {0, 0, 0}), Plain());
    std::string error;
    EXPECT_FALSE(device_->SavePng("/nonexistent-dir/shot.png", &error));
    EXPECT_NE(error.find("/nonexistent-dir/shot.png"), std::string::npos) << error;
}

TEST_F(GlRenderTest, ObjectAtPlusXAppearsOnTheRightHalf) {
    const struct {
        float x;
        bool right;
    } cases[] = {{6, true}, {-6, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        renderer_->BeginFrame(kW, kH);
        renderer_->Submit(renderer_->Builtin(BuiltinMesh::Cube),
                          glm::scale(glm::translate(Mat4(1), Vec3{c.x, 0, 0}), Vec3{2}),
                          Glow({1, 0, 0, 1}));
        renderer_->Render(LookAtCamera({0, 10, -20}, {0, 0, 0}), Plain());
        const ImageRgba image = device_->ReadPixels();
        // The mean x of the red pixels stands for the cube's place. The assertion on count also
        // guards the division below against zero.
        long sumX = 0, count = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (IsRed(Pixel(image, x, y))) sumX += x, ++count;
        ASSERT_GT(count, 50);
        EXPECT_EQ(sumX / count > kW / 2, c.right);
    }
}

// The quad's front faces -Z. Seen from +Z it must be culled, leaving the sky at the centre pixel.
TEST_F(GlRenderTest, OnlyTheFrontOfASurfaceIsDrawn) {
    const struct {
        const char* name;
        Vec3 eye;
        bool visible;
    } cases[] = {{"from the front (-Z)", {0, 0, -3}, true}, {"from behind (+Z)", {0, 0, 3}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        renderer_->BeginFrame(kW, kH);
        renderer_->Submit(renderer_->Builtin(BuiltinMesh::Quad), Mat4(1), Glow({1, 0, 0, 1}));
        renderer_->Render(LookAtCamera(c.eye, {0, 0, 0}), Plain());
        EXPECT_EQ(IsRed(Pixel(device_->ReadPixels(), kW / 2, kH / 2)), c.visible);
    }
}

// The cubes form a grid of 40 by 25, 2 m apart, reaching to x = 78 and z = 48. With ten opaque
// spheres and one half-transparent sphere that makes 1011 instances, so the camera has to keep the
// whole grid in view. The transparent sphere needs another blend state and cannot join the opaque
// batch, which is why the limit on draw calls leaves some room.
TEST_F(GlRenderTest, ManyCopiesOfAMeshShareOneDrawCall) {
    for (int i = 0; i < 1000; ++i)
        renderer_->Submit(renderer_->Builtin(BuiltinMesh::Cube),
                          glm::translate(Mat4(1), Vec3{(i % 40) * 2.0f, 0, (i / 40) * 2.0f}),
                          {{0.5f, 0.5f, 0.5f, 1}, Color::Black(), 0});
    for (int i = 0; i < 10; ++i)
        renderer_->Submit(renderer_->Builtin(BuiltinMesh::Sphere), Mat4(1), Glow({0, 1, 0, 1}));
    renderer_->Submit(renderer_->Builtin(BuiltinMesh::Sphere), Mat4(1), {{1, 1, 1, 0.5f}, {}, 0});
    renderer_->Submit(kNoMesh, Mat4(1), {});  // ignored
    renderer_->Submit(12345, Mat4(1), {});    // ignored
    CameraView camera = LookAtCamera({0, 30, -30}, {40, 0, 25});
    camera.clear = ClearMode::SolidColor;
    renderer_->Render(camera, Plain());
    EXPECT_EQ(renderer_->LastStats().instances, 1011);
    EXPECT_LE(renderer_->LastStats().drawCalls, 7)
        << "a couple of draws per mesh and blend state, plus the sky";
}

TEST_F(GlRenderTest, SubmittingGivesTheCopysBoundsInTheWorld) {
    // The cube is 1 m across: its sphere has a radius of half its diagonal, grown by the
    // largest scale; a turn does not change it. Unknown meshes give a negative radius.
    const float half = std::sqrt(3.0f) * 0.5f;
    const struct {
        const char* what;
        MeshId mesh;
        Mat4 model;
        Vec4 sphere;
    } cases[] = {
        {"at the origin", renderer_->Builtin(BuiltinMesh::Cube), Mat4(1), {0, 0, 0, half}},
        {"moved",
         renderer_->Builtin(BuiltinMesh::Cube),
         glm::translate(Mat4(1), Vec3{5, 1, -2}),
         {5, 1, -2, half}},
        {"stretched along one side",
         renderer_->Builtin(BuiltinMesh::Cube),
         glm::scale(glm::translate(Mat4(1), Vec3{0, 3, 0}), Vec3{1, 4, 1}),
         {0, 3, 0, half * 4}},
        {"turned and scaled",
         renderer_->Builtin(BuiltinMesh::Cube),
         glm::scale(glm::rotate(Mat4(1), 0.7f, Vec3{0, 1, 0}), Vec3{2}),
         {0, 0, 0, half * 2}},
        {"unknown mesh", 12345, Mat4(1), {0, 0, 0, -1}},
    };
    for (const auto& c : cases) {
        // Submit returns the centre in x, y, z and the radius in w; the unknown mesh is told apart
        // by its radius of -1.
        const Vec4 sphere = renderer_->Submit(c.mesh, c.model, Glow({1, 0, 0, 1}));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(sphere[i], c.sphere[i], 1e-4f) << c.what << " " << i;
    }
}

TEST_F(GlRenderTest, RoundShapesGetCoarserAsTheyGetSmallerOnScreen) {
    // A 1 m sphere straight ahead: fewer triangles the farther it is, never none while in view.
    const struct {
        float distance;  // metres
        int maxTriangles, minTriangles;
    } cases[] = {{3, 1000, 400}, {8, 400, 150}, {20, 100, 50}, {60, 40, 8}};
    // Larger than any real count, so the first distance passes the "fewer than before" check.
    // After that each step must be strictly coarser, even where the allowed ranges of two
    // distances touch, as at 400.
    int previous = 1 << 30;
    for (const auto& c : cases) {
        renderer_->BeginFrame(device_->Width(), device_->Height());
        renderer_->Submit(renderer_->Builtin(BuiltinMesh::Sphere),
                          glm::translate(Mat4(1), Vec3{0, 0, c.distance}), Glow({1, 0, 0, 1}));
        CameraView camera;
        camera.clear = ClearMode::SolidColor;
        renderer_->Render(camera, Plain());
        const int triangles = renderer_->LastStats().triangles;
        EXPECT_LE(triangles, c.maxTriangles) << "at " << c.distance << " m";
        EXPECT_GE(triangles, c.minTriangles) << "at " << c.distance << " m";
        EXPECT_LT(triangles, previous);
        previous = triangles;
    }
}

// Pixels per metre are 180 / (2 * half height). At 6 the 0.4 m sphere spans 6 pixels and the 3 m
// cube 45, so both are drawn. At 45 the sphere shrinks to 0.8 pixels and drops out, while the cube
// still has 6. At 300 the cube is down to 0.9 pixels and goes too.
TEST_F(GlRenderTest, MapViewsLeaveOutWhatIsTooSmallToSeeOnThem) {
    // A map of a whole district shows a person-sized part as a speck; a close one shows it.
    const struct {
        float halfHeight;  // metres
        int instances;
    } cases[] = {{6, 2}, {45, 1}, {300, 0}};
    for (const auto& c : cases) {
        renderer_->BeginFrame(device_->Width(), device_->Height());
        renderer_->Submit(renderer_->Builtin(BuiltinMesh::Sphere), glm::scale(Mat4(1), Vec3{0.4f}),
                          Glow({1, 0, 0, 1}));
        renderer_->Submit(renderer_->Builtin(BuiltinMesh::Cube),
                          glm::scale(glm::translate(Mat4(1), Vec3{2, 0, 0}), Vec3{3}),
                          Glow({0, 1, 0, 1}));
        CameraView map = TopDown();
        map.orthographicSize = c.halfHeight;
        renderer_->Render(map, Plain());
        EXPECT_EQ(renderer_->LastStats().instances, c.instances) << "half height " << c.halfHeight;
    }
}

TEST_F(GlRenderTest, CamerasDrawIntoTheirViewportOfARenderTarget) {
    RenderTarget target;
    ASSERT_TRUE(target.Create(64, 32));
    CameraView full;
    full.clear = ClearMode::SolidColor;
    full.background = {1, 0, 0, 1};
    CameraView rightHalf = full;
    rightHalf.background = {0, 0, 1, 1};
    rightHalf.viewport = {0.5f, 0, 0.5f, 1};
    rightHalf.depth = 1;
    renderer_->Render(full, Plain(), &target);
    // This second camera must clear just its own half. If its clear reached the whole target, the
    // red at x = 10 would be lost; the other way round, the full camera drawn last would wipe the
    // blue.
    renderer_->Render(rightHalf, Plain(), &target);
    const ImageRgba image = target.ReadPixels();
    ASSERT_EQ(image.width, 64);
    EXPECT_TRUE(IsRed(Pixel(image, 10, 16)));
    const std::uint8_t* right = Pixel(image, 54, 16);
    EXPECT_TRUE(right[2] > 180 && right[0] < 80) << int(right[0]) << "," << int(right[2]);
    EXPECT_TRUE(target.Texture().flipV);
    // A target without width is refused instead of being created empty.
    EXPECT_FALSE(RenderTarget().Create(0, 10));
}

// The beam is asked to run 30 m, from x = -15 to 15, but is capped at 10 m and so ends at x = -5.
// The probes at -12 and -8 lie on it, those at -2 and 10 beyond its end.
TEST_F(GlRenderTest, BeamStopsAtItsMaximumLength) {
    CameraView top;
    top.orthographic = true;
    top.orthographicSize = 10;  // 20 m tall, 35.5 m wide view
    top.position = {0, 50, 0};
    top.rotation = math::Euler(90, 0, 0);
    top.clear = ClearMode::SolidColor;
    top.background = Color::Black();
    renderer_->SubmitBeam({-15, 0, 0}, {15, 0, 0}, 0.5f, {1, 0, 0, 1}, 10);
    renderer_->Render(top, Plain());
    const ImageRgba image = device_->ReadPixels();
    // 320 pixels over a view about 35.6 m wide gives 9 pixels per metre, so world x = -12 falls on
    // column 160 - 108 = 52.
    const float metre = kW / (2 * 10 * static_cast<float>(kW) / kH);
    auto lit = [&](float worldX) {
        const int x = static_cast<int>(kW / 2 + worldX * metre);
        return Pixel(image, x, kH / 2)[0] > 60;
    };
    EXPECT_TRUE(lit(-12));
    EXPECT_TRUE(lit(-8));
    EXPECT_FALSE(lit(-2)) << "beam reaches only 10 m from its start";
    EXPECT_FALSE(lit(10));
}

// The cube's centre is 3 m up and the light moves 1 m toward +X for each metre it falls, so the
// shadow's centre lies at x = 3. The cube itself covers the ground from -0.75 to 0.75 as seen from
// above, clear of both probes, and x = -3 is the unshadowed counterpart.
TEST_F(GlRenderTest, SunShadowsFallWhereCastersAreAndOnlyFromCasters) {
    const CameraView top = TopDown();
    Environment env = Plain();
    env.sunDirection = {1, -1, 0};  // shadows fall toward +X, one metre per metre of height
    env.sunColour = Color::White();
    env.ambient = {0.2f, 0.2f, 0.2f, 1};
    env.shadows = true;
    env.shadowDistance = 40;
    const Vec3 shadowSpot = WorldToViewportPoint(top, static_cast<float>(kW) / kH, {3, 0, 0});
    const Vec3 litSpot = WorldToViewportPoint(top, static_cast<float>(kW) / kH, {-3, 0, 0});
    // Draws the scene afresh on each call and reads one pixel. Viewport y grows upward but image
    // rows run down, hence 1 - spot.y. Ground, cube and light are all neutral, so the red byte
    // alone serves as brightness.
    auto brightness = [&](bool casts, Vec3 spot) {
        renderer_->BeginFrame(kW, kH);
        renderer_->Submit(renderer_->Builtin(BuiltinMesh::Plane), Mat4(1),
                          {Color::White(), Color::Black(), 0, true});
        renderer_->Submit(renderer_->Builtin(BuiltinMesh::Cube),
                          glm::scale(glm::translate(Mat4(1), Vec3{0, 3, 0}), Vec3{1.5f}),
                          {Color::White(), Color::Black(), 0, casts});
        renderer_->Render(top, env);
        const ImageRgba image = device_->ReadPixels();
        return static_cast<int>(
            Pixel(image, static_cast<int>(spot.x * kW), static_cast<int>((1 - spot.y) * kH))[0]);
    };
    const int shaded = brightness(true, shadowSpot);
    EXPECT_LT(shaded + 60, brightness(true, litSpot)) << "ground under the caster's shadow";
    // The same spot without a casting cube proves that the darkness came from the shadow and not
    // from the ground's shading there.
    EXPECT_GT(brightness(false, shadowSpot), shaded + 60) << "a non-caster leaves no shadow";
}

TEST_F(GlRenderTest, BlendedMeshesShowOverTheSkyFarOnesFirst) {
    // Submitted near first: the renderer, not the caller, puts them far to near.
    const CameraView camera = LookAtCamera({0, 0, -6}, {0, 0, 0});
    const Mat4 near = glm::scale(glm::translate(Mat4(1), Vec3{0, 0, 0}), Vec3{2});
    const Mat4 far = glm::scale(glm::translate(Mat4(1), Vec3{0, 0, 4}), Vec3{3});
    renderer_->Submit(renderer_->Builtin(BuiltinMesh::Cube), near, Glow({0, 1, 0, 0.6f}));
    renderer_->Submit(renderer_->Builtin(BuiltinMesh::Cube), far, Glow({1, 0, 0, 0.6f}));
    // The check on blue below only means something with the sky behind the cubes, so the test
    // first makes sure that a new camera clears to the sky.
    ASSERT_EQ(CameraView{}.clear, ClearMode::Sky);
    renderer_->Render(camera, Plain());
    const ImageRgba image = device_->ReadPixels();
    // The centre pixel lies behind both cubes. With plain alpha blending at 0.6, the sky's blue of
    // 204 falls to about 82 after the red cube and 33 after the green one. Red ends near 69 and
    // green near 169, which fits the three limits; drawn in the opposite order, red would be on
    // top.
    const std::uint8_t* p = Pixel(image, kW / 2, kH / 2);
    EXPECT_LT(p[2], 80) << "the sky shows through: the blended cubes were not drawn";
    EXPECT_GT(p[1], p[0] + 60) << "the near green cube is on top";
    EXPECT_GT(p[0], 40) << "the far red cube shows through it";
}

TEST_F(GlRenderTest, GroundShadowDarkensTheGroundOnlyWithoutTheSunShadowMap) {
    const CameraView top = TopDown();
    Environment env = Plain();
    env.ambient = {0.8f, 0.8f, 0.8f, 1};
    // Returns the brightness under the patch and beside it. The second probe is 45 pixels to the
    // right, which is 3 m at 15 pixels per metre and outside the patch.
    auto centre = [&](bool sunShadows) {
        renderer_->BeginFrame(kW, kH);
        renderer_->Submit(renderer_->Builtin(BuiltinMesh::Plane), glm::scale(Mat4(1), Vec3{3}),
                          {Color::White(), Color::Black(), 0, true});
        renderer_->SubmitGroundShadow({0, 0, 0}, {0, 0, 1}, {2, 3}, 0.6f);
        env.shadows = sunShadows;
        env.sunColour = sunShadows ? Color::White() : Color::Black();
        // The sun is switched on so that its shadow map is in use, but so faintly that ambient
        // light still sets the brightness and the two runs stay comparable.
        env.sunIntensity = sunShadows ? 0.01f : 0;
        env.sunDirection = {0, -1, 0};
        renderer_->Render(top, env);
        const ImageRgba image = device_->ReadPixels();
        return std::pair{static_cast<int>(Pixel(image, kW / 2, kH / 2)[0]),
                         static_cast<int>(Pixel(image, kW / 2 + kH / 4, kH / 2)[0])};
    };
    const auto [under, beside] = centre(false);
    EXPECT_LT(under + 60, beside) << "the patch under the body is darker";
    const auto [underSun, besideSun] = centre(true);
    EXPECT_NEAR(underSun, besideSun, 8) << "the sun's shadow map draws the real shadow instead";
}

TEST_F(GlRenderTest, MalformedMeshesAreRefusedWithAReason) {
    MeshData broken = MakeBuiltinMesh(BuiltinMesh::Cube);
    // One index beyond the cube's vertices is enough: the upload must be refused as a whole, since
    // drawing it would read outside the vertex data.
    broken.indices.back() = 999;
    EXPECT_EQ(renderer_->UploadMesh(broken), kNoMesh);
    EXPECT_NE(renderer_->Error().find("out of range"), std::string::npos) << renderer_->Error();
    // A valid triangle after the failure shows that a refused mesh does not stop later uploads.
    // The third array is optional and left empty here.
    const MeshId good = renderer_->UploadMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                              {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}}, {}, {0, 1, 2});
    EXPECT_NE(good, kNoMesh);
}

TEST_F(GlRenderTest, EventsReachTheCallerAfterTheDeviceHandledThem) {
    const Uint32 window = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    // Queues a window event through SDL as the system would, carrying the ID of the window whose
    // GL context is current.
    auto push = [&](Uint8 windowEvent) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window;
        e.window.event = windowEvent;
        SDL_PushEvent(&e);
    };
    push(SDL_WINDOWEVENT_FOCUS_LOST);
    int seen = 0;
    device_->PollEvents([&](const SDL_Event&) { ++seen; });
    // Losing focus pauses the device inside PollEvents. The count is checked as at least 1 because
    // SDL may have other events waiting in the same queue.
    EXPECT_TRUE(device_->Paused());
    EXPECT_GE(seen, 1);
    push(SDL_WINDOWEVENT_FOCUS_GAINED);
    // Polling without a callback must still update the device's own state.
    device_->PollEvents();
    EXPECT_FALSE(device_->Paused());
    EXPECT_FALSE(device_->QuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    bool handed = false;
    // The "or" keeps the flag set when further events follow the quit event in the same poll.
    device_->PollEvents([&](const SDL_Event& e) { handed = handed || e.type == SDL_QUIT; });
    EXPECT_TRUE(device_->QuitRequested());
    EXPECT_TRUE(handed);
}

// Adds a UI renderer on top of the shared context. The order matters: fonts are loaded before the
// GPU set-up, the window is cleared to black, and Begin opens an empty queue that a test fills and
// then draws with Flush. ui_ is an ordinary member, so each test starts with a fresh one.
class GlUiTest : public GlRenderTest {
  protected:
    void SetUp() override {
        GlRenderTest::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function alone. Without this check the
        // code below would go on and use a renderer that was never created.
        if (IsSkipped()) return;
        std::string error;
        if (!ui_.LoadFonts(kDefaultFont, kDefaultBoldFont, &error)) GTEST_SKIP() << error;
        ASSERT_TRUE(ui_.InitGpu(&error)) << error;
        ClearToBlack();
    }
    // A black window and an empty UI queue.
    void ClearToBlack() {
        renderer_->BeginFrame(kW, kH);
        CameraView black;
        black.clear = ClearMode::SolidColor;
        black.background = Color::Black();
        renderer_->Render(black, Plain());
        ui_.Begin(kW, kH);
    }
    UiRenderer ui_;
};

// The canvas is 960 by 540 units and the window 320 by 180 pixels, a scale of one third. The
// rectangle's right edge at 480 lands on column 160, and the probes sit two pixels to either side
// of it.
TEST_F(GlUiTest, ReferenceCoordinatesScaleToTheWindow) {
    ui_.Rect({0, 0, 480, 540}, {1, 0, 0, 1});  // left half of the canvas
    ui_.Flush();
    const ImageRgba image = device_->ReadPixels();
    EXPECT_TRUE(IsRed(Pixel(image, kW / 4, kH / 2)));
    EXPECT_TRUE(IsRed(Pixel(image, kW / 2 - 2, kH - 1)));
    EXPECT_FALSE(IsRed(Pixel(image, kW / 2 + 2, kH / 2)));
}

TEST_F(GlUiTest, TextCoversItsMeasuredWidth) {
    const char* text = "HEALTH 100";
    const float size = 60;
    const float width = ui_.MeasureText(text, size);
    ASSERT_GT(width, 100);
    ui_.Text(Vec2{480, 200}, text, size, Color::White(), TextAlign::Top);  // centred on x = 480
    ui_.Flush();
    const ImageRgba image = device_->ReadPixels();
    // Starting values outside the picture: the first bright pixel replaces both, and maxX stays at
    // -1 if no text was drawn.
    int minX = kW, maxX = -1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (Pixel(image, x, y)[0] > 100) minX = std::min(minX, x), maxX = std::max(maxX, x);
    ASSERT_GE(maxX, 0) << "text drew nothing";
    const float scale = kW / kCanvasWidth;
    // Pixels are converted back to canvas units, where one pixel is 3 units. The 10% margin leaves
    // room for that coarseness and for the blank space at the sides of the outer glyphs.
    EXPECT_NEAR((maxX - minX + 1) / scale, width, width * 0.1f);
    EXPECT_NEAR((minX + maxX) * 0.5f / scale, 480, 12);
}

TEST_F(GlUiTest, FillAmountCutsImages) {
    // Canvas 540 x 540 square in the middle: pixels 70..250 of the 320-wide window.
    ui_.Image({210, 0, 540, 540}, {1, 0, 0, 1}, 0.25f, FillMethod::Radial);
    // Columns 0 to 66 of the window, clear of the radial image. Half filled from the bottom, it
    // covers rows 90 to 179, so row 170 is red and row 10 is not.
    ui_.Image({0, 0, 200, 540}, {1, 0, 0, 1}, 0.5f, FillMethod::Vertical);
    ui_.Flush();
    const ImageRgba image = device_->ReadPixels();
    const int cx = kW / 2, cy = kH / 2;
    EXPECT_TRUE(IsRed(Pixel(image, cx + 30, cy - 30))) << "12 to 3 o'clock is filled";
    EXPECT_FALSE(IsRed(Pixel(image, cx - 30, cy - 30)));
    EXPECT_FALSE(IsRed(Pixel(image, cx + 30, cy + 30)));
    EXPECT_TRUE(IsRed(Pixel(image, 30, kH - 10))) << "vertical fill keeps the bottom";
    EXPECT_FALSE(IsRed(Pixel(image, 30, 10)));
}

TEST_F(GlUiTest, CanvasTextEffectsDrawAroundTheGlyphs) {
    // Counts the effect alone: the text is white and fails IsRed, so the red pixels come from the
    // shadow or outline. Clearing first keeps one call's picture out of the next.
    auto count = [&](const TextEffect& effect) {
        ClearToBlack();
        ui_.Text(Vec2{480, 200}, "COINS 370", 60, Color::White(), TextAlign::Top, true, effect);
        ui_.Flush();
        const ImageRgba image = device_->ReadPixels();
        int effectPixels = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) effectPixels += IsRed(Pixel(image, x, y));
        return effectPixels;
    };
    EXPECT_EQ(count({}), 0);
    const int shadow = count({TextEffect::Kind::Shadow, {1, 0, 0, 1}, 9});
    const int outline = count({TextEffect::Kind::Outline, {1, 0, 0, 1}, 9});
    EXPECT_GT(shadow, 100);
    EXPECT_GT(outline, shadow) << "an outline surrounds every side";
}

TEST_F(GlUiTest, CharactersBeyondLatin1DrawTheirOwnGlyphs) {
    // Same place, size and colour on each call, so two whole frames are equal exactly when the
    // glyphs drawn are the same. That makes the question mark's frame a reference for the
    // fallback.
    auto draw = [&](const char* text) {
        ClearToBlack();
        ui_.Text(Vec2{480, 200}, text, 80, Color::White(), TextAlign::Top);
        ui_.Flush();
        return device_->ReadPixels().pixels;
    };
    const auto question = draw("?");
    EXPECT_NE(draw("\xD0\x96"), question) << "Cyrillic capital zhe";
    EXPECT_NE(draw("\xE2\x82\xAC"), question) << "euro sign";
    EXPECT_EQ(draw("\xE4\xB8\xAD"), question) << "a character the font lacks";
}

}  // namespace
}  // namespace hc
