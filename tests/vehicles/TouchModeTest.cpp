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

}  // namespace
}  // namespace hc::test
