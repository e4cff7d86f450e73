/*
 * Checks how a camera view maps world points to the viewport and viewport points back to rays, by
 * arithmetic alone, with no GL context. Three builders supply a perspective, an orthographic and a
 * top-down camera, and the tests project known points through them. Viewport coordinates put the
 * centre at 0.5, 0.5, with x growing to the right and y upward, while z is the depth in front of
 * the camera. The last tests cover unusable lens values and the order in which cameras are sorted.
 */
#include "engine/render/CameraView.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

struct ProjectionCase {
    const char* name;
    CameraView camera;
    Vec3 point;
    bool right;  // lands right of the centre
    bool above;  // lands above the centre
};

CameraView Behind() {
    return LookAtCamera({0, 10, -20}, {0, 0, 0});
}
CameraView Ortho() {
    CameraView c = Behind();
    c.orthographic = true;
    c.orthographicSize = 10;
    return c;
}
// Pitch 90 looks straight down, so yaw alone decides which world direction is up on the screen: +Z
// at yaw 0, -Z at yaw 180.
CameraView TopDown(float yaw) {
    CameraView c;
    c.orthographic = true;
    c.orthographicSize = 50;
    c.position = {0, 100, 0};
    c.rotation = math::Euler(90, yaw, 0);
    return c;
}

// The small offsets in some points, such as x = 0.1 in "up is up", keep the other axis off the
// centre line, where rounding would decide the side.
TEST(CameraViewTest, WorldPointsLandOnTheExpectedSideOfTheScreen) {
    const ProjectionCase cases[] = {
        {"+X right of a camera behind the origin", Behind(), {5, 0, 0}, true, false},
        {"-X left of a camera behind the origin", Behind(), {-5, 0, 0}, false, false},
        {"up is up", Behind(), {0.1f, 6, 0}, true, true},
        {"orthographic +X right", Ortho(), {5, 0, 0}, true, false},
        {"orthographic up is up", Ortho(), {-0.1f, 6, 0}, false, true},
        {"top-down map: +X right", TopDown(0), {10, 0, 1}, true, true},
        {"top-down map: +Z up", TopDown(0), {-1, 0, 10}, false, true},
        {"top-down map turned 180: +Z down", TopDown(180), {1, 0, 10}, false, false},
    };
    for (const ProjectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 p = WorldToViewportPoint(c.camera, 16.0f / 9.0f, c.point);
        EXPECT_EQ(p.x > 0.5f, c.right) << p.x;
        EXPECT_EQ(p.y > 0.5f, c.above) << p.y;
        EXPECT_GT(p.z, 0) << "in front of the camera";
    }
}

TEST(CameraViewTest, TargetProjectsToTheCentreAndBehindIsNegativeDepth) {
    const CameraView camera = Behind();
    const Vec3 centre = WorldToViewportPoint(camera, 1.5f, {0, 0, 0});
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    // The camera stands 10 up and 20 back from its target, so the depth is sqrt(10² + 20²), about
    // 22.4.
    EXPECT_NEAR(centre.z, std::sqrt(500.0f), 1e-3f);
    // Twice the camera's own position lies on the same line of sight, but behind the eye.
    EXPECT_LT(WorldToViewportPoint(camera, 1.5f, {0, 20, -40}).z, 0);
}

// With size 50 this point would land up and to the right; the negative size mirrors both axes,
// which looks the same as a half turn.
TEST(CameraViewTest, NegativeOrthographicSizeTurnsTheViewHalfRound) {
    CameraView camera = TopDown(0);
    camera.orthographicSize = -50;
    const Vec3 p = WorldToViewportPoint(camera, 1, {10, 0, 10});
    EXPECT_LT(p.x, 0.5f);
    EXPECT_LT(p.y, 0.5f);
}

TEST(CameraViewTest, RaysThroughViewportPointsHitWhatProjectsThere) {
    const CameraView cameras[] = {Behind(), Ortho(), TopDown(30)};
    const Vec2 points[] = {{0.5f, 0.5f}, {0.1f, 0.9f}, {0.8f, 0.25f}};
    for (const CameraView& camera : cameras) {
        for (Vec2 v : points) {
            // Round trip: a point 30 m along the ray must project back to the viewport point the
            // ray was made from.
            const Ray ray = ViewportPointToRay(camera, 16.0f / 9.0f, v);
            EXPECT_NEAR(glm::length(ray.direction), 1, 1e-4f);
            const Vec3 hit =
                WorldToViewportPoint(camera, 16.0f / 9.0f, ray.origin + ray.direction * 30.0f);
            EXPECT_NEAR(hit.x, v.x, 1e-3f);
            EXPECT_NEAR(hit.y, v.y, 1e-3f);
        }
        const Ray centre = ViewportPointToRay(camera, 1, {0.5f, 0.5f});
        EXPECT_NEAR(glm::dot(centre.direction, camera.Forward()), 1, 1e-4f);
    }
}

TEST(CameraViewTest, DegenerateLensValuesStillGiveFiniteMatrices) {
    CameraView camera = Behind();
    camera.fieldOfView = 0;
    camera.nearClip = 0;
    camera.farClip = -1;
    // Zero field of view, zero near plane, a far plane behind it and zero aspect would each invite
    // a division by zero or a meaningless range.
    const Mat4 m = camera.Projection(0);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(m[c][r]));
    camera.orthographic = true;
    camera.orthographicSize = 0;
    const Mat4 o = camera.Projection(1);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(o[c][r]));
}

TEST(CameraViewTest, SortByDepthKeepsOrderAmongEqualDepths) {
    CameraView cameras[4];
    const int depths[] = {2, -1, 2, 0};
    for (int i = 0; i < 4; ++i) {
        cameras[i].depth = depths[i];
        cameras[i].fieldOfView = static_cast<float>(i);  // tag
    }
    SortByDepth(cameras, 4);
    // Depths 2, -1, 2, 0 carry tags 0 to 3, so ascending order is 1, 3, then 0 before 2: the two
    // cameras at depth 2 must not swap.
    const float expected[] = {1, 3, 0, 2};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cameras[i].fieldOfView, expected[i]);
}

}  // namespace
}  // namespace hc
