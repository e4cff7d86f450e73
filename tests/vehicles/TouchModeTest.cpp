// Touch mode: the HUD's on-foot stick walks the hero and its touch field turns the orbit camera.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "missions/GameplayUIHandler.h"
#include "player/FixedTouchField.h"
#include "tests/vehicles/CharacterWorld.h"

namespace hc::test {
namespace {

class TouchModeTest : public CharacterWorld {
  protected:
    // A HUD with the stick at the bottom left and the touch field over the right half.
    GameplayUIHandler* Hud() {
        UiSystem::Of(world);
        input().SetWindowSize(960, 540);  // window pixels = canvas pixels
        SceneObject* canvas = world.CreateObject("HUD");
        canvas->Add<Canvas>();
        auto element = [&](const char* name, CanvasRect r) {
            SceneObject* g = world.CreateObject(name, &canvas->transform());
            auto* rt = g->Add<UiRect>();
            rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0, 0);
            rt->anchoredPosition = Vec2(r.x, r.y);
            rt->sizeDelta = Vec2(r.w, r.h);
            g->Add<Image>();
            return g;
        };
        auto* hud = canvas->Add<GameplayUIHandler>();
        hud->playerJoystick = element("Stick", {0, 340, 200, 200})->Add<Joystick>();
        hud->playerTouchField = element("Field", {480, 0, 480, 540})->Add<FixedTouchField>();
        return hud;
    }
    void Mouse(Vec2 p, bool down) {
        input().SetMousePosition(p, false);
        input().SetKey("mouse 0", down);
        Frames(1);
    }
};

TEST_F(TouchModeTest, TheHudStickWalksTheHeroRelativeToTheCamera) {
    Ground();
    Hub(ControlMode::touch);
    MainCamera({0, 2, -3}, {10, 0, 0}, false);  // looking along +Z
    SceneObject* hero = Hero();
    Hud();
    Frames(2);
    Mouse({100, 440}, true);  // the stick's centre
    Mouse({160, 440}, true);  // 60 px right: Horizontal 0.6
    Frames(30);
    EXPECT_GT(hero->transform().position().x, 2.0f);
    EXPECT_LT(std::abs(hero->transform().position().z), 1.0f);
    Mouse({160, 440}, false);
    const float stopped = hero->transform().position().x;
    Frames(20);
    EXPECT_LT(hero->transform().position().x - stopped, 1.0f);  // only the slow-down remains
}

TEST_F(TouchModeTest, DraggingTheTouchFieldTurnsTheOrbitCamera) {
    Ground();
    Hub(ControlMode::touch);
    SceneObject* hero = Hero();
    SceneObject* cam = MainCamera({0, 2, -3}, {10, 0, 0}, true);
    cam->Get<PlayerCamera>()->target = &hero->transform();
    Hud();
    Frames(5);
    const float before = cam->Get<PlayerCamera>()->x;
    Mouse({700, 270}, true);
    for (int i = 1; i <= 5; ++i) Mouse({700.0f + 30 * i, 270}, true);
    Mouse({850, 270}, false);
    EXPECT_GT(cam->Get<PlayerCamera>()->x, before + 10);
}

// A keyboard player can also use the on-screen stick with the mouse: both kinds of player play
// the same build.
TEST_F(TouchModeTest, InKeyboardModeTheMouseDrivesTheOnScreenStick) {
    Ground();
    Hub(ControlMode::simple);
    MainCamera({0, 2, -3}, {10, 0, 0}, false);
    SceneObject* hero = Hero();
    Hud();
    Frames(2);
    Mouse({100, 440}, true);
    Mouse({100, 380}, true);  // 60 px up: forward
    Frames(30);
    EXPECT_GT(hero->transform().position().z, 2.0f);
    Mouse({100, 380}, false);
}

// The mode follows the device used last; the look area that only fingers use is shown only in
// touch mode, so that in keyboard mode the mouse's left button over the view is the game's.
TEST_F(TouchModeTest, TheControlModeFollowsTheDeviceUsedLast) {
    GameControl* hub = Hub(ControlMode::simple);
    hub->followLastDevice = true;
    GameplayUIHandler* hud = Hud();
    SceneObject* field = &hud->playerTouchField->sceneObject();
    hub->touchOnly = {field};
    Frames(1);
    EXPECT_FALSE(field->switchedOn());
    struct Step {
        const char* name;
        void (*act)(Input&);
        ControlMode mode;
    };
    const Step steps[] = {
        {"finger",
         [](Input& in) {
             in.PointerDown(0, {300, 300});
         },
         ControlMode::touch},
        {"finger lifted",
         [](Input& in) {
             in.PointerUp(0, {300, 300});
         },
         ControlMode::touch},
        {"key", [](Input& in) { in.SetKey("w", true); }, ControlMode::simple},
        {"finger again",
         [](Input& in) {
             in.PointerDown(1, {300, 300});
         },
         ControlMode::touch},
        {"pad", [](Input& in) { in.SetKey("gamepad a", true); }, ControlMode::simple},
    };
    for (const Step& st : steps) {
        st.act(input());
        Frames(1);
        EXPECT_EQ(hub->controlMode, st.mode) << st.name;
        EXPECT_EQ(field->switchedOn(), st.mode == ControlMode::touch) << st.name;
    }
}

// Keyboard mode: the pad's right stick turns the view; the mouse only while the right button is
// held, so moving it to an on-screen button does not swing the view.
TEST_F(TouchModeTest, KeyboardModeLooksWithTheRightStickAndTheHeldRightButton) {
    Ground();
    Hub(ControlMode::simple);
    SceneObject* hero = Hero();
    SceneObject* cam = MainCamera({0, 2, -3}, {10, 0, 0}, true);
    auto* orbit = cam->Get<PlayerCamera>();
    orbit->target = &hero->transform();
    Frames(5);
    struct Case {
        const char* name;
        void (*act)(Input&);
        bool turns;
    };
    const Case cases[] = {
        {"mouse moved",
         [](Input& in) {
             in.AddMouseDelta({40, 0});
         },
         false},
        {"mouse moved with the right button",
         [](Input& in) {
             in.SetKey("mouse 1", true);
             in.AddMouseDelta({40, 0});
         },
         true},
        {"right stick", [](Input& in) { in.SetAxis("Camera X", 1); }, true},
    };
    for (const Case& c : cases) {
        const float before = orbit->x;
        c.act(input());
        Frames(1);
        EXPECT_EQ(orbit->x > before + 1, c.turns) << c.name;
        input().SetKey("mouse 1", false);
        input().SetAxis("Camera X", 0);
        Frames(1);
    }
}

}  // namespace
}  // namespace hc::test
