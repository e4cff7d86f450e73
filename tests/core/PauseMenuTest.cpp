// The play scene's pause panel: Escape / pad Start opens it and pauses through the game manager,
// the same key or Cancel closes it; its buttons resume, restart the scene or go to the menu.
#include "GameTestWorld.h"
#include "core/GameManager.h"
#include "core/PauseMenu.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputSystem.h"
#include "engine/world/Time.h"

namespace hc::test {
namespace {

// Runs a small Play scene with the project's own input map, so the key names in the tests go
// through the game's real bindings.
class PauseMenuTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        std::string err;
        auto map = InputMap::Load((kAssets / "input_map.json").string(), &err);
        ASSERT_TRUE(map) << err;
        InputSystem::Of(world).SetMap(std::move(*map));
        // The panel is wired by its path to the child object, and mainMenuScene 2 has to match the
        // Menu entry in the build list set below.
        Write("scenes/Play.json", R"({ "name": "Play", "objects": [
            { "name": "GameManager", "components": [ { "type": "GameManager" } ] },
            { "name": "Pause", "components": [ { "type": "PauseMenu", "mainMenuScene": 2,
                                                 "panel": { "ref": "/Pause/Panel" } } ],
              "children": [ { "name": "Panel" } ] } ] })");
        WriteScene("Menu");
        SetBuildList({{2, "Menu"}, {5, "Play"}});
        Open(5);
        Frames(1);
        pause = world.FindFirst<PauseMenu>();
        ASSERT_TRUE(pause);
    }
    Input& input() { return InputSystem::Of(world); }
    // The second frame with the key up matters: without it, tapping the same key again would not
    // count as a new press, and Escape could not close what it opened. Both frames still run while
    // the game is paused.
    void Tap(const char* key) {
        input().SetKey(key, true);
        Frames(1);
        input().SetKey(key, false);
        Frames(1);
    }
    bool panelShown() { return pause->panel->switchedOn(); }
    // Goes null when its scene is replaced, so a test that opens a scene has to look the menu up
    // again.
    Ref<PauseMenu> pause;
};

TEST_F(PauseMenuTest, PauseKeysOpenAndCloseThePanel) {
    struct Case {
        const char* open;
        const char* close;
    };
    // Each pair must leave the panel closed and the clock running, since the next one starts in
    // the same scene.
    const Case cases[] = {
        {"escape", "escape"}, {"gamepad start", "gamepad start"}, {"gamepad start", "gamepad b"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.open) + " / " + c.close);
        EXPECT_FALSE(panelShown());
        Tap(c.open);
        EXPECT_TRUE(pause->isOpen());
        EXPECT_TRUE(panelShown());
        EXPECT_EQ(Time::timeScale(), 0);
        EXPECT_TRUE(GameManager::Instance()->forceStopAudio);
        Tap(c.close);
        EXPECT_FALSE(pause->isOpen());
        EXPECT_FALSE(panelShown());
        EXPECT_EQ(Time::timeScale(), 1);
        EXPECT_FALSE(GameManager::Instance()->forceStopAudio);
    }
    Tap("gamepad b");  // Cancel alone does not pause
    EXPECT_FALSE(pause->isOpen());
}

TEST_F(PauseMenuTest, RestartAndMainMenuResumeAndLoad) {
    struct Case {
        void (PauseMenu::*button)();
        int scene;
    };
    // Each button is paired with the build number expected afterwards: restarting stays on 5, the
    // main menu goes to 2.
    for (const Case& c : {Case{&PauseMenu::RestartScene, 5}, Case{&PauseMenu::MainMenu, 2}}) {
        SCOPED_TRACE(c.scene);
        Open(5);
        Frames(1);
        pause = world.FindFirst<PauseMenu>();
        Tap("escape");
        ASSERT_TRUE(pause->isOpen());
        ((*pause).*c.button)();
        // Checked before any frame, so the button itself must lift the pause rather than leave it
        // to the loaded scene.
        EXPECT_EQ(Time::timeScale(), 1);
        // Twenty frames, one second of game time, leave room for the load to finish and the new
        // scene to become active.
        Frames(20);
        EXPECT_EQ(activeBuildIndex(), c.scene);
    }
}

}  // namespace
}  // namespace hc::test
