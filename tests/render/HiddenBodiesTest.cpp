// A body (the parts under one top-level object) that no view can see is skipped whole. A body
// whose top object comes into view shows in that very picture; parts that stretch into view
// while the top object stays out show within a few pictures.
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "engine/render/MeshRenderer.h"
#include "tests/support/DrawnWorld.h"

namespace hc {
namespace {

struct Figure {
    SceneObject* root;
    SceneObject* limb;
    SceneObject* hand;  // the only part, at the end of the limb
};

Figure MakeFigure(World& world, const Vec3& at) {
    Figure f{world.CreateObject("Figure"), nullptr, nullptr};
    f.root->transform().SetPosition(at);
    f.limb = world.CreateObject("Limb", &f.root->transform());
    f.hand = world.CreateObject("Hand", &f.limb->transform());
    f.hand->Add<MeshRenderer>();
    return f;
}

// A small window with the eye of DrawnWorld::AddEye; null with `problem` set when the machine
// has no GL context (a renderer that does not start fails the test).
std::unique_ptr<test::DrawnWorld> EyeWorld(const char* title, std::string& problem) {
    auto drawn = std::make_unique<test::DrawnWorld>();
    if (!drawn->Open(title, 160, 90)) {
        problem = "no GL context: " + drawn->device.Error();
        return nullptr;
    }
    std::string error;
    if (!drawn->StartRendering(&error)) {
        ADD_FAILURE() << error;
        problem = error;
        return nullptr;
    }
    drawn->AddEye();
    return drawn;
}

// A hidden body is drawn regardless every fourth picture.
constexpr int kRecheckLateness = 3;

TEST(HiddenBodiesTest, ABodyComingIntoViewIsDrawnInTheFirstPictureItCanBeSeenIn) {
    // The eye at (0, 0, -6) looks along +z; the figure stands 60 m to its side, out of view.
    const struct {
        const char* what;
        std::function<void(Figure&)> change;
        int picturesLate;  // -1: stays out of view
    } cases[] = {
        {"root walks into view",
         [](Figure& f) {
             f.root->transform().SetPosition({-60, 0, 20});
         },
         0},
        {"root turns its long limb into view",
         [](Figure& f) {
             f.root->transform().SetLocalEuler({0, 180, 0});
         },
         0},
        {"limb reaches into view while the root stays out",
         [](Figure& f) {
             f.limb->transform().SetLocalPosition({-120, 0, 0});
         },
         kRecheckLateness},
        {"hand moves farther out",
         [](Figure& f) {
             f.hand->transform().SetLocalPosition({30, 0, 0});
         },
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        const auto drawn = EyeWorld("hidden bodies", problem);
        if (!drawn) GTEST_SKIP() << problem;
        World& world = drawn->world;
        Figure figure = MakeFigure(world, {60, 0, 20});
        // The hand at the end of a limb reaching away from the eye, farther out of view.
        figure.hand->transform().SetLocalPosition({60, 0, 0});
        world.Frame(0.05f);
        RenderSystem& render = *drawn->render;
        const RenderStats& stats = render.renderer().FrameStats();
        // Several pictures out of view: long enough to be skipped, and for any recheck to pass.
        for (int i = 0; i < 9; ++i) {
            render.Draw(world, 1);
            ASSERT_EQ(stats.instances, 0) << "picture " << i;
        }
        c.change(figure);
        int late = -1;
        for (int i = 0; i < 6 && late < 0; ++i) {
            render.Draw(world, 1);
            if (stats.instances == 1) late = i;
        }
        if (c.picturesLate == 0)
            EXPECT_EQ(late, 0);
        else if (c.picturesLate > 0)
            EXPECT_TRUE(late >= 0 && late <= c.picturesLate) << "late by " << late;
        else
            EXPECT_EQ(late, -1);
    }
}

TEST(HiddenBodiesTest, BetweenTicksABodyComingIntoViewIsDrawnWhereItIs) {
    std::string problem;
    const auto drawn = EyeWorld("hidden bodies between ticks", problem);
    if (!drawn) GTEST_SKIP() << problem;
    World& world = drawn->world;
    RenderSystem& render = *drawn->render;
    render.SetInterpolation(true);
    Figure figure = MakeFigure(world, {60, 0, 20});
    const RenderStats& stats = render.renderer().FrameStats();
    for (int i = 0; i < 9; ++i) {
        world.Frame(0.05f);
        render.Draw(world, 0.5f);
    }
    ASSERT_EQ(stats.instances, 0);
    // Steps into view at a tick; the pictures before the next tick are drawn between the two.
    figure.root->transform().SetPosition({0, 0, 20});
    world.Frame(0.05f);
    for (float blend : {0.0f, 0.5f, 1.0f}) {
        render.Draw(world, blend);
        EXPECT_EQ(stats.instances, 1) << "blend " << blend;
    }
}

TEST(HiddenBodiesTest, AMapCameraKeepsShowingBodiesTheWindowCannotSee) {
    std::string problem;
    const auto drawn = EyeWorld("hidden bodies map", problem);
    if (!drawn) GTEST_SKIP() << problem;
    World& world = drawn->world;
    // A map looking down on the figure, which is behind the eye.
    SceneObject* above = world.CreateObject("Map Eye");
    above->transform().SetPosition({0, 50, -40});
    above->transform().SetLocalEuler({90, 0, 0});
    Camera* map = above->Add<Camera>();
    map->orthographic = true;
    map->orthographicSize = 5;
    map->targetTexture = "map";
    Figure figure = MakeFigure(world, {0, 0, -40});
    figure.hand->transform().SetLocalScale(Vec3{2});
    world.Frame(0.05f);
    RenderSystem& render = *drawn->render;
    const RenderStats& stats = render.renderer().FrameStats();
    int drawnOnMap = 0;
    for (int i = 0; i < 12; ++i) {
        render.TextureFor("map");  // the UI shows the map every picture
        render.Draw(world, 1);
        drawnOnMap += stats.instances;
    }
    // The map draws every other picture after its first.
    EXPECT_GE(drawnOnMap, 5);
}

}  // namespace
}  // namespace hc
