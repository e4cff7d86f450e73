// The grapple and the crawler driven the way the game drives them: controls go through the input
// router, the hero walks on the third-person controller, and one press is one frame.
#include <filesystem>

#include "engine/input/InputMap.h"
#include "engine/input/InputSystem.h"
#include "tests/player/HeroWorld.h"

namespace hc::test {
namespace {

class RoutedPowersTest : public HeroWorld {
  protected:
    Input& input = InputSystem::Of(world);

    void SetUp() override {
        HeroWorld::SetUp();
        const auto path = std::filesystem::path(HC_SOURCE_DIR) / "assets" / "input_map.json";
        std::string err;
        auto map = InputMap::Load(path.string(), &err);
        ASSERT_TRUE(map) << err;
        input.SetMap(std::move(*map));
    }
    void MakeRoutedHero(Vec3 pos) {
        MakeHero(pos, 0, /*router=*/true);
        crawl->wallDetectionRange = 1.5f;
    }
    void Tap(const char* button) {
        input.SetVirtualButton(button, true);
        Frames(1);
        input.SetVirtualButton(button, false);
    }
};

TEST_F(RoutedPowersTest, WalkUpTheWallJumpOffThenGrappleOntoAnImpactWall) {
    Box("Building", {0, 10, 5.5f}, {10, 20, 1}, kBuilding);
    Box("Impact wall", {-20.5f, 10, 0}, {1, 20, 20}, kImpact);
    MakeRoutedHero({0, 0.3f, 0});
    Aim({0, 2, -4}, {0, 2, 10});
    Frames(8);

    // Holding forward walks the hero into the building and on up its wall.
    input.SetAxis("Vertical", 1);
    for (int i = 0; i < 40 && !Crawling(); ++i) Frames(1);
    ASSERT_TRUE(Crawling());
    Frames(20);
    EXPECT_TRUE(Crawling());
    EXPECT_GT(HeroPos().y, 2);
    EXPECT_NEAR(HeroPos().z, 4.7f, 0.05f);

    // Jump: off the wall the next frame, even though forward is still held.
    Tap("Jump");
    EXPECT_FALSE(Crawling());
    const Vec3 offWall = HeroPos();
    Frames(1);
    EXPECT_NEAR(math::Distance(HeroPos(), offWall - Vec3{0, 0, 1}), 0, 1e-3f);
    input.SetAxis("Vertical", 0);
    Frames(40);
    EXPECT_FALSE(Crawling());
    EXPECT_NEAR(HeroPos().y, 0, 0.1f);

    // Fire1 at the Impact wall: one press, one flight, and a crawl on arrival.
    Aim(HeroPos() + Vec3{0, 2, 0}, {-20, 2, HeroPos().z});
    Tap("Fire1");
    EXPECT_TRUE(grapple->isGrappling);
    for (int i = 0; i < 30 && !Crawling(); ++i) Frames(1);
    EXPECT_TRUE(Crawling());
    EXPECT_FALSE(grapple->isGrappling);
    Frames(4);
    EXPECT_NEAR(HeroPos().x, -19.7f, 0.02f);
}

}  // namespace
}  // namespace hc::test
