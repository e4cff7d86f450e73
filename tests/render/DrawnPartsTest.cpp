// Parts are drawn where and as their components say now: the renderer keeps each part's matrix
// and mesh while nothing along its chain of parents changes, and a change anywhere in the chain
// (or of the mesh) must show in the next picture.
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
    // Each change moves the part out of view, except the last, which draws another shape there.
    const struct {
        const char* what;
        std::function<void(Chain&)> change;
        bool stillInView;
    } cases[] = {
        {"root moved",
         [](Chain& c) {
             c.root->transform().SetPosition({100, 0, 0});
         },
         false},
        {"middle turned",
         [](Chain& c) {
             c.middle->transform().SetLocalEuler({0, 90, 0});
         },
         false},
        {"middle shrunk to nothing",
         [](Chain& c) { c.middle->transform().SetLocalScale(Vec3{1e-4f}); }, false},
        {"part moved",
         [](Chain& c) {
             c.part->transform().SetLocalPosition({0, -50, 0});
         },
         false},
        {"part put under another parent",
         [](Chain& c) { c.part->transform().SetParent(&c.elsewhere->transform(), false); }, false},
        {"another mesh", [](Chain& c) { c.part->Get<MeshRenderer>()->mesh = "sphere"; }, true},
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
        const RenderStats& stats = render.renderer().FrameStats();
        render.Draw(world, 1);
        ASSERT_EQ(stats.instances, 1) << "the part in front of the eye";
        render.Draw(world, 1);
        ASSERT_EQ(stats.instances, 1) << "drawn again unmoved";
        const int triangles = stats.triangles;

        c.change(chain);
        render.Draw(world, 1);
        if (c.stillInView) {
            EXPECT_EQ(stats.instances, 1);
            EXPECT_NE(stats.triangles, triangles) << "still drawn as the old shape";
        } else {
            EXPECT_EQ(stats.instances, 0) << "still drawn where it was";
        }
    }
}

}  // namespace
}  // namespace hc
