/*
 * Checks the rotation, angle, damping and vector helpers against known results. Angles are in
 * degrees, in a left-handed frame with Y up and Z forward. Vectors are compared per component
 * within a tolerance, while rotations are mostly judged by the direction they produce or by the
 * angle between them, since different numbers can describe one rotation.
 */
#include "engine/math/Math.h"

#include <gtest/gtest.h>

using namespace hc;
using namespace hc::math;

static void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerFollowsTheLeftHandedConvention) {
    struct Case {
        Vec3 euler, in, out;
    } cases[] = {
        {{0, 90, 0}, kForward, kRight},      // positive yaw turns +Z toward +X
        {{90, 0, 0}, kForward, {0, -1, 0}},  // positive pitch looks down
        {{0, 0, 90}, kRight, kUp},           // roll
        {{30, 90, 0}, kForward, {std::cos(30 * kDeg2Rad), -0.5f, 0}},  // pitch before yaw
    };
    // In the last case pitch tips +Z to (0, -0.5, 0.866) and yaw then swings the Z part onto +X.
    // Yaw first would give +X, which a pitch about X leaves unchanged.
    for (const auto& c : cases) ExpectVec(Euler(c.euler) * c.in, c.out);
}

TEST(Math, EulerIsYawThenPitchThenRollWhicheverAnglesAreZero) {
    // The eight rows cover each combination of zero and nonzero angles, so a shortcut for zeros
    // must agree with the full product.
    const Vec3 cases[] = {{0, 0, 0},    {25, 0, 0},  {0, -40, 0},  {0, 0, 70},
                          {25, -40, 0}, {25, 0, 70}, {0, -40, 70}, {25, -40, 70}};
    for (const Vec3& e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << " " << e.y << " " << e.z);
        const Quat want = glm::angleAxis(e.y * kDeg2Rad, Vec3{0, 1, 0}) *
                          glm::angleAxis(e.x * kDeg2Rad, Vec3{1, 0, 0}) *
                          glm::angleAxis(e.z * kDeg2Rad, Vec3{0, 0, 1});
        const Quat got = Euler(e);
        // Comparing components also fixes the sign, although q and -q rotate alike.
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], want[i]);
    }
}

TEST(Math, EulerAnglesRoundTripAndStayIn0To360) {
    Vec3 cases[] = {{10, 20, 30}, {-10, -20, -30}, {80, 190, 5}, {0, 359, 0}, {0, 0, 0}};
    for (auto e : cases) {
        Vec3 back = EulerAngles(Euler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // The angles may come back as another triple, such as 350 for -10, so only the rotations
        // are compared.
        EXPECT_LT(Angle(Euler(back), Euler(e)), 0.01f);
    }
}

TEST(Math, LookRotationAndYaw) {
    Vec3 d = Normalize(Vec3{1, 0, 1});
    ExpectVec(FacingRotation(d) * kForward, d);
    EXPECT_NEAR(Yaw(d), 45.0f, 1e-4f);
    EXPECT_NEAR(EulerAngles(FacingRotation(d)).y, 45.0f, 1e-3f);
    // degenerate inputs stay finite
    ExpectVec(FacingRotation(Vec3{0}) * kForward, kForward);
    ExpectVec(FacingRotation(kUp) * kForward, kUp);
}

TEST(Math, AnglesWrapAndMoveTheShortWay) {
    EXPECT_NEAR(AngleDiff(350, 10), 20, 1e-4);
    EXPECT_NEAR(AngleDiff(10, 350), -20, 1e-4);
    EXPECT_NEAR(Repeat(-1, 360), 359, 1e-4);
    EXPECT_NEAR(StepAngle(350, 10, 5), 355, 1e-4);
    // Half of the 20 degree difference is added to 350, and the result is not wrapped to 0.
    EXPECT_NEAR(LerpAngle(350, 10, 0.5f), 360, 1e-4);
}

TEST(Math, SmoothDampConvergesWithoutOvershoot) {
    float v = 0, x = 0;
    float prev = 0;
    // 200 steps of 0.02 cover 4 seconds, many times the 0.3 smoothing time; v carries the speed
    // between calls.
    for (int i = 0; i < 200; ++i) {
        x = Damp(x, 10, v, 0.3f, 0.02f);
        EXPECT_LE(x, 10.0f);
        EXPECT_GE(x, prev);
        prev = x;
    }
    EXPECT_NEAR(x, 10, 1e-2);
    Vec3 vv{0}, p{0};
    for (int i = 0; i < 200; ++i) p = Damp(p, Vec3{0, 0, 5}, vv, 0.2f, 0.02f);
    ExpectVec(p, {0, 0, 5}, 1e-2f);
    // zero dt leaves the value as it is
    float v2 = 0;
    EXPECT_EQ(Damp(3.0f, 10.0f, v2, 0.3f, 0.0f), 3.0f);
}

TEST(Math, RotateTowardsStopsAtTarget) {
    Quat a = Euler(0, 0, 0), b = Euler(0, 90, 0);
    EXPECT_NEAR(Angle(RotateTowards(a, b, 30), a), 30, 1e-2);
    // A step of 300 exceeds the 90 degrees left, so it must land on b.
    EXPECT_NEAR(Angle(RotateTowards(a, b, 300), b), 0, 1e-2);
}

TEST(Math, VectorHelpersHandleZero) {
    ExpectVec(Normalize(Vec3{0}), Vec3{0});
    EXPECT_EQ(Angle(Vec3{0}, kForward), 0.0f);
    ExpectVec(ClampLength({3, 4, 0}, 1), {0.6f, 0.8f, 0});
    ExpectVec(ProjectOnPlane({1, 2, 3}, kUp), {1, 0, 3});
    EXPECT_NEAR(SignedAngle(kForward, kRight, kUp), 90, 1e-3);
    EXPECT_NEAR(SignedAngle(kForward, -kRight, kUp), -90, 1e-3);
}
