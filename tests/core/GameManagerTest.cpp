/*
 * Drives the game manager through saved sound settings, pausing, quitting, scene loading, delayed
 * restarts and link opening. Most cases seed the settings store first, then build the manager,
 * then step a frame so its startup can read those values. Results are read back from the store,
 * the fake scene's buttons and sources, and the platform's records. Because sound is enforced once
 * per frame, several checks depend on whether a frame has run since the last change.
 */
#include <optional>

#include "GameTestWorld.h"
#include "core/GameManager.h"
#include "core/PlayerPrefsManager.h"
#include "core/PrefKeys.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneLoad.h"
#include "engine/store/SettingsStore.h"

namespace hc::test {
namespace {

// A scene with a manager, its two sound buttons, a loading panel with a bar and one more source.
class GameManagerTest : public GameTest {
  protected:
    // Wires the manager's fields before any frame runs, so its startup already sees the buttons,
    // panel and bar. Store values a test wants applied at startup must be written before the first
    // frame. A second call builds a new set and repoints the fixture's members to it.
    GameManager* MakeManager() {
        SceneObject* canvas = Make("Canvas");
        mute = Make("Mute", canvas);
        unmute = Make("Unmute", canvas);
        panel = Make("LoadingPanel", canvas);
        bar = Make("Bar", panel)->Add<Image>();
        bar->SetFillAmount(0);
        music = Make("Music")->Add<AudioSource>();
        GameManager* gm = Make("GameManager")->Add<GameManager>();
        gm->audioMuteBtn = mute;
        gm->audioUnmuteBtn = unmute;
        gm->loadingScreen = panel;
        gm->loadingBar = bar;
        return gm;
    }
    SettingsStore& store() { return world.store(); }

    SceneObject* mute = nullptr;
    SceneObject* unmute = nullptr;
    SceneObject* panel = nullptr;
    Image* bar = nullptr;
    AudioSource* music = nullptr;
};

// One combination of stored values and the state expected after the first frame. An empty optional
// leaves its key unwritten, which is different from storing 0.
struct StartCase {
    const char* name;
    std::optional<int> firstRun, audio;
    int savedAudio;  // sound key after start
    bool soundOn;
};

class GameManagerStartTest : public GameManagerTest,
                             public ::testing::WithParamInterface<StartCase> {};

TEST_P(GameManagerStartTest, AppliesDisplayAndTheSavedOrFirstRunSound) {
    const StartCase& c = GetParam();
    if (c.firstRun) store().SetInt(prefs::kFirstRun, *c.firstRun);
    if (c.audio) store().SetInt(prefs::kAudio, *c.audio);
    // Starting from a frozen clock, and with the panel switched on below, shows that startup
    // resets both instead of merely finding them right.
    world.time().timeScale = 0;
    GameManager* gm = MakeManager();
    panel->SetActive(true);
    Frames(1);

    EXPECT_EQ(world.platform().resolution(), (Resolution{960, 540, true}));
    EXPECT_EQ(world.platform().frameRate(), 20);
    EXPECT_EQ(world.time().timeScale, 1);
    EXPECT_FALSE(panel->switchedOn());
    EXPECT_EQ(store().GetInt(prefs::kFirstRun), 1);
    EXPECT_EQ(store().GetInt(prefs::kAudio), c.savedAudio);
    // The mute button shows while sound is on and the unmute button while it is off, so exactly
    // one of the two is visible.
    EXPECT_EQ(mute->switchedOn(), c.soundOn);
    EXPECT_EQ(unmute->switchedOn(), !c.soundOn);
    EXPECT_EQ(music->enabled(), c.soundOn);
    ASSERT_NE(gm->ownAudioSource(), nullptr);
    EXPECT_FALSE(gm->ownAudioSource()->playOnAwake);
    EXPECT_FALSE(gm->ownAudioSource()->loop);
}

// A first-run value that is missing or 0 forces sound on and stores 1, even over a saved 0. Once
// it is 1 the saved sound value is kept, and only 1 counts as on: a stored 7 stays 7 but plays
// nothing.
INSTANTIATE_TEST_SUITE_P(Saved, GameManagerStartTest,
                         ::testing::Values(StartCase{"FreshInstall", std::nullopt, std::nullopt, 1,
                                                     true},
                                           StartCase{"AfterQuitWithSoundOff", 0, 0, 1, true},
                                           StartCase{"SoundKeptOff", 1, 0, 0, false},
                                           StartCase{"SoundKeptOn", 1, 1, 1, true},
                                           StartCase{"AnyOtherValueIsOff", 1, 7, 7, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, SoundOffHoldsLaterAndReenabledSourcesOff) {
    store().SetInt(prefs::kFirstRun, 1);
    store().SetInt(prefs::kAudio, 0);
    GameManager* gm = MakeManager();
    SceneObject* hidden = Make("Hidden");
    auto* hiddenSource = hidden->Add<AudioSource>();
    // Switched off before the manager's first frame, so the sound step never meets this source on
    // an active object.
    hidden->SetActive(false);
    Frames(1);

    auto* spawned = Make("Car")->Add<AudioSource>();
    // A new source stays enabled until the next frame, when the manager's sound step reaches it.
    EXPECT_TRUE(spawned->enabled());
    Frames(1);
    EXPECT_FALSE(spawned->enabled());
    spawned->SetEnabled(true);  // e.g. a dialogue switching its voice on
    Frames(1);
    EXPECT_FALSE(spawned->enabled());
    // Sources of inactive objects are left as they are.
    EXPECT_TRUE(hiddenSource->enabled());

    // Unlike the per-frame step, this call saves the setting and updates sources and buttons at
    // once, so no frame is stepped before the checks.
    gm->TriggerAudio(true);
    EXPECT_EQ(store().GetInt(prefs::kAudio), 1);
    EXPECT_TRUE(spawned->enabled());
    EXPECT_TRUE(mute->switchedOn());
    EXPECT_FALSE(unmute->switchedOn());
    gm->TriggerAudio(false);
    EXPECT_EQ(store().GetInt(prefs::kAudio), 0);
    EXPECT_FALSE(music->enabled());
    EXPECT_TRUE(unmute->switchedOn());
}

TEST_F(GameManagerTest, SoundKeyNameComesFromTheScenesPrefsManager) {
    auto* prefsManager = Make("Prefs")->Add<PlayerPrefsManager>();
    prefsManager->audioString = "sound";
    store().SetInt(prefs::kFirstRun, 1);
    store().SetInt("sound", 0);
    // The default key says on while the renamed key says off, so silent music can only come from
    // reading "sound".
    store().SetInt(prefs::kAudio, 1);
    MakeManager();
    Frames(2);
    EXPECT_FALSE(music->enabled());
}

TEST_F(GameManagerTest, PauseHoldsAllAudioOffAndResumeRestoresTheSavedSetting) {
    store().SetInt(prefs::kFirstRun, 1);
    store().SetInt(prefs::kAudio, 1);
    GameManager* gm = MakeManager();
    Frames(1);
    // The clock and the force-stop flag change inside the call, but the sources go quiet only when
    // the next frame runs. Frames must therefore keep doing the sound work at time scale 0.
    gm->Pause(true);
    EXPECT_EQ(world.time().timeScale, 0);
    EXPECT_TRUE(gm->forceStopAudio);
    Frames(1);
    EXPECT_FALSE(music->enabled());
    EXPECT_FALSE(gm->ownAudioSource()->enabled());
    EXPECT_TRUE(mute->switchedOn());  // the buttons are left as they are
    gm->Pause(false);
    EXPECT_EQ(world.time().timeScale, 1);
    Frames(1);
    EXPECT_TRUE(music->enabled());
}

// Quit stores 0 under the first-run key, so the next startup takes the first-run path and turns
// sound back on despite the saved 0.
TEST_F(GameManagerTest, QuitEndsTheAppAndTheNextStartTurnsSoundOn) {
    store().SetInt(prefs::kFirstRun, 1);
    store().SetInt(prefs::kAudio, 0);
    GameManager* gm = MakeManager();
    Frames(1);
    gm->Quit();
    EXPECT_TRUE(world.platform().quitRequested());
    EXPECT_EQ(store().GetInt(prefs::kFirstRun), 0);
    // With "FirstRun" at 0 the per-frame sound step does nothing.
    music->SetEnabled(true);
    Frames(1);
    EXPECT_TRUE(music->enabled());

    // The old manager and source must go before MakeManager runs again, so that the checks below
    // see only the new manager's work. The fixture's music pointer dangles until that call
    // replaces it.
    world.DestroyNow(&gm->sceneObject());
    world.DestroyNow(&music->sceneObject());
    MakeManager();
    Frames(1);
    EXPECT_EQ(store().GetInt(prefs::kAudio), 1);
    EXPECT_TRUE(music->enabled());
}

TEST_F(GameManagerTest, ClickSoundNeedsClipSourceAndSoundOn) {
    struct Case {
        const char* name;
        bool clip;
        int audio;
        int voices;
    } cases[] = {
        {"clip, sound on", true, 1, 1}, {"no clip", false, 1, 0}, {"sound off", true, 0, 0}};
    auto click = AudioClip::FromSamples("click", std::vector<float>(4410, 0.5f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A world per case keeps voices and settings of one case out of the next. This manager has
        // no buttons, panel or bar, so it also has to run with those fields unset.
        World w;
        w.store().SetInt(prefs::kFirstRun, 1);
        w.store().SetInt(prefs::kAudio, c.audio);
        auto* gm = w.CreateObject("GM")->Add<GameManager>();
        if (c.clip) gm->buttonClickAudio = click;
        // Startup has to run before the click, and the frame after the click lets the audio system
        // pick the sound up before voices are counted.
        w.Frame(kFrame);
        gm->PlayButtonAudio();
        w.Frame(kFrame);
        auto* audio = w.GetSystem<AudioSystem>();
        // A world that never created an audio system counts as having no voices.
        EXPECT_EQ(audio ? audio->mixer().voiceCount() : 0, c.voices);
    }
}

TEST_F(GameManagerTest, LoadShowsThePanelAndTheBarFollowsTheLoad) {
    WriteScene("Menu");
    // With 300 root objects the load spreads over several frames, which gives the bar intermediate
    // values to show.
    WriteScene("Big", 300);
    SetBuildList({{2, "Menu"}, {5, "Big"}});
    Open(2);
    GameManager* gm = MakeManager();
    Frames(1);
    gm->LoadScene(5);
    EXPECT_TRUE(panel->switchedOn());
    // The bar belongs to the scene being replaced, so this reference turns null when the new scene
    // takes over and ends the loop. The raw pointer would dangle at that point.
    Ref<Image> barRef(bar);
    float progressBefore = 0;
    int frames = 0;
    // The cap of 50 frames keeps a load that never finishes from hanging the test.
    while (barRef && frames < 50) {
        auto op = gm->currentLoad();
        ASSERT_NE(op, nullptr);
        // Sampled before the frame because the bar is filled from the progress reached so far, and
        // the load moves on later in the same frame.
        progressBefore = op->progress();
        Frames(1);
        ++frames;
        if (barRef) {
            EXPECT_FLOAT_EQ(barRef->fillAmount(), LoadingBarFill(progressBefore));
            EXPECT_TRUE(panel->switchedOn());
        }
    }
    EXPECT_GT(frames, 3);  // the load took several frames, shown on the bar
    EXPECT_EQ(world.scenes().GetActiveScene()->name, "Big");
    // Roots are numbered from 0, so finding number 299 shows that the last of the 300 was created.
    EXPECT_NE(world.Find("/Big299"), nullptr);
}

// The fill is progress divided by 0.9 and clamped to 0..1: 0.45 gives 0.5, 0.9 gives 1, while 1
// would give 1.11 and is cut to 1.
TEST(LoadingBarFillTest, FullWhenOnlyActivationIsLeft) {
    struct Case {
        float progress, fill;
    } cases[] = {{0, 0}, {0.45f, 0.5f}, {0.9f, 1}, {1, 1}, {-0.5f, 0}};
    for (const Case& c : cases) EXPECT_NEAR(LoadingBarFill(c.progress), c.fill, 1e-6) << c.progress;
}

TEST_F(GameManagerTest, RestartWaitsFiveUnpausedSecondsThenReloadsTheActiveScene) {
    Write("scenes/Play.json", R"({ "name": "Play", "objects": [
        { "name": "GameManager", "components": [ { "type": "GameManager" } ] } ] })");
    SetBuildList({{1, "Play"}});
    Open(1);
    // The reload destroys this manager, so a checked reference is needed to see it disappear.
    Ref<GameManager> first = world.FindFirst<GameManager>();
    ASSERT_TRUE(first);
    Frames(1);
    first->Restart();
    first->Pause(true);
    // 200 frames of 0.05 s are ten real seconds, twice the restart delay, yet the scaled clock
    // stands still and no load may begin.
    Frames(200);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->currentLoad(), nullptr);
    first->Pause(false);
    // No frame ran between Restart and the pause, so the full five seconds are still to come. The
    // load must be absent after 99 frames (4.95 s) and present after the hundredth.
    const double resumed = now();
    RunUntil(resumed + 4.95);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->currentLoad(), nullptr);
    RunUntil(resumed + 5.0);
    ASSERT_NE(first->currentLoad(), nullptr);
    Frames(10);
    EXPECT_FALSE(first);  // the old scene is gone
    GameManager* second = GameManager::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(activeBuildIndex(), 1);
}

// Calls with other schemes or plain text are dropped without reaching the platform, and accepted
// addresses are recorded in call order.
TEST_F(GameManagerTest, RedirectOpensOnlyWebAndStoreAddresses) {
    GameManager* gm = MakeManager();
    gm->Redirect("https://example.com/privacy");
    gm->Redirect("market://details?id=com.example.herocity");
    gm->Redirect("file:///etc/passwd");
    gm->Redirect("--help");
    EXPECT_EQ(world.platform().openedUrls(),
              (std::vector<std::string>{"https://example.com/privacy",
                                        "market://details?id=com.example.herocity"}));
}

// Instance gives null when no manager exists, must not hand out a destroyed one, and finds a newly
// added one without a frame being stepped.
TEST_F(GameManagerTest, InstanceIsRefoundAfterTheManagerIsGone) {
    EXPECT_EQ(GameManager::Instance(), nullptr);
    EXPECT_EQ(PlayerPrefsManager::Instance(), nullptr);
    GameManager* a = MakeManager();
    auto* p = Make("Prefs")->Add<PlayerPrefsManager>();
    EXPECT_EQ(GameManager::Instance(), a);
    EXPECT_EQ(PlayerPrefsManager::Instance(), p);
    world.DestroyNow(&a->sceneObject());
    world.DestroyNow(&p->sceneObject());
    EXPECT_EQ(GameManager::Instance(), nullptr);
    EXPECT_EQ(PlayerPrefsManager::Instance(), nullptr);
    GameManager* b = Make("Other")->Add<GameManager>();
    EXPECT_EQ(GameManager::Instance(), b);
}

}  // namespace
}  // namespace hc::test
