// The rope: its spring, how it travels out and shakes during a flight, and that it goes away.
#include <cmath>

#include "tests/player/HeroWorld.h"

namespace hc::test {
namespace {

TEST(SpringTest, StepUsesTheNewVelocityAndResetKeepsTheSettings) {
    Spring s;
    s.SetStrength(10);
    s.SetDamper(2);
    s.SetVelocity(5);
    // v = 5 + (10 * (0 - 0) - 5 * 2) * 0.1 = 4; value = 0 + 4 * 0.1.
    s.Update(0.1f);
    EXPECT_NEAR(s.Value(), 0.4f, 1e-6f);
    // v = 4 + (10 * (0 - 0.4) - 4 * 2) * 0.1 = 2.8; value = 0.4 + 0.28.
    s.Update(0.1f);
    EXPECT_NEAR(s.Value(), 0.68f, 1e-6f);

    s.Reset();
    EXPECT_EQ(s.Value(), 0);
    // Strength and damper survive a reset; from rest the spring now heads for its target.
    s.SetTarget(1);
    s.Update(0.1f);  // v = 10 * 1 * 0.1 = 1; value = 0.1
    EXPECT_NEAR(s.Value(), 0.1f, 1e-6f);
}

TEST(SpringTest, KickedSpringSwingsOnceAndSettlesAtItsTarget) {
    Spring s;
    s.SetStrength(800);
    s.SetDamper(14);
    s.SetVelocity(15);
    float peak = 0, trough = 0;
    for (int i = 0; i < 40; ++i) {
        s.Update(0.05f);
        peak = std::max(peak, s.Value());
        trough = std::min(trough, s.Value());
    }
    EXPECT_GT(peak, 0.1f);
    EXPECT_LT(trough, 0);
    EXPECT_LT(-trough, peak);
    EXPECT_NEAR(s.Value(), 0, 1e-3f);
}

class RopeTest : public HeroWorld {
  protected:
    // A slow flight at a far wall, so the rope has frames to fly out.
    void StartLongFlight() {
        Box("Wall", {0, 10, 40.5f}, {20, 20, 1}, 0);
        MakeHero();
        grapple->grappleMoveSpeed = 0.2f;
        Frames(2);
        Aim({0, 3, -4}, {0, 3, 40});
        PressGrapple();
        ASSERT_TRUE(grapple->isGrappling);
    }
    Vec3 Finger() const { return grapple->ropeStartPoint->position(); }
};

TEST_F(RopeTest, RopeStartsAtTheFingerAndTravelsOutShaking) {
    Box("Wall", {0, 10, 40.5f}, {20, 20, 1}, 0);
    MakeHero();
    grapple->grappleMoveSpeed = 0.2f;
    Frames(2);
    EXPECT_EQ(line->positionCount(), 0);
    ASSERT_NE(grapple->ropeStartPoint.get(), nullptr);
    EXPECT_EQ(grapple->ropeStartPoint->sceneObject().name, "RightIndexIntermediate");
    const Vec3 endBefore = rope->currentGrapplePosition;
    EXPECT_NEAR(math::Distance(endBefore, Finger()), 0, 1e-4f);

    Aim({0, 3, -4}, {0, 3, 40});
    PressGrapple();
    ASSERT_TRUE(grapple->isGrappling);
    // Drawn in the very frame of the press: 10 segments, the end 0.6 (= 0.05 s * 12) of the way
    // out, and a spring kicked with the designer's velocity: 15 + (0 - 15 * 14) * 0.05 = 4.5,
    // so the amplitude is 4.5 * 0.05.
    ASSERT_EQ(line->positionCount(), 11);
    const Vec3 g = grapple->GetGrapplePoint();
    const Vec3 end = endBefore + (g - endBefore) * 0.6f;
    EXPECT_NEAR(math::Distance(rope->currentGrapplePosition, end), 0, 1e-3f);
    const Vec3 s = Finger();
    const Vec3 up = math::FacingRotation(math::Normalize(g - s)) * math::kUp;
    const float amplitude = 0.225f;
    for (int i = 0; i <= 10; ++i) {
        SCOPED_TRACE(i);
        const float t = i / 10.0f;
        const Vec3 straight = s + (end - s) * t;
        const Vec3 expected = straight + up * std::sin(t * 3 * math::kPi) * amplitude;
        EXPECT_NEAR(math::Distance(line->GetPosition(i), expected), 0, 1e-3f);
    }
    // The shake is visible mid-rope; both ends stay on the line (three whole half waves).
    EXPECT_GT(math::Distance(line->GetPosition(5), s + (end - s) * 0.5f), 0.2f);
    EXPECT_NEAR(math::Distance(line->GetPosition(0), s), 0, 1e-3f);
    EXPECT_NEAR(math::Distance(line->GetPosition(10), end), 0, 1e-3f);

    // The end reaches the grapple point within a few frames and the shake dies down.
    Frames(12);
    EXPECT_NEAR(math::Distance(line->GetPosition(10), g), 0, 1e-3f);
    EXPECT_NEAR(math::Distance(line->GetPosition(5), (Finger() + g) * 0.5f), 0, 0.01f);
}

TEST_F(RopeTest, RopeIsClearedWhenTheFlightEndsAndTheNextOneStartsAfresh) {
    StartLongFlight();
    Frames(3);
    ASSERT_EQ(line->positionCount(), 11);
    PressGrapple();  // let go
    EXPECT_FALSE(grapple->isGrappling);
    EXPECT_EQ(line->positionCount(), 0);
    EXPECT_NEAR(math::Distance(rope->currentGrapplePosition, Finger()), 0, 1e-4f);
    EXPECT_EQ(FieldOf(*rope, "spring")["value"].get<float>(), 0);

    Frames(10);
    Aim(HeroPos() + Vec3{0, 3, -4}, {HeroPos().x, 3, 40});
    PressGrapple();
    ASSERT_TRUE(grapple->isGrappling);
    ASSERT_EQ(line->positionCount(), 11);
    // The same kick as the first rope's first frame.
    EXPECT_NEAR(FieldOf(*rope, "spring")["value"].get<float>(), 0.225f, 1e-4f);
}

// Whatever segment count a designer enters, the rope is a finite line from finger to end.
TEST_F(RopeTest, SegmentCountGivesItsPointsAndNeverBreaksTheLine) {
    struct Case {
        int quality;
        int points;
    };
    const Case cases[] = {{10, 11}, {1, 2}, {0, 2}, {-3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        StartLongFlight();
        Frames(1);
        PressGrapple();  // let go, then set the designer value for the next rope
        rope->quality = c.quality;
        Aim(HeroPos() + Vec3{0, 3, -4}, {HeroPos().x, 3, 40});
        PressGrapple();
        ASSERT_TRUE(grapple->isGrappling);
        ASSERT_EQ(line->positionCount(), c.points);
        for (const Vec3& p : line->positions)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_NEAR(math::Distance(line->positions.front(), Finger()), 0, 1e-3f);
        EXPECT_NEAR(math::Distance(line->positions.back(), rope->currentGrapplePosition), 0, 1e-3f);
    }
}

}  // namespace
}  // namespace hc::test
