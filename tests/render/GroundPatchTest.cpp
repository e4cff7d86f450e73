// The soft patch under people and vehicles lies on the ground below them: found by a ray that
// skips the object's own colliders, and gone when nothing is below within reach.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/DrawnWorld.h"

namespace hc {
namespace {

TEST(GroundPatchTest, ThePatchFindsTheGroundBelowInViewAndSkipsTheObjectsOwnBody) {
    test::DrawnWorld drawn;
    if (!drawn.Open("ground patch", 160, 90))
        GTEST_SKIP() << "no GL context: " << drawn.device.Error();
    std::string error;
    ASSERT_TRUE(drawn.StartRendering(&error)) << error;
    World& world = drawn.world;
    drawn.AddEye();  // at z -6, looking along +z
    SceneObject* floor = world.CreateObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->Add<BoxCollider>()->SetSize({30, 1, 30});
    SceneObject* step = world.CreateObject("Step");
    step->transform().SetPosition({2, 0.4f, 4});
    step->Add<BoxCollider>()->SetSize({1, 0.8f, 1});

    const struct {
        const char* what;
        Vec3 at;
        bool ownBody;
        bool over;
        float ground;
    } cases[] = {
        {"standing on the floor", {0, 0, 0}, false, true, 0.0f},
        {"in its own body", {-1, 0, 1}, true, true, 0.0f},
        {"on the step", {2, 0.8f, 4}, false, true, 0.8f},
        {"high above the floor", {-2, 8, 6}, false, false, 0.0f},
        {"off the floor's edge", {16, 0, 14}, false, false, 0.0f},
    };
    std::vector<BlobShadow*> patches;
    for (const auto& c : cases) {
        SceneObject* g = world.CreateObject(c.what);
        g->transform().SetPosition(c.at);
        if (c.ownBody) {
            auto* body = g->Add<BoxCollider>();
            body->SetSize({0.6f, 1.8f, 0.6f});
            body->SetCenter({0, 0.9f, 0});
        }
        patches.push_back(g->Add<BlobShadow>());
    }
    for (int i = 0; i < 3; ++i) world.Frame(0.05f);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(patches[i]->overGround, cases[i].over);
        if (cases[i].over) {
            EXPECT_NEAR(patches[i]->groundHeight, cases[i].ground, 0.01f);
        }
    }

    // Something that comes into view from behind the eye has its patch on the ground at once.
    SceneObject* late = world.CreateObject("Behind");
    late->transform().SetPosition({0, 0, -12});
    auto* patch = late->Add<BlobShadow>();
    world.Frame(0.05f);
    late->transform().SetPosition({1, 0.8f, 2});
    world.Frame(0.05f);
    EXPECT_TRUE(patch->overGround);
    EXPECT_NEAR(patch->groundHeight, 0.0f, 0.01f);
}

}  // namespace
}  // namespace hc
