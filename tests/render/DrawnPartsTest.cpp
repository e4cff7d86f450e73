// Parts are drawn where their transforms are now: the renderer keeps each part's matrix while
// nothing along its chain of parents changes, and a change anywhere in the chain must show in the
// next picture.
#include <gtest/gtest.h>
#include <functional>

#include "engine/render/MeshRenderer.h"
#include "tests/support/DrawnWorld.h"

namespace hc {
namespace {

struct Chain {
    SceneObject* root;
    SceneObject* middle;
    SceneObject* part;
    SceneObject* elsewhere;  // a parent far out of view
};

TEST(DrawnPartsTest, AChangeAnywhereAlongThePartsChainShowsInTheNextPicture) {
    const struct {
        const char* what;
        std::function<void(Chain&)> change;
    } cases[] = {
        {"root moved",
         [](Chain& c) {
             c.root->transform().SetPosition({100, 0, 0});
         }},
        {"middle turned",
         [](Chain& c) {
             c.middle->transform().SetLocalEuler({0, 90, 0});
         }},
        {"middle shrunk to nothing",
         [](Chain& c) { c.middle->transform().SetLocalScale(Vec3{1e-4f}); }},
        {"part moved",
         [](Chain& c) {
             c.part->transform().SetLocalPosition({0, -50, 0});
         }},
        {"part put under another parent",
         [](Chain& c) { c.part->transform().SetParent(&c.elsewhere->transform(), false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::DrawnWorld drawn;
        if (!drawn.Open("drawn parts", 160, 90))
            GTEST_SKIP() << "no GL context: " << drawn.device.Error();
        std::string error;
        ASSERT_TRUE(drawn.StartRendering(&error)) << error;
        World& world = drawn.world;
        drawn.AddEye();
        Chain chain{world.CreateObject("Root"), nullptr, nullptr, world.CreateObject("Elsewhere")};
        chain.middle = world.CreateObject("Middle", &chain.root->transform());
        chain.part = world.CreateObject("Part", &chain.middle->transform());
        chain.part->transform().SetLocalPosition({0, 0, 20});  // straight ahead of the eye
        chain.elsewhere->transform().SetPosition({0, 0, -500});
        chain.part->Add<MeshRenderer>();
        world.Frame(0.05f);  // new components go live in their first frame
        RenderSystem& render = *drawn.render;
        auto shown = [&] { return render.renderer().FrameStats().instances; };
        render.Draw(world, 1);
        ASSERT_EQ(shown(), 1) << "the part in front of the eye";
        render.Draw(world, 1);
        ASSERT_EQ(shown(), 1) << "drawn again unmoved";

        c.change(chain);
        render.Draw(world, 1);
        EXPECT_EQ(shown(), 0) << "still drawn where it was";
    }
}

TEST(DrawnPartsTest, AnotherMeshNameIsDrawnAtOnce) {
    test::DrawnWorld drawn;
    if (!drawn.Open("drawn parts", 160, 90))
        GTEST_SKIP() << "no GL context: " << drawn.device.Error();
    std::string error;
    ASSERT_TRUE(drawn.StartRendering(&error)) << error;
    World& world = drawn.world;
    drawn.AddEye();
    auto* part = world.CreateObject("Part")->Add<MeshRenderer>();
    world.Frame(0.05f);
    RenderSystem& render = *drawn.render;
    render.Draw(world, 1);
    const int cube = render.renderer().FrameStats().triangles;
    part->mesh = "sphere";
    render.Draw(world, 1);
    EXPECT_GT(render.renderer().FrameStats().triangles, cube);
    part->mesh = "cube";
    render.Draw(world, 1);
    EXPECT_EQ(render.renderer().FrameStats().triangles, cube);
}

}  // namespace
}  // namespace hc
