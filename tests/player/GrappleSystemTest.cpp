// The grapple flight: aiming, pulling, the three ways a flight ends and what each hands on.
#include <cmath>

#include "engine/reflect/TypeBuilder.h"
#include "tests/player/HeroWorld.h"

namespace hc::test {
namespace {

class GrappleTest : public HeroWorld {
  protected:
    // An "Impact"-style wall whose front face is the plane z = faceZ.
    SceneObject* WallAt(float faceZ, int layer, const std::string& name = "Wall") {
        return Box(name, {0, 5, faceZ + 0.5f}, {20, 10, 1}, layer);
    }
    // Everything a flight switches off is back to normal.
    void ExpectWoundUp() {
        EXPECT_FALSE(grapple->isGrappling);
        EXPECT_FALSE(FieldOf(*grapple, "wasGrappling").get<bool>());
        EXPECT_FALSE(rb->isKinematic());
        EXPECT_EQ(capsule->direction(), CapsuleAxis::Y);
        EXPECT_TRUE(userControl->enabled());
        EXPECT_EQ(playerCam->targetOffset, kCamOffset);
        EXPECT_NEAR(hero->transform().euler().x, 0, 1e-3f);
    }
};

TEST_F(GrappleTest, FlightHoldsTheHeroOnTheLineWithEverythingSwitchedForIt) {
    WallAt(30, 0);
    MakeHero();
    Frames(2);
    // The camera sits behind the hero and looks through its body: the rope must reach the wall.
    Aim({0, 1, -4}, {0, 1, 30});
    PressGrapple();
    ASSERT_TRUE(grapple->isGrappling);
    EXPECT_NEAR(grapple->GetGrapplePoint().z, 30, 1e-3f);
    EXPECT_TRUE(anim->GetBool("grapple"));

    const Vec3 before = HeroPos();
    Frames(1);
    const Vec3 dir = math::Normalize(grapple->GetGrapplePoint() - before);
    const Vec3 moved = HeroPos() - before;
    // Straight along the line, a whole number of 1.5-unit steps per frame.
    EXPECT_NEAR(glm::length(glm::cross(moved, dir)), 0, 1e-3f);
    const float steps = math::Magnitude(moved) / 1.5f;
    EXPECT_NEAR(steps, std::round(steps), 1e-3f);
    EXPECT_GE(steps, 2);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_EQ(capsule->direction(), CapsuleAxis::Z);
    EXPECT_FALSE(userControl->enabled());
    EXPECT_EQ(playerCam->targetOffset, kGrappleCamOffset);
    EXPECT_FALSE(anim->GetBool("OnGround"));
}

TEST_F(GrappleTest, RayThatFindsNothingLeavesTheHeroIdle) {
    struct Case {
        const char* name;
        float range;
        uint32_t mask;
    };
    const Case cases[] = {
        {"wall beyond range", 20, (1u << 0)},
        {"wall not on a detectable layer", 100, (1u << kImpact)},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float x = 40.0f * ++row;
        Box(c.name, {x, 5, 30.5f}, {8, 10, 1}, 0);
        MakeHero({x, 0, 0});
        grapple->grappleRange = c.range;
        grapple->detectableLayers = LayerMask(c.mask);
        Frames(2);
        const Vec3 start = HeroPos();
        Aim(start + Vec3{0, 1, -4}, start + Vec3{0, 1, 30});
        PressGrapple();
        Frames(2);
        EXPECT_FALSE(grapple->isGrappling);
        EXPECT_FALSE(anim->GetBool("grapple"));
        EXPECT_FALSE(rb->isKinematic());
        EXPECT_TRUE(userControl->enabled());
        EXPECT_NEAR(math::Distance(HeroPos(), start), 0, 0.05f);
    }
}

// Arrival is "closer than 5 after a pull step"; a pull step never passes the point.
TEST_F(GrappleTest, FlightsArriveWithinFiveUnits) {
    struct Case {
        const char* name;
        float distance;  // from the hero's feet to the grapple point
        float speed;
        float expectedEnd;  // distance left once the flight is over
    };
    const Case cases[] = {
        {"first step arrives, still moved once", 4.9f, 1.5f, 3.4f},
        {"long flight stops in the first step under 5", 20.0f, 1.5f, 20.0f - 11 * 1.5f},
        {"fast pull lands on the point, not past it", 6.0f, 12.0f, 0.0f},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float x = 40.0f * ++row;
        // The point is half a unit up, straight ahead at `distance` from the feet.
        const float faceZ = std::sqrt(c.distance * c.distance - 0.25f);
        Box(c.name, {x, 5, faceZ + 0.5f}, {4, 10, 1}, 0);
        MakeHero({x, 0, 0});
        grapple->grappleMoveSpeed = c.speed;
        Frames(2);
        Aim({x, 0.5f, -3}, {x, 0.5f, faceZ});
        PressGrapple();
        ASSERT_TRUE(grapple->isGrappling);
        const Vec3 point = grapple->GetGrapplePoint();
        for (int i = 0; i < 20 && grapple->isGrappling; ++i) Frames(1);
        EXPECT_FALSE(grapple->isGrappling);
        // Gravity and the push out of the wall act on the hero from the wind-up step on.
        EXPECT_NEAR(math::Distance(HeroPos(), point), c.expectedEnd, 0.15f);
        Frames(1);
        ExpectWoundUp();
    }
}

// How a flight at a wall ends decides whether the hero goes on crawling there.
TEST_F(GrappleTest, OnlyAnArrivalAtAnImpactWallStartsACrawl) {
    enum class End { Arrive, Jump, SecondPress };
    struct Case {
        const char* name;
        int wallLayer;
        End end;
        float wallDetectionRange;
        bool crawls;
    };
    const Case cases[] = {
        {"arrival at an Impact wall", kImpact, End::Arrive, 1, true},
        {"arrival at a wall on another crawlable layer", kBuilding, End::Arrive, 1, false},
        {"arrival farther than 100 wall ranges from the wall", kImpact, End::Arrive, 0.02f, false},
        {"jump during the flight", kImpact, End::Jump, 1, false},
        {"second grapple press during the flight", kImpact, End::SecondPress, 1, false},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float x = 40.0f * ++row;
        Box(c.name, {x, 5, 20.5f}, {8, 10, 1}, c.wallLayer);
        MakeHero({x, 0, 0});
        crawl->wallDetectionRange = c.wallDetectionRange;
        Frames(2);
        Aim({x, 2, -3}, {x, 2, 20});
        PressGrapple();
        ASSERT_TRUE(grapple->isGrappling);
        Frames(2);
        const Vec3 midFlight = HeroPos();
        if (c.end == End::Jump) PressJumpDuringFlight();
        if (c.end == End::SecondPress) PressGrapple();
        if (c.end != End::Arrive) {
            // The flight stops where the hero is (a jump still lets this step's pull happen).
            EXPECT_FALSE(grapple->isGrappling);
            EXPECT_LE(math::Distance(HeroPos(), midFlight), 3 * 1.5f + 1e-3f);
        }
        for (int i = 0; i < 20 && grapple->isGrappling; ++i) Frames(1);
        Frames(1);
        EXPECT_FALSE(grapple->isGrappling);
        EXPECT_FALSE(FieldOf(*grapple, "wasGrappling").get<bool>());
        EXPECT_EQ(capsule->direction(), CapsuleAxis::Y);
        EXPECT_EQ(Crawling(), c.crawls);
        if (!c.crawls) ExpectWoundUp();
        if (c.crawls) {
            Frames(4);
            // Snapped onto the wall, facing into it.
            EXPECT_NEAR(HeroPos().z, 19.7f, 0.02f);
            EXPECT_NEAR(math::Distance(hero->transform().forward(), math::kForward), 0, 1e-3f);
            EXPECT_TRUE(anim->GetBool("isCrawling"));
        } else if (c.end != End::Arrive) {
            // Under ordinary physics again: the hero drops to the ground short of the wall.
            Frames(30);
            EXPECT_NEAR(HeroPos().y, 0, 0.1f);
            EXPECT_LT(HeroPos().z, 19);
        }
    }
}

TEST_F(GrappleTest, CancleGrappleWindsUpAndKeepsOnlyTheHeading) {
    WallAt(30, 0);
    MakeHero({0, 0, 0}, 10);
    Frames(2);
    // Aim high to the right: the hero pitches and turns toward the point.
    Aim({0, 1, -4}, {8, 8, 30});
    PressGrapple();
    Frames(1);
    ASSERT_TRUE(grapple->isGrappling);
    const Vec3 angles = hero->transform().euler();
    ASSERT_GT(math::AngleDiff(0, angles.x) * math::AngleDiff(0, angles.x), 1);

    // Called by name, as a designer event would.
    const MethodInfo* op = grapple->type()->FindMethod("CancleGrapple");
    ASSERT_NE(op, nullptr);
    op->call(grapple, ArgValue{});
    const Vec3 after = hero->transform().euler();
    EXPECT_NEAR(after.x, 0, 1e-3f);
    EXPECT_NEAR(math::AngleDiff(after.z, 0), 0, 1e-3f);
    EXPECT_NEAR(math::AngleDiff(after.y, angles.y), 0, 1e-3f);
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_EQ(capsule->direction(), CapsuleAxis::Y);
    EXPECT_TRUE(userControl->enabled());
    EXPECT_EQ(playerCam->targetOffset, kCamOffset);
    EXPECT_FALSE(FieldOf(*grapple, "wasGrappling").get<bool>());
    // It winds up; it does not end the flight, so the next step takes the hero over again.
    EXPECT_TRUE(grapple->isGrappling);
    Frames(1);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FALSE(userControl->enabled());
}

}  // namespace
}  // namespace hc::test
