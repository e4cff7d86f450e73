// Scripted walks: the stick a walk asks for, the points it passes, and how it ends.
#include "engine/input/ScriptWalk.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hc {
namespace {

// The ground direction the hero's controls make of a stick: forward laid flat, and right.
Vec2 MoveOf(Vec2 stick, Vec3 forward, Vec3 right) {
    const Vec2 f = glm::normalize(Vec2{forward.x, forward.z});
    const Vec2 r = glm::normalize(Vec2{right.x, right.z});
    return stick.x * r + stick.y * f;
}

Vec3 Yawed(float degrees, Vec3 v) {
    const float a = degrees * math::kDeg2Rad;
    return {v.x * std::cos(a) + v.z * std::sin(a), v.y, -v.x * std::sin(a) + v.z * std::cos(a)};
}

TEST(ScriptWalk, TheStickTurnsTheWalkerStraightTowardThePointWhateverTheCamera) {
    const struct {
        const char* name;
        float yaw;    // camera heading, degrees
        float pitch;  // camera looking down (forward's y)
        Vec3 walker;
        Vec2 point;
    } cases[] = {
        {"camera north, point west", 0, 0, {0, 0, 0}, {-10, 0}},
        {"camera east, point north", 90, 0, {0, 0, 0}, {0, 10}},
        {"camera south-west, looking down, point north-east", 225, -0.7f, {5, 2, -3}, {9, 4}},
        {"camera straight down", 30, -1, {0, 0, 0}, {3, -4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 right = Yawed(c.yaw, math::kRight);
        Vec3 forward = Yawed(c.yaw, math::kForward);
        forward = c.pitch == -1 ? Vec3{0, -1, 0} : glm::normalize(forward + Vec3{0, c.pitch, 0});
        WalkSteering steering;
        steering.Start({{c.point}, 1, false});
        const Vec2 stick = steering.Steer(c.walker, forward, right);
        EXPECT_NEAR(glm::length(stick), 1, 1e-4f);  // full tilt
        const Vec2 want = glm::normalize(c.point - Vec2{c.walker.x, c.walker.z});
        const Vec2 move =
            MoveOf(stick, c.pitch == -1 ? Yawed(c.yaw, math::kForward) : forward, right);
        EXPECT_NEAR(move.x, want.x, 1e-4f);
        EXPECT_NEAR(move.y, want.y, 1e-4f);
    }
}

TEST(ScriptWalk, PointsPassInOrderAndTheWalkEndsOrLoops) {
    const Vec3 fwd = math::kForward, right = math::kRight;
    const std::vector<Vec2> square = {{10, 0}, {10, 10}, {0, 10}};
    // A walk that does not loop lets go at its last point.
    WalkSteering once;
    once.Start({square, 1, false});
    EXPECT_EQ(once.Steer({0, 0, 0}, fwd, right), Vec2(1, 0));
    EXPECT_EQ(once.Steer({10, 0, 0.5f}, fwd, right), Vec2(0, 1));  // first reached: north next
    EXPECT_EQ(once.nextPoint(), 1);
    // Knocked far off the way, it steers back to the point it still has to reach.
    const Vec2 back = once.Steer({30, 0, 5}, fwd, right);
    EXPECT_LT(back.x, -0.9f);
    EXPECT_EQ(once.nextPoint(), 1);
    once.Steer({10, 0, 10}, fwd, right);
    EXPECT_EQ(once.nextPoint(), 2);
    EXPECT_TRUE(once.active());
    EXPECT_EQ(once.Steer({0.5f, 0, 10}, fwd, right), Vec2(0, 0));
    EXPECT_FALSE(once.active());
    EXPECT_EQ(once.Steer({0, 0, 0}, fwd, right), Vec2(0, 0));  // over is over

    // A looping one comes back to the first point and counts the laps.
    WalkSteering round;
    round.Start({square, 1, true});
    for (int lap = 0; lap < 2; ++lap)
        for (const Vec2& p : square) round.Steer({p.x, 0, p.y}, fwd, right);
    EXPECT_TRUE(round.active());
    EXPECT_EQ(round.laps(), 2);
    EXPECT_EQ(round.nextPoint(), 0);

    // Points all within the radius of each other pass at most once a frame and never spin.
    WalkSteering tight;
    tight.Start({{{0, 0}, {0.1f, 0}}, 5, true});
    EXPECT_EQ(tight.Steer({0, 0, 0}, fwd, right), Vec2(0, 0));  // standing on the point: no tilt
    EXPECT_EQ(tight.laps(), 1);

    // An empty walk only ends the one under way.
    round.Start({});
    EXPECT_FALSE(round.active());
}

}  // namespace
}  // namespace hc
