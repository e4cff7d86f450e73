// Map cameras: drawn only while the UI shows their picture, every other frame, and the UI gets
// a picture the driver has finished, never one it may still be drawing; each picture is as big
// as the UI shows it.
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "tests/support/DrawnWorld.h"

namespace hc {
namespace {

// A 160 x 90 window with its camera, a map camera drawing into "map" above, and one box both
// see; false when there is no GL context.
bool OpenMapScene(test::DrawnWorld& drawn, std::string* error) {
    if (!drawn.Open("map pictures", 160, 90)) {
        *error = drawn.device.Error();
        return false;
    }
    if (!drawn.StartRendering(error)) {
        ADD_FAILURE() << *error;
        return false;
    }
    World& world = drawn.world;
    drawn.AddEye();
    SceneObject* mapEye = world.CreateObject("Map Eye");
    mapEye->transform().SetPosition({0, 20, 0});
    mapEye->transform().SetEuler({90, 0, 0});
    auto* map = mapEye->Add<Camera>();
    map->orthographic = true;
    map->orthographicSize = 4;
    map->targetTexture = "map";
    world.CreateObject("Box")->Add<MeshRenderer>();
    world.Frame(0.05f);  // new components go live in their first frame
    return true;
}

TEST(MapPicturesTest, AMapIsDrawnOnlyWhileShownAndShowsTheFinishedPicture) {
    test::DrawnWorld drawn;
    std::string error;
    if (!OpenMapScene(drawn, &error)) GTEST_SKIP() << "no GL context: " << error;
    World& world = drawn.world;
    RenderSystem& render = *drawn.render;

    // One box, seen by the main camera and (when drawn) by the map camera.
    auto mapDrawn = [&] { return render.renderer().FrameStats().instances == 2; };
    render.Draw(world, 1);
    EXPECT_FALSE(mapDrawn()) << "nobody asked for the map yet";
    EXPECT_EQ(render.TextureFor("map").id, 0u);

    render.Draw(world, 1);
    EXPECT_TRUE(mapDrawn()) << "asked for in the frame before";
    EXPECT_EQ(render.TextureFor("map").id, 0u) << "this frame's picture is not finished";
    render.Draw(world, 1);
    EXPECT_FALSE(mapDrawn()) << "a shown map is drawn every other frame";
    EXPECT_EQ(render.TextureFor("map").id, 0u) << "the driver may still be drawing it";
    render.Draw(world, 1);
    EXPECT_TRUE(mapDrawn());
    const TextureRef shown = render.TextureFor("map");
    EXPECT_NE(shown.id, 0u) << "the picture drawn two frames before";
    render.Draw(world, 1);
    EXPECT_FALSE(mapDrawn());
    EXPECT_EQ(render.TextureFor("map").id, shown.id) << "the newer picture is too new";
    render.Draw(world, 1);
    EXPECT_TRUE(mapDrawn());
    const TextureRef next = render.TextureFor("map");
    EXPECT_NE(next.id, 0u);
    EXPECT_NE(next.id, shown.id) << "the pictures take turns";

    for (int i = 0; i < 2; ++i) {
        render.Draw(world, 1);
        EXPECT_FALSE(mapDrawn()) << "hidden maps cost nothing";
    }
    EXPECT_EQ(render.TextureFor("nothing by this name").id, 0u);
}

TEST(MapPicturesTest, APictureIsTheSizeTheUiShowsItAt) {
    test::DrawnWorld drawn;
    std::string error;
    if (!OpenMapScene(drawn, &error)) GTEST_SKIP() << "no GL context: " << error;
    World& world = drawn.world;
    RenderSystem& render = *drawn.render;

    // Canvas units: the 160 x 90 window is a sixth of the 960 x 540 canvas.
    Vec2 canvasSize{240, 120};
    TextureRef shown;
    render.SetUiHook([&](World&, UiRenderer& ui) {
        shown = render.TextureFor("map");
        ui.Image({10, 10, canvasSize.x, canvasSize.y}, Color::White(), 1, FillMethod::Horizontal,
                 shown);
    });
    struct Case {
        Vec2 canvas;
        int side;  // window pixels: the longer side, square
    };
    for (const Case& c : {Case{{240, 120}, 40}, Case{{300, 480}, 80}, Case{{60, 60}, 16}}) {
        canvasSize = c.canvas;
        for (int i = 0; i < 12; ++i) render.Draw(world, 1);
        ASSERT_NE(shown.id, 0u);
        EXPECT_EQ(shown.width, c.side) << c.canvas.x << " x " << c.canvas.y;
        EXPECT_EQ(shown.height, c.side);
    }
}

}  // namespace
}  // namespace hc
