// Drawing between two game ticks: poses blend smoothly, and what the blend must not smear
// (teleports, things that did not move, the end points) comes out exact.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/RenderSystem.h"
#include "engine/render/TickPose.h"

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

}  // namespace
}  // namespace hc
