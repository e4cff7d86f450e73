#include <cmath>
#include <string>
#include <vector>

#include "InputWorld.h"
#include "player/GlidingSystem.h"
#include "player/GrappleSystem.h"
#include "player/LaserAttack.h"
#include "player/MeleeCombatSystem.h"
#include "player/OtherInputs.h"
#include "player/VirtualInputButton.h"
#include "player/WallCrawlingSystem.h"
#include "weapons/WeaponManager.h"

namespace hc::test {
namespace {

// A hero with the router first and the powers after it, switched off so that only what the
// router writes into them is seen.
class RouterTest : public InputWorld {
  protected:
    void SetUp() override {
        InputWorld::SetUp();
        SceneObject* hero = world.CreateObject("Hero");
        router = hero->Add<OtherInputs>();
        grapple = hero->Add<GrappleSystem>();
        crawl = hero->Add<WallCrawlingSystem>();
        grapple->SetEnabled(false);
        crawl->SetEnabled(false);
    }
    std::vector<float> CrawlMove() const { return StateOf<std::vector<float>>(*crawl, "move"); }
    Vec2 StickPoint(Vec2 stick) const {
        // Canvas y grows downward, the stick reads up as positive.
        return kStickRect.center() + Vec2(stick.x, -stick.y) * (kStickRect.w * 0.5f);
    }

    OtherInputs* router = nullptr;
    GrappleSystem* grapple = nullptr;
    WallCrawlingSystem* crawl = nullptr;
};

void ExpectVec(const std::vector<float>& got, Vec3 want, const std::string& what) {
    ASSERT_EQ(got.size(), 3u) << what;
    EXPECT_NEAR(got[0], want.x, 1e-5f) << what;
    EXPECT_NEAR(got[1], want.y, 1e-5f) << what;
    EXPECT_NEAR(got[2], want.z, 1e-5f) << what;
}

TEST_F(RouterTest, MovementSumsKeyboardAndStickIntoGlideAndCrawl) {
    struct Case {
        const char* name;
        float keyH, keyV;
        bool stick;
        Vec2 stickAt;  // stick position the finger asks for
        Vec3 raw;      // wallCrawlMove
        bool glide;
        Vec3 crawlMove;  // what the crawler keeps: unit length or exactly zero
    };
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {"nothing", 0, 0, false, {0, 0}, {0, 0, 0}, false, {0, 0, 0}},
        {"keyboard and stick right", 1, 0, true, {1, 0}, {2, 0, 0}, true, {1, 0, 0}},
        {"stick up", 0, 0, true, {0, 1}, {0, 0, 1}, true, {0, 0, 1}},
        {"keyboard right, stick left", 1, 0, true, {-1, 0}, {0, 0, 0}, false, {0, 0, 0}},
        {"keyboard half back", 0, -0.5f, false, {0, 0}, {0, 0, -0.5f}, true, {0, 0, -1}},
        {"keyboard diagonal", 1, 1, false, {0, 0}, {1, 0, 1}, true, {d, 0, d}},
    };
    Frame();
    for (const Case& c : cases) {
        input.SetAxis("Horizontal", c.keyH);
        input.SetAxis("Vertical", c.keyV);
        if (c.stick) input.PointerDown(0, StickPoint(c.stickAt));
        Frame();
        EXPECT_EQ(router->glide, c.glide) << c.name;
        EXPECT_NEAR(router->wallCrawlMove.x, c.raw.x, 1e-5f) << c.name;
        EXPECT_FLOAT_EQ(router->wallCrawlMove.y, 0) << c.name;
        EXPECT_NEAR(router->wallCrawlMove.z, c.raw.z, 1e-5f) << c.name;
        ExpectVec(CrawlMove(), c.crawlMove, c.name);
        if (c.stick) FingerUp(0, StickPoint(c.stickAt));
    }
}

TEST_F(RouterTest, ButtonsReachTheirPowersForTheFrameTheyCount) {
    struct Case {
        const char* button;
        bool OtherInputs::*field;
        bool whileHeld;  // still true in the frames after the press
        bool grapple;    // routed into the grapple in the press frame
        bool cancel;     // routed as grapple and crawl cancel in the press frame
    };
    const Case cases[] = {
        {"Jump", &OtherInputs::cancleWithJumpButton, false, false, true},
        {"Fire1", &OtherInputs::grapple, false, true, false},
        {"Fire2", &OtherInputs::startLaser, true, false, false},
        {"Fire3", &OtherInputs::meleeAttack, true, false, false},
    };
    Frame();
    for (const Case& c : cases) {
        input.SetVirtualButton(c.button, true);
        Frame();
        EXPECT_TRUE(router->*c.field) << c.button << " pressed";
        EXPECT_EQ(StateOf<bool>(*grapple, "grapple"), c.grapple) << c.button;
        EXPECT_EQ(StateOf<bool>(*grapple, "cancleGrapple"), c.cancel) << c.button;
        EXPECT_EQ(StateOf<bool>(*crawl, "cancleCrawl"), c.cancel) << c.button;
        Frame();
        EXPECT_EQ(router->*c.field, c.whileHeld) << c.button << " held";
        EXPECT_FALSE(StateOf<bool>(*grapple, "grapple")) << c.button << " held";
        EXPECT_FALSE(StateOf<bool>(*crawl, "cancleCrawl")) << c.button << " held";
        input.SetVirtualButton(c.button, false);
        Frame();
        EXPECT_FALSE(router->*c.field) << c.button << " released";
    }
}

TEST_F(RouterTest, ScrollAxisIsTheWeaponSwitch) {
    Frame();
    for (float value : {0.5f, -1.0f, 0.0f}) {
        input.SetVirtualAxis("Mouse ScrollWheel", value);
        Frame();
        EXPECT_FLOAT_EQ(router->switchWeapon, value);
    }
}

// The fighting powers get their input from the router too: the glide request, the held laser
// and punch buttons and the weapon-switch axis.
TEST_F(RouterTest, FightingPowersReceiveTheirInput) {
    SceneObject* hero = world.CreateObject("Fighter");
    auto* fighter = hero->Add<OtherInputs>();
    Component* powers[] = {hero->Add<GlidingSystem>(), hero->Add<LaserAttack>(),
                           hero->Add<MeleeCombatSystem>(), hero->Add<WeaponManager>()};
    for (Component* p : powers) p->SetEnabled(false);
    Frame();
    input.SetAxis("Vertical", 1);
    input.SetVirtualButton("Fire2", true);
    input.SetVirtualButton("Fire3", true);
    input.SetVirtualAxis("Mouse ScrollWheel", -1);
    Frame();
    EXPECT_TRUE(fighter->glide);
    EXPECT_TRUE(StateOf<bool>(*powers[0], "isGliding"));
    EXPECT_TRUE(StateOf<bool>(*powers[1], "startLaser"));
    EXPECT_TRUE(StateOf<bool>(*powers[2], "attack"));
    EXPECT_FLOAT_EQ(StateOf<float>(*powers[3], "switchWeap"), -1);
    input.SetAxis("Vertical", 0);
    input.SetVirtualButton("Fire2", false);
    input.SetVirtualButton("Fire3", false);
    input.SetVirtualAxis("Mouse ScrollWheel", 0);
    Frame();
    EXPECT_FALSE(StateOf<bool>(*powers[0], "isGliding"));
    EXPECT_FALSE(StateOf<bool>(*powers[1], "startLaser"));
    EXPECT_FALSE(StateOf<bool>(*powers[2], "attack"));
    EXPECT_FLOAT_EQ(StateOf<float>(*powers[3], "switchWeap"), 0);
}

TEST_F(RouterTest, RoutesThePlatformAxesWithoutAHud) {
    world.DestroyNow(&hud->sceneObject());
    input.SetAxis("Horizontal", 0.25f);
    Frame();
    EXPECT_FLOAT_EQ(router->wallCrawlMove.x, 0.25f);
    ExpectVec(CrawlMove(), {1, 0, 0}, "crawl");
}

// A hero that lacks a power still routes the rest.
TEST_F(RouterTest, HeroWithoutPowersStillRoutes) {
    OtherInputs* lone = world.CreateObject("Bystander")->Add<OtherInputs>();
    input.SetVirtualButton("Fire2", true);
    Frame();
    EXPECT_TRUE(lone->startLaser);
}

// The HUD's jump button, through the UI and the virtual layer, cancels grapple and crawl in
// exactly one frame however long the finger stays down.
TEST_F(RouterTest, TappingTheHudJumpButtonCancelsOnce) {
    SceneObject* jump = MakeElement(canvas, "Jump", {800, 400, 100, 100});
    jump->Add<VirtualInputButton>()->buttonName = "Jump";
    hud->jumpButton = jump;
    Frame();
    int cancels = 0;
    FingerDown(1, {850, 450});
    for (int i = 0; i < 5; ++i) {
        cancels += StateOf<bool>(*crawl, "cancleCrawl");
        Frame();
    }
    FingerUp(1, {850, 450});
    for (int i = 0; i < 3; ++i) {
        cancels += StateOf<bool>(*crawl, "cancleCrawl");
        Frame();
    }
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(router->cancleWithJumpButton);
}

}  // namespace
}  // namespace hc::test
