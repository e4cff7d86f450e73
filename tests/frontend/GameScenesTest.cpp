/*
 * Plays the real scene files in a simulated world and checks what a player would see, hear or have
 * saved. The tests open a scene, let frames pass or call a button or trigger directly, then read
 * the draw list, the scene objects and the settings store. Component types must be registered
 * before a scene is loaded, because scene files name them as text; SetUp does that for all tests.
 */
#include <algorithm>
#include <filesystem>

#include "app/Runner.h"
#include "core/GameManager.h"
#include "core/PrefKeys.h"
#include "engine/ui/DrawList.h"
#include "frontend/Register.h"
#include "frontend/Splash.h"
#include "missions/Level.h"
#include "missions/ObjectiveManager.h"
#include "missions/Register.h"
#include "tests/core/GameTestWorld.h"

namespace hc::test {
namespace {

// The game's own scene files, loaded with the project settings.
class GameScenesTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        RegisterGameComponents();
        world.scenes().SetAssetsRoot(kAssets.string());
    }
    // ASSERT leaves only this helper, not the calling test, so a failed load is reported here and
    // the test's later checks still run.
    void OpenBuild(int index) {
        const BuildEntry* e = world.scenes().FindBuildEntry(index);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(world.scenes().LoadSceneNow(e->path, e->index, e->name).ok());
    }
    // A wrong path fails the test but still yields an object, a new one called missing, so the
    // returned reference is bound to something real.
    SceneObject& Find(const std::string& path) {
        SceneObject* g = world.Find(path);
        EXPECT_NE(g, nullptr) << path;
        return g ? *g : *Make("missing");
    }
    Button& ButtonAt(const std::string& path) { return *Find(path).Get<Button>(); }
    const std::string& HudText() { return Find("/HUD/ObjectiveText").Get<Text>()->text; }
};

TEST_F(GameScenesTest, EverySceneLoadsWithoutFaults) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(kAssets / "scenes"))
        if (entry.path().extension() == ".json")
            files.push_back("scenes/" + entry.path().filename().string());
    // Directory order is unspecified; sorting keeps the load order, and so the order of failures,
    // the same on each run.
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        Log::Capture cap;
        LoadResult r = world.scenes().LoadSceneNow(file);
        EXPECT_TRUE(r.ok());
        for (const auto& e : r.errors) ADD_FAILURE() << e;
        EXPECT_EQ(cap.Count(LogLevel::Warning), 0);
    }
}

TEST_F(GameScenesTest, BootIsNeverABlankScreen) {
    OpenBuild(0);
    // Something covers the screen and a text shows at every moment until the tips splash.
    for (double t : {0.1, 1.0, 1.6, 2.5, 3.5, 4.5, 5.4}) {
        SCOPED_TRACE(t);
        RunUntil(t);
        ASSERT_EQ(world.scenes().GetActiveScene()->name, "Boot");
        bool covered = false, text = false;
        for (const UiDrawCommand& c : BuildDrawList(world)) {
            covered = covered || (c.kind == UiDrawKind::Image && c.rect.w >= 960 &&
                                  c.rect.h >= 540 && c.color.a > 0.9f);
            text = text || (c.kind == UiDrawKind::Text && c.color.a > 0.5f);
        }
        EXPECT_TRUE(covered);
        // At 0.1 s only the backdrop is required; the text has to show from the 1.0 s sample on.
        if (t > 0.5) {
            EXPECT_TRUE(text) << "a title, not just a backdrop";
        }
    }
}

TEST_F(GameScenesTest, TheTipsSplashBarFillsWithTheProgress) {
    OpenBuild(1);
    Frames(1);
    SceneObject& bar = Find("/Canvas/Slider");
    // Widest rectangle the slider draws apart from its 600 wide track, or 0 when there is no fill.
    // A completely full bar would be 600 wide too and be left out, so measure while the load is
    // still running.
    auto fillWidth = [&] {
        float widest = 0;
        for (const UiDrawCommand& c : BuildDrawList(world))
            if (c.source == &bar && c.kind == UiDrawKind::Rect && c.rect.w < 600)
                widest = std::max(widest, c.rect.w);
        return widest;
    };
    bool track = false;
    for (const UiDrawCommand& c : BuildDrawList(world))
        track = track || (c.source == &bar && c.rect.w == 600);
    EXPECT_TRUE(track) << "the empty bar shows where it will fill";
    Frames(10);
    const float early = fillWidth();
    EXPECT_GT(early, 0);
    Frames(20);
    EXPECT_GT(fillWidth(), early) << "it grows as the next scene loads";
}

TEST_F(GameScenesTest, BootShowsTheSplashPictureThenOpensTheTipsSplash) {
    OpenBuild(0);
    Frames(1);
    EXPECT_TRUE(Find("/Canvas/Background").switchedOn());
    RunUntil(1.5);
    // From here the lookup must come back empty, so the Find helper, which reports a null as a
    // failure, can't be used.
    EXPECT_FALSE(world.Find("/Canvas/Background"));
    RunUntil(5.5);
    EXPECT_EQ(world.scenes().GetActiveScene()->name, "Splash");
    Frames(3);
    Splash* splash = world.FindFirst<Splash>();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->NextSceneName, "MainMenu");
    EXPECT_FALSE(Find("/Canvas/Tip").Get<Text>()->text.empty());
}

TEST_F(GameScenesTest, SampleLevelPlaysThroughItsObjectivesByTriggers) {
    // Starting from 100 shows that the reward is added: 100 + 250 = 350 at the end.
    world.store().SetInt(prefs::kCoins, 100);
    OpenBuild(9);
    Frames(1);
    Level* level = Find("/Level1").Get<Level>();
    Collider& hero = *Find("/Hero").Get<Collider>();
    Collider& road = *Find("/Ground").Get<Collider>();
    // Null once the objective has been destroyed, since the level holds references that then turn
    // empty.
    auto objective = [&](int i) -> ObjectiveManager* {
        SceneObject* g = level->objectives[static_cast<size_t>(i)].get();
        return g ? g->Get<ObjectiveManager>() : nullptr;
    };
    ASSERT_EQ(level->objectives.size(), 3u);
    EXPECT_TRUE(level->objectives[0]->switchedOn());
    EXPECT_FALSE(level->objectives[1]->switchedOn());
    EXPECT_EQ(HudText(), "Run to the marker");

    objective(0)->OnTriggerBegin(road);  // only the hero counts
    EXPECT_EQ(level->currentObjectiveIndex, 0);
    objective(0)->OnTriggerBegin(hero);
    EXPECT_EQ(level->currentObjectiveIndex, 1);
    EXPECT_EQ(HudText(), "Reach the corner checkpoint");

    objective(1)->OnTriggerBegin(hero);
    Frames(1);
    EXPECT_FALSE(level->objectives[1]);  // the checkpoint removes itself
    EXPECT_TRUE(level->objectives[2]->switchedOn());

    objective(2)->OnTriggerBegin(hero);
    EXPECT_EQ(HudText(), "Hold on...");
    const double t0 = now();
    // The reward is paid 1.5 s after the last trigger, not at the touch; one frame earlier the
    // coins are still 100.
    RunUntil(t0 + 1.45);
    EXPECT_EQ(world.store().GetInt(prefs::kCoins), 100);
    RunUntil(t0 + 1.5);
    EXPECT_EQ(world.store().GetInt(prefs::kCoins), 350);
    EXPECT_EQ(world.store().GetInt(prefs::kCurrentLevel), 1);
    EXPECT_EQ(HudText(), "Level complete! +250 coins");
    EXPECT_FALSE(level->objectives[2]->switchedOn());
}

TEST_F(GameScenesTest, SampleMenuButtonsDriveTheGameManager) {
    ASSERT_TRUE(world.scenes().LoadSceneNow("scenes/sample_menu.json", 3, "SampleMenu").ok());
    Frames(1);
    auto* music = Find("/Music").Get<AudioSource>();
    EXPECT_TRUE(Find("/Canvas/MuteButton").switchedOn());
    EXPECT_EQ(world.store().GetInt(prefs::kAudio), 1);

    ButtonAt("/Canvas/MuteButton").Click();
    EXPECT_EQ(world.store().GetInt(prefs::kAudio), 0);
    EXPECT_FALSE(music->enabled());
    ASSERT_TRUE(Find("/Canvas/UnmuteButton").switchedOn());
    ButtonAt("/Canvas/UnmuteButton").Click();
    EXPECT_EQ(world.store().GetInt(prefs::kAudio), 1);
    EXPECT_TRUE(music->enabled());

    ButtonAt("/Canvas/PauseButton").Click();
    EXPECT_EQ(world.time().timeScale, 0);
    // Taken while the panel is open and kept, so that its state can be read after it closes.
    SceneObject& pausePanel = Find("/Canvas/PausePanel");
    ASSERT_TRUE(pausePanel.switchedOn());
    // Unlike muting, pausing is given one frame before the music has to be off.
    Frames(1);
    EXPECT_FALSE(music->enabled());
    ButtonAt("/Canvas/PausePanel/ResumeButton").Click();
    EXPECT_EQ(world.time().timeScale, 1);
    EXPECT_FALSE(pausePanel.switchedOn());

    ButtonAt("/Canvas/PlayButton").Click();
    EXPECT_TRUE(Find("/Canvas/LoadingPanel").switchedOn());
    Frames(5);
    EXPECT_EQ(world.scenes().GetActiveScene()->name, "SampleLevel");
}

TEST_F(GameScenesTest, SampleMenuQuitAndRestart) {
    // Index 9 is given here although the file is the sample menu, so Restart reloads build 9,
    // which is the sample level in the build list.
    ASSERT_TRUE(world.scenes().LoadSceneNow("scenes/sample_menu.json", 9, "SampleMenu").ok());
    Frames(1);
    ButtonAt("/Canvas/RestartButton").Click();
    RunUntil(5.0);
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_NE(gm->currentLoad(), nullptr);  // reloading build 9
    ButtonAt("/Canvas/QuitButton").Click();
    // Quitting only raises a flag on the test platform, so the process lives on and the store can
    // be read.
    EXPECT_TRUE(world.platform().quitRequested());
    EXPECT_EQ(world.store().GetInt(prefs::kFirstRun), 0);
}

}  // namespace
}  // namespace hc::test
