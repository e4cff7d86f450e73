/*
 * Checks the screens shown while the game loads: the startup picture, the splash with tips and
 * progress bar, the timed loading screens, and also the no-internet alert. The loading tests write
 * small scene files and a build list, open the scene that holds the screen, attach the component
 * by hand and step time in frames of 0.05 s. Many checks come in pairs, one frame before an event
 * and on the event, which pins its time. Where a load replaces the scene, the component goes with
 * it, so a Ref tells when it is gone.
 */
#include "core/RegisterGame.h"
#include "engine/scene/SceneLoad.h"
#include "frontend/InternetChecker.h"
#include "frontend/Loading.h"
#include "frontend/Register.h"
#include "frontend/Splash.h"
#include "frontend/StoreLinks.h"
#include "frontend/Videosplash.h"
#include "tests/core/GameTestWorld.h"

namespace hc::test {
namespace {

class SplashScreensTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        RegisterGameComponents();
    }
    Text* MakeText(const std::string& name) { return Make(name)->Add<Text>(); }
};

TEST_F(SplashScreensTest, StartupSplashHidesItsPictureThenLoadsTheTipsSplash) {
    WriteScene("Boot");
    WriteScene("Splash");
    SetBuildList({{0, "Boot"}, {1, "Splash"}});
    Open(0);
    SceneObject* picture = Make("Background");
    picture->SetActive(false);
    Make("Videosplash")->Add<Videosplash>()->bgimg = picture;
    Frames(1);
    EXPECT_TRUE(picture->switchedOn());
    RunUntil(1.45);
    EXPECT_TRUE(picture->switchedOn());
    RunUntil(1.5);
    EXPECT_FALSE(picture->switchedOn());
    RunUntil(5.45);
    EXPECT_EQ(activeBuildIndex(), 0);
    Log::Capture cap;
    RunUntil(5.5);
    EXPECT_EQ(activeBuildIndex(), 1);
    EXPECT_EQ(cap.Count(LogLevel::Info, "Scene 'Splash' (build index 1) loaded at 5.50 s"), 1);
}

class TipsSplashTest : public SplashScreensTest {
  protected:
    // Expects build index 1 to be in the list already and its file written. All fields are set
    // before the first frame, because that is when the component starts its load and its typing.
    Splash* MakeSplash(const std::string& next) {
        Open(1);
        slider = Make("Slider")->Add<Slider>();
        percent = MakeText("Percent");
        tip = MakeText("Tip");
        auto* s = Make("Splash")->Add<Splash>();
        s->loadingSlider = slider;
        s->percentageText = percent;
        s->tipText = tip;
        s->tips = {"ab", "c"};
        s->NextSceneName = next;
        return s;
    }
    Slider* slider = nullptr;
    Text* percent = nullptr;
    Text* tip = nullptr;
};

TEST_F(TipsSplashTest, FastLoadStillShowsTheSplashForThreeSecondsAndFullForAnother0_3) {
    WriteScene("Splash");
    WriteScene("MainMenu");
    SetBuildList({{1, "Splash"}, {2, "MainMenu"}});
    Splash* splash = MakeSplash("MainMenu");
    Ref<Splash> ref(splash);
    Frames(1);
    // Taken after the first frame, because the splash starts its clock there.
    const double t0 = now();
    RunUntil(t0 + 0.2);
    ASSERT_NE(splash->currentLoad(), nullptr);
    EXPECT_FLOAT_EQ(splash->currentLoad()->progress(), 0.9f);  // loaded, held back
    // The load stops at 0.9 until the scene may be switched, so 0.9 is counted as complete and the
    // target becomes 1, not 0.9.
    EXPECT_FLOAT_EQ(splash->targetProgress, 1.0f);
    RunUntil(t0 + 2.95);
    EXPECT_NE(percent->text, "100%");
    EXPECT_LT(slider->value(), 1.0f);
    RunUntil(t0 + 3.0);
    EXPECT_EQ(percent->text, "100%");
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    RunUntil(t0 + 3.25);
    EXPECT_TRUE(ref);
    EXPECT_EQ(activeBuildIndex(), 1);
    // The old scene is gone with the splash in it; the raw pointers must not be read from here on.
    RunUntil(t0 + 3.3);
    EXPECT_FALSE(ref);
    EXPECT_EQ(world.scenes().GetActiveScene()->name, "MainMenu");
}

TEST_F(TipsSplashTest, SlowLoadNeverShowsMoreThanTheRealProgress) {
    WriteScene("Splash");
    WriteScene("City", 64 * 30);  // thirty frames of building
    SetBuildList({{1, "Splash"}, {5, "City"}});
    Splash* splash = MakeSplash("City");
    splash->minimumLoadingTime = 0;
    Ref<Splash> ref(splash);
    float last = 0;
    int frames = 0;
    while (ref && frames < 100) {
        Frames(1);
        ++frames;
        // The reference is tested first, since the splash may have gone in the frame just run.
        // From 0.9 on the load is finished, and the rule is no longer tested.
        if (!ref || splash->currentLoad()->progress() >= 0.9f) break;
        EXPECT_LE(slider->value(), splash->targetProgress + 1e-6f);
        EXPECT_GE(slider->value(), last);
        EXPECT_EQ(percent->text, PercentText(slider->value()));
        last = slider->value();
    }
    EXPECT_GT(frames, 20);
    EXPECT_GT(last, 0.3f);
}

TEST_F(TipsSplashTest, TypesTipsInTurnWithPauses) {
    WriteScene("Splash");
    SetBuildList({{1, "Splash"}});
    Splash* splash = MakeSplash("Nowhere");  // never loads: the splash stays
    splash->tips = {"ab", "é!"};
    // Text of the tip line at each change, with the time of the change.
    std::vector<std::pair<double, std::string>> seen;
    for (int i = 0; i < 100; ++i) {
        Frames(1);
        if (seen.empty() || seen.back().second != tip->text) seen.emplace_back(now(), tip->text);
    }
    std::vector<std::string> texts;
    for (auto& [t, s] : seen) texts.push_back(s);
    // Multi-byte characters are typed whole; clearing and the first character share a frame.
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 6),
              (std::vector<std::string>{"a", "ab", "é", "é!", "a", "ab"}));
    // "ab" complete at 0.05 s; typing pause 0.05 s, then the 1 s pause before the next tip.
    EXPECT_NEAR(seen[1].first, 0.05, 1e-6);
    // 0.05 + 0.05 + 1 = 1.10. The second tip is whole at 1.15, and the same pauses bring the first
    // tip back at 2.20.
    EXPECT_NEAR(seen[2].first, 1.10, 1e-6);
    EXPECT_NEAR(seen[4].first, 2.20, 1e-6);
}

TEST_F(TipsSplashTest, NoTipsIsOneWarningAndTheLoadGoesOn) {
    WriteScene("Splash");
    WriteScene("MainMenu");
    SetBuildList({{1, "Splash"}, {2, "MainMenu"}});
    Log::Capture cap;
    Splash* splash = MakeSplash("MainMenu");
    // Cleared before a frame has run, so the splash starts with an empty list. The count of one
    // shows that the warning is not repeated each frame.
    splash->tips.clear();
    RunUntil(3.5);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "no tips"), 1);
    EXPECT_EQ(world.scenes().GetActiveScene()->name, "MainMenu");
}

TEST(PercentTextTest, TruncatesAndRoundsHalvesToEven) {
    // Cutting off keeps 100% for a load that is really complete; rounding would show 0.999 as
    // 100%.
    EXPECT_EQ(PercentText(0.999f), "99%");
    EXPECT_EQ(PercentText(0.5f), "50%");
    EXPECT_EQ(PercentText(0), "0%");
    // 12.5 lies halfway and goes to the even 12; 13.5 goes to the even 14, and 60.00001 drops to
    // 60.
    EXPECT_EQ(RoundedPercentText(0.125f), "12%");
    EXPECT_EQ(RoundedPercentText(0.135f), "14%");
    EXPECT_EQ(RoundedPercentText(0.6000001f), "60%");
}

TEST_F(SplashScreensTest, PageButtonsOpenTheAddressesOfTheLinksFile) {
    struct Case {
        const char* name;
        const char* file;  // null: no links file
        std::vector<std::string> opened;
        // Null means not checked, not that the log must be free of warnings.
        const char* warning;
        const char* error;
    } cases[] = {
        {"both",
         R"({ "privacyPolicy": "https://example.com/privacy", "terms": "https://example.com/terms" })",
         {"https://example.com/privacy", "https://example.com/terms"},
         nullptr,
         nullptr},
        {"no file", nullptr, {}, "links.json: no such file", nullptr},
        {"broken",
         R"({ "privacyPolicy": )",
         {},
         nullptr,
         "links.json: /privacyPolicy: expected valid JSON (parse error at line 1, column"},
        {"no terms",
         R"({ "privacyPolicy": "https://example.com/privacy" })",
         {"https://example.com/privacy"},
         nullptr,
         "links.json: /terms: expected an address text"},
        {"not a text",
         R"({ "privacyPolicy": 7, "terms": "https://example.com/terms" })",
         {"https://example.com/terms"},
         nullptr,
         "links.json: /privacyPolicy"},
        {"not web",
         R"({ "privacyPolicy": "file:///etc/passwd", "terms": "-x" })",
         {},
         nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps the opened addresses apart. The folder is shared, so the
        // file left by the case before is removed first.
        World w;
        w.scenes().SetAssetsRoot(dir.string());
        std::filesystem::remove(dir / "links.json");
        if (c.file) Write("links.json", c.file);
        auto* splash = w.CreateObject("Splash")->Add<Splash>();
        Log::Capture cap;
        splash->PrivacyPolicy();
        splash->Termsandcondiction();
        EXPECT_EQ(w.platform().openedUrls(), c.opened);
        if (c.warning) {
            EXPECT_EQ(cap.Count(LogLevel::Warning, c.warning), 2);
        }
        if (c.error) {
            // One message per button that can't open its page: two when none opened, one when the
            // other page still did.
            EXPECT_EQ(cap.Count(LogLevel::Error, c.error), c.opened.empty() ? 2 : 1);
        }
    }
}

// One row of the timed loading test: story picks loading1 instead of Loading, and target is the
// build index that screen has to load.
struct TimedCase {
    const char* name;
    bool story;
    int target;
};

class TimedLoadingTest : public SplashScreensTest, public ::testing::WithParamInterface<TimedCase> {
  protected:
    // The two components share the base TimedLoadingScreen; the cast gives both branches of the
    // choice that type, as their own pointer types differ.
    TimedLoadingScreen* MakeScreen(bool story) {
        panel = Make("LoadingScreen");
        panel->SetActive(false);
        bar = Make("Bar")->Add<Image>();
        bar->SetFillAmount(0);
        text = MakeText("Percent");
        SceneObject* g = Make("Loading");
        TimedLoadingScreen* s =
            story ? static_cast<TimedLoadingScreen*>(g->Add<loading1>()) : g->Add<Loading>();
        s->LoadingScreen = panel;
        s->slider = bar;
        s->loadingText = text;
        return s;
    }
    SceneObject* panel = nullptr;
    Image* bar = nullptr;
    Text* text = nullptr;
};

TEST_P(TimedLoadingTest, ThreeTimedStepsThenTheLiveLoadOfItsScene) {
    const TimedCase& c = GetParam();
    WriteScene("Loading");
    WriteScene("City", 200);
    WriteScene("CityStory", 200);
    // Both cities are listed, so a screen that picks the wrong one shows up as index 5 instead of
    // 6, or the reverse.
    SetBuildList({{7, "Loading"}, {5, "City"}, {6, "CityStory"}});
    Open(7);
    TimedLoadingScreen* screen = MakeScreen(c.story);
    Ref<TimedLoadingScreen> ref(screen);
    Frames(1);
    EXPECT_EQ(text->text, "0%");
    // Three waits of 2.5 s, each adding a fifth; the text before has to stay until the very frame
    // of the change.
    const struct {
        double before, at;
        const char* text;
    } steps[] = {{2.45, 2.5, "20%"}, {4.95, 5.0, "40%"}, {7.45, 7.5, "60%"}};
    const char* previous = "0%";
    for (const auto& s : steps) {
        RunUntil(s.before);
        EXPECT_EQ(text->text, previous);
        RunUntil(s.at);
        EXPECT_EQ(text->text, s.text);
        previous = s.text;
    }
    EXPECT_NEAR(bar->fillAmount(), 0.6f, 1e-5);
    EXPECT_FALSE(panel->switchedOn());
    Frames(1);  // the live load begins from the real progress
    EXPECT_TRUE(panel->switchedOn());
    EXPECT_EQ(text->text, "0%");
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0);
    std::vector<std::string> shown;
    // Runs until the loaded scene has replaced the screen. The 20 s limit turns a load that never
    // ends into a failure instead of a hang.
    while (ref) {
        shown.push_back(text->text);
        Frames(1);
        ASSERT_LT(now(), 20.0);
    }
    EXPECT_GT(shown.size(), 2u);
    EXPECT_EQ(activeBuildIndex(), c.target);
}

INSTANTIATE_TEST_SUITE_P(Screens, TimedLoadingTest,
                         ::testing::Values(TimedCase{"Loading", false, 5},
                                           TimedCase{"loading1", true, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplashScreensTest, LoadLevelStartsTheLiveLoadAtOnce) {
    WriteScene("Loading");
    WriteScene("Sandbox", 200);
    SetBuildList({{7, "Loading"}, {10, "Sandbox"}});
    Open(7);
    SceneObject* panel = Make("LoadingScreen");
    panel->SetActive(false);
    auto* screen = Make("Loading")->Add<Loading>();
    screen->LoadingScreen = panel;
    screen->slider = Make("Bar")->Add<Image>();
    screen->loadingText = MakeText("Percent");
    RunUntil(1.0);
    screen->LoadLevel(10);
    EXPECT_TRUE(panel->switchedOn());
    // At 2.0 s the timed steps wouldn't even have begun: the first is due at 2.5 s. LoadLevel must
    // skip them.
    RunUntil(2.0);
    EXPECT_EQ(world.scenes().GetActiveScene()->name, "Sandbox");
}

TEST_F(SplashScreensTest, NoInternetAlertFollowsTheRoutesEveryFrame) {
    const auto routes = dir / "route";
    // Writes a Linux route table in the format of /proc/net/route. The line with destination and
    // mask all zero is the default route; without it only the local network is left, which must
    // count as offline. The stream closes when the lambda returns, so the file is complete before
    // the next frame.
    auto writeRoutes = [&](bool online) {
        std::ofstream out(routes);
        out << "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";
        if (online) out << "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
        out << "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    };
    writeRoutes(true);
    PlatformOptions options;
    // All three paths point into the test folder, so the network of the machine running the test
    // has no say.
    options.routes = {routes, dir / "none_ipv6", dir / "net"};
    world.SetPlatform(std::make_unique<Platform>(options));
    SceneObject* alert = Make("Alert");
    auto* checker = Make("Checker")->Add<internetChecker>();
    checker->AlertCanvas = alert;
    Frames(1);
    EXPECT_FALSE(alert->switchedOn());
    writeRoutes(false);  // flight mode
    Frames(1);
    EXPECT_TRUE(alert->switchedOn());
    EXPECT_EQ(world.time().timeScale, 1);  // nothing is paused
    writeRoutes(true);
    Frames(1);
    EXPECT_FALSE(alert->switchedOn());
    checker->Quit();
    EXPECT_TRUE(world.platform().quitRequested());
}

}  // namespace
}  // namespace hc::test
