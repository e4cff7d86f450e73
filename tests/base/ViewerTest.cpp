/*
 * Checks which points a viewer may see, near and far, and how a viewer is taken from the world's
 * main camera object.
 */
#include "engine/world/Viewer.h"

#include <gtest/gtest.h>

#include "engine/world/World.h"

using namespace hc;

namespace {

TEST(ViewerTest, SeesAheadWithinItsConeAndAllAroundUpClose) {
    Viewer v;
    v.present = true;
    v.position = Vec3{0, 2, 0};
    v.forward = Vec3{0, 0, 1};
    // Measured from straight ahead, {60, 0, 100} lies about 31 degrees off and {100, 0, 50} about
    // 63, so the cone's edge falls between them.
    struct Case {
        const char* what;
        Vec3 at;
        bool seen;
    } cases[] = {
        {"far ahead", {0, 0, 200}, true},
        {"far ahead to one side, inside the cone", {60, 0, 100}, true},
        {"far ahead to one side, just outside the cone", {100, 0, 50}, false},
        {"far abeam", {100, 0, 0}, false},
        {"far behind", {0, 0, -60}, false},
        {"close behind", {0, 0, -8}, true},
        {"close abeam", {-7, 0, -5}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(v.MaySee(c.at), c.seen) << c.what;
    // With no camera present nothing is ruled out.
    Viewer none;
    EXPECT_TRUE(none.MaySee(Vec3{0, 0, -500}));
}

TEST(ViewerTest, IsTheActiveObjectTaggedAsTheMainCamera) {
    World world;
    EXPECT_FALSE(Viewer::Of(world).present);
    SceneObject* eye = world.CreateObject("Eye");
    eye->SetTag("MainCamera");
    eye->transform().SetPosition(Vec3{3, 4, 5});
    // A quarter turn about the vertical axis takes forward from +z to +x.
    eye->transform().SetRotation(math::Euler(0, 90, 0));
    const Viewer v = Viewer::Of(world);
    ASSERT_TRUE(v.present);
    EXPECT_LT(glm::length(v.position - Vec3{3, 4, 5}), 1e-5f);
    EXPECT_LT(glm::length(v.forward - Vec3{1, 0, 0}), 1e-5f);
    // The tag stays on, so only being inactive disqualifies the object.
    eye->SetActive(false);
    EXPECT_FALSE(Viewer::Of(world).present);
}

}  // namespace
