// Drawing between two game ticks: poses blend smoothly, and what the blend must not smear
// (teleports, things that did not move, the end points) comes out exact.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TickPose.h"
#include "engine/world/World.h"
#include "tests/support/DrawnWorld.h"

namespace hc {
namespace {

Mat4 Pose(Vec3 at, float yaw, float scale = 1) {
    return glm::scale(glm::translate(Mat4(1), at) * glm::mat4_cast(math::Euler(0, yaw, 0)),
                      Vec3{scale});
}

TEST(BlendPosesTest, HalfwayIsHalfTheMoveTheTurnAndTheGrowth) {
    const Mat4 a = Pose({0, 0, 0}, 0, 1), b = Pose({2, 0, 1}, 90, 2);
    const Mat4 half = BlendPoses(a, b, 0.5f);
    EXPECT_NEAR(half[3].x, 1, 1e-4f);
    EXPECT_NEAR(half[3].z, 0.5f, 1e-4f);
    const Vec3 forward = math::Normalize(Vec3(half[2]));
    EXPECT_NEAR(math::Yaw(forward), 45, 0.1f);
    EXPECT_NEAR(glm::length(Vec3(half[0])), 1.5f, 1e-4f) << "no shrink from blending matrices";
    EXPECT_EQ(BlendPoses(a, b, 1), b);
    EXPECT_EQ(BlendPoses(a, a, 0.3f), a);
    const Mat4 start = BlendPoses(a, b, 0);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(start[c][r], a[c][r], 1e-5f);
}

TEST(BlendPosesTest, TeleportsAreNotSmearedAcrossTheGap) {
    const Mat4 a = Pose({0, 0, 0}, 0), b = Pose({30, 0, 0}, 0);
    EXPECT_EQ(BlendPoses(a, b, 0.5f), b);
}

TEST(TickPoseTest, APoseSeenForTheFirstTimeStartsUnmoved) {
    TickPose pose;
    pose.Record(Pose({1, 0, 0}, 0), 7);
    EXPECT_EQ(pose.previous, pose.current);
    pose.Record(Pose({2, 0, 0}, 0), 8);
    EXPECT_EQ(pose.previous[3].x, 1);
    pose.Record(Pose({5, 0, 0}, 0), 12);  // not drawn for a while: no blend from long ago
    EXPECT_EQ(pose.previous, pose.current);
}

// Between two ticks the window shows the body between its two places; without interpolation
// each tick draws the tick's own state.
TEST(InterpolatedDrawingTest, AMovingBodyIsDrawnBetweenItsLastTwoTicks) {
    constexpr int kW = 320, kH = 180;
    test::DrawnWorld drawn;
    if (!drawn.Open("interpolation", kW, kH))
        GTEST_SKIP() << "no GL context: " << drawn.device.Error();
    std::string error;
    ASSERT_TRUE(drawn.StartRendering(&error)) << error;
    RenderDevice& device = drawn.device;
    World& world = drawn.world;
    RenderSystem& render = *drawn.render;
    drawn.AddEye()->clearSky = false;
    SceneObject* box = world.CreateObject("Box");
    auto* mesh = box->Add<MeshRenderer>();
    mesh->material.color = mesh->material.emissive = Color(1, 0, 0, 1);
    // Where the red pixels are, as a fraction of the window's width.
    auto redCentre = [&] {
        const ImageRgba image = device.ReadPixels();
        long sum = 0, count = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * kW + x) * 4];
                if (p[0] > 180 && p[1] < 80 && p[2] < 80) sum += x, ++count;
            }
        return count ? static_cast<float>(sum) / static_cast<float>(count) / kW : -1.0f;
    };
    render.SetInterpolation(true);
    box->transform().SetPosition({-1.5f, 0, 0});  // 3 m a tick: a run, not a teleport
    world.Frame(0.05f);                           // new components go live in their first frame
    world.Frame(0.05f);
    box->transform().SetPosition({1.5f, 0, 0});
    world.Frame(0.05f);
    render.Draw(world, 0.5f);
    EXPECT_NEAR(redCentre(), 0.5f, 0.03f) << "halfway between the ticks";
    render.Draw(world, 1);
    const float last = redCentre();
    EXPECT_GT(last, 0.6f) << "the last tick's place";
    render.Draw(world, 0);
    EXPECT_LT(redCentre(), 0.4f) << "the tick before";

    render.SetInterpolation(false);
    world.Frame(0.05f);  // draws the tick's own state at once
    EXPECT_NEAR(redCentre(), last, 0.01f);
}

}  // namespace
}  // namespace hc
