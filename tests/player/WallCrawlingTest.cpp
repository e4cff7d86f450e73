// Wall crawling: starting on a wall, moving over it, hanging, and the two ways off it.
#include "tests/player/HeroWorld.h"

namespace hc::test {
namespace {

class WallCrawlTest : public HeroWorld {
  protected:
    static constexpr float kFaceZ = 3;  // the crawlable wall's front face
    static constexpr float kRoof = 3;   // height of the low building's roof

    // A tall wall in front of the hero's start, and a low building for the roof tests.
    void TallWall(float x = 0) { Box("Wall", {x, 10, kFaceZ + 0.5f}, {10, 20, 1}, kBuilding); }
    void LowBuilding() { Box("Building", {0, kRoof / 2, kFaceZ + 2}, {10, kRoof, 4}, kBuilding); }

    // A hero standing 1 unit in front of the wall, settled on the ground. It is dropped from a
    // little height: the body's 0.1-unit ground ray just misses a capsule placed exactly on the
    // surface.
    void HeroAtWall(Vec3 pos = {0, 0, 2}) {
        MakeHero(pos + Vec3{0, 0.3f, 0});
        crawl->wallDetectionRange = 1.5f;
        Frames(8);
    }
    // Walks into the wall and lets the snap onto it finish with the stick released.
    void AttachToWall() {
        CrawlFrames(1, {0, 0, 1});
        ASSERT_TRUE(Crawling());
        CrawlFrames(6, Vec3{0});
        ASSERT_NEAR(HeroPos().z, kFaceZ - 0.3f, 1e-3f);
    }
    // The crawl has let go of everything it took over.
    void ExpectBackUnderControl() {
        EXPECT_FALSE(Crawling());
        EXPECT_FALSE(anim->GetBool("isCrawling"));
        EXPECT_TRUE(rb->useGravity());
        EXPECT_FALSE(rb->isKinematic());
        EXPECT_TRUE(userControl->enabled());
        EXPECT_TRUE(character->enabled());
        EXPECT_EQ(capsule->center(), (Vec3{0, 0.9f, 0}));
        EXPECT_EQ(playerCam->targetOffset, kCamOffset);
        const Vec3 e = hero->transform().euler();
        EXPECT_NEAR(math::AngleDiff(0, e.x), 0, 1e-3f);
        EXPECT_NEAR(math::AngleDiff(0, e.z), 0, 1e-3f);
    }
};

TEST_F(WallCrawlTest, StickInputStartsACrawlOnlyOnTheGroundInFrontOfAWall) {
    enum class State { Ground, Air, Gliding, Grappling };
    struct Case {
        const char* name;
        float heroZ;  // wall ray starts 0.2 behind this
        State state;
        Vec3 stick;
        bool crawls;
    };
    const Case cases[] = {
        {"stick forward, wall in range", 2, State::Ground, {0, 0, 1}, true},
        {"stick sideways, wall in range", 2, State::Ground, {-1, 0, 0}, true},
        {"no stick", 2, State::Ground, {0, 0, 0}, false},
        {"wall out of range", 0.5f, State::Ground, {0, 0, 1}, false},
        {"in the air", 2, State::Air, {0, 0, 1}, false},
        {"gliding", 2, State::Gliding, {0, 0, 1}, false},
        {"grappling", 2, State::Grappling, {0, 0, 1}, false},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float x = 40.0f * row++;  // on tile centres, away from ground seams
        TallWall(x);
        HeroAtWall({x, c.state == State::Air ? 6.0f : 0.0f, c.heroZ});
        if (c.state == State::Gliding) anim->SetBool("isGliding", true);
        if (c.state == State::Grappling) {
            // Stands for a flight in progress; the grapple would rewrite the bool each frame.
            grapple->SetEnabled(false);
            anim->SetBool("grapple", true);
        }
        const Vec3 before = HeroPos();
        CrawlFrames(1, c.stick);
        EXPECT_EQ(Crawling(), c.crawls);
        EXPECT_EQ(anim->GetBool("isCrawling"), c.crawls);
        if (c.crawls) {
            // On the wall: gravity and the walking controls are off, the camera closes in, and
            // the hero is on its way to the snap point 0.3 in front of the wall, a unit up.
            EXPECT_FALSE(rb->useGravity());
            EXPECT_FALSE(userControl->enabled());
            EXPECT_FALSE(character->enabled());
            EXPECT_EQ(playerCam->targetOffset, kCrawlCamOffset);
            EXPECT_EQ(capsule->center(), Vec3{0});
            EXPECT_TRUE(anim->GetBool("OnGround"));
            EXPECT_NEAR(HeroPos().z, before.z + 0.7f * (kFaceZ - 0.3f - before.z), 1e-3f);
            EXPECT_NEAR(HeroPos().y, before.y + 0.7f, 1e-3f);
        }
    }
}

// The hero crawls along its own up axis, which the stick turns about the wall's normal.
TEST_F(WallCrawlTest, StickMovesTheHeroOverTheWallAtCrawlSpeed) {
    struct Case {
        const char* name;
        Vec3 stick;
        Vec3 direction;  // world direction on a wall facing -Z
        float roll;      // hero's roll while crawling, degrees
    };
    const Case cases[] = {
        {"up", {0, 0, 1}, {0, 1, 0}, 0},
        {"right", {1, 0, 0}, {1, 0, 0}, -90},
        {"left", {-1, 0, 0}, {-1, 0, 0}, 90},
        {"up and right", {1, 0, 1}, glm::normalize(Vec3{1, 1, 0}), -45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TallWall();
        HeroAtWall();
        AttachToWall();
        const Vec3 start = HeroPos();
        CrawlFrames(10, c.stick);
        const Vec3 moved = HeroPos() - start;
        // 10 frames of 0.05 s at 2 units per second.
        EXPECT_NEAR(glm::dot(moved, c.direction), 1.0f, 0.02f);
        EXPECT_NEAR(math::Magnitude(moved - c.direction * glm::dot(moved, c.direction)), 0, 0.02f);
        EXPECT_NEAR(math::AngleDiff(c.roll, hero->transform().euler().z), 0, 0.5f);
        EXPECT_NEAR(math::Distance(hero->transform().forward(), math::kForward), 0, 1e-3f);
        EXPECT_TRUE(Crawling());
        EXPECT_FALSE(rb->isKinematic());
        EXPECT_FLOAT_EQ(anim->GetFloat("Forward"), 1);
        EXPECT_TRUE(anim->GetBool("OnGround"));
    }
}

TEST_F(WallCrawlTest, WithoutStickTheHeroHangsStill) {
    TallWall();
    HeroAtWall();
    CrawlFrames(1, {0, 0, 1});
    CrawlFrames(3, {0, 0, 1});  // up the wall a little, then let go
    CrawlFrames(3, Vec3{0});
    const Vec3 hanging = HeroPos();
    CrawlFrames(20, Vec3{0});
    EXPECT_TRUE(Crawling());
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FALSE(rb->useGravity());
    EXPECT_NEAR(math::Distance(HeroPos(), hanging), 0, 1e-4f);
    EXPECT_FLOAT_EQ(anim->GetFloat("Forward"), 0);
    EXPECT_TRUE(anim->GetBool("OnGround"));
}

// A jump drops the hero a unit back off the wall on the next frame, also with the stick still
// pushed toward the wall (which must not stick it straight back on).
TEST_F(WallCrawlTest, JumpDropsTheHeroOneUnitBackOffTheWall) {
    const Vec3 sticks[] = {Vec3{0}, Vec3{0, 0, 1}};
    for (const Vec3& stick : sticks) {
        SCOPED_TRACE(stick.z);
        TallWall();
        HeroAtWall();
        AttachToWall();
        CrawlFrames(10, {0, 0, 1});
        CrawlFrames(1, stick, /*jump=*/true);
        const Vec3 onWall = HeroPos();
        EXPECT_FALSE(Crawling());
        CrawlFrames(1, stick);
        EXPECT_NEAR(math::Distance(HeroPos(), onWall - Vec3{0, 0, 1}), 0, 1e-3f);
        ExpectBackUnderControl();
        // Under normal gravity it falls from there.
        CrawlFrames(8, stick);
        EXPECT_LT(HeroPos().y, onWall.y - 0.5f);
        EXPECT_FALSE(Crawling());
    }
}

TEST_F(WallCrawlTest, CrawlingOverTheTopEdgeEndsOnTheRoof) {
    LowBuilding();
    HeroAtWall();
    AttachToWall();
    for (int i = 0; i < 40 && Crawling(); ++i) CrawlFrames(1, {0, 0, 1});
    ASSERT_FALSE(Crawling());
    // The frame the wall ran out the hero was still moved by the crawl; the next one puts it
    // half a unit up and a unit forward of there.
    const Vec3 lastOnWall = HeroPos();
    EXPECT_GT(lastOnWall.y, kRoof);
    CrawlFrames(1, {0, 0, 1});
    EXPECT_NEAR(math::Distance(HeroPos(), lastOnWall + Vec3{0, 0.5f, 1}), 0, 1e-3f);
    ExpectBackUnderControl();
    CrawlFrames(20, {0, 0, 1});
    EXPECT_NEAR(HeroPos().y, kRoof, 0.05f);
    EXPECT_GT(HeroPos().z, kFaceZ);
    EXPECT_FALSE(Crawling());
}

// Grappling away from a wall ends the crawl once, where the hero hangs; the flight then carries
// the hero in a straight line without the crawl pulling it back each frame.
TEST_F(WallCrawlTest, GrappleFromTheWallEndsTheCrawlOnce) {
    TallWall();
    Box("Far wall", {-20.5f, 5, 0}, {1, 10, 10}, 0);
    HeroAtWall();
    AttachToWall();
    CrawlFrames(10, {0, 0, 1});
    const Vec3 onWall = HeroPos();
    Aim(onWall + Vec3{0, 1, 0}, {-20, onWall.y + 1, 0});
    PressGrapple();
    ASSERT_TRUE(grapple->isGrappling);
    EXPECT_FALSE(Crawling());
    EXPECT_FALSE(FieldOf(*crawl, "wasCrawling").get<bool>());
    EXPECT_NEAR(math::Distance(HeroPos(), onWall), 0, 1e-3f);

    const Vec3 point = grapple->GetGrapplePoint();
    const Vec3 line = math::Normalize(point - onWall);
    for (int i = 0; i < 30 && grapple->isGrappling; ++i) {
        CrawlFrames(1, {0, 0, 1});
        const Vec3 off = HeroPos() - onWall;
        EXPECT_NEAR(math::Magnitude(off - line * glm::dot(off, line)), 0, 0.02f);
        EXPECT_FALSE(Crawling());
    }
    EXPECT_FALSE(grapple->isGrappling);
    CrawlFrames(1, Vec3{0});
    ExpectBackUnderControl();
    EXPECT_LT(math::Distance(HeroPos(), point), GrappleSystem::kArrivalDistance + 0.1f);
}

// Looking along the wall, the wall hides the hero: the follow camera turns to face the wall for the
// crawl and gives the player's view back when the crawl ends.
TEST_F(WallCrawlTest, TheCameraFacesTheWallForTheCrawlAndTurnsBackAfter) {
    TallWall();
    HeroAtWall();
    playerCam->x = 90 + 360;  // looking along the wall (+X), after a full turn of the view
    AttachToWall();
    EXPECT_NEAR(playerCam->x, 360, 1e-3f);  // the wall's face looks down -Z: the camera faces +Z
    CrawlFrames(3, {0, 0, 1}, /*jump=*/true);
    ASSERT_FALSE(Crawling());
    EXPECT_NEAR(playerCam->x, 450, 1e-3f);
}

}  // namespace
}  // namespace hc::test
