// The runner's contract with whoever starts it: exit codes, refusing to run invisibly, input
// scripts checked against the input map, and the window's pacing of ticks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/FrameClock.h"
#include "app/Runner.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputScript.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"

namespace hc {
namespace {

namespace fs = std::filesystem;

class RunnerTest : public testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the path, so tests running at the same time in separate
        // processes do not share files.
        dir_ = fs::temp_directory_path() /
               ("hc_runner_" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left, since TearDown would not have been
        // reached then.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before its path is returned.
        std::ofstream(dir_ / name) << text;
        return (dir_ / name).string();
    }
    // Options for a run without a window that ends after a set number of frames. The data
    // directory lies inside the test's own folder, so saved data neither comes from nor reaches
    // the player's.
    RunOptions Headless(const std::string& scene, int frames) {
        RunOptions o;
        o.headless = true;
        o.frames = frames;
        o.scene = scene;
        o.dataDir = (dir_ / "data").string();
        o.assets = std::string(HC_SOURCE_DIR) + "/assets";
        o.quiet = true;
        return o;
    }
    fs::path dir_;
};

// Sets environment variables for one scope and puts the old values back.
class ScopedEnv {
  public:
    // A null value removes the variable for the scope; any other value overwrites it.
    explicit ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (auto [name, value] : values) {
            const char* old = std::getenv(name);
            // The old value is copied because the pointer from getenv may no longer hold after
            // setenv. An unset variable is stored as nullopt, which keeps it apart from one set to
            // an empty string.
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
    }
    ~ScopedEnv() {
        for (auto& [name, old] : saved_)
            if (old)
                setenv(name.c_str(), old->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(RunnerTest, WithoutADisplayTheWindowedGameSaysSoAndFails) {
    // All three are removed, since a video driver chosen in the tester's environment would count
    // as a display too.
    ScopedEnv env{{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}};
    EXPECT_FALSE(DisplayAvailable());
    RunOptions o = Headless("0", 5);
    o.headless = false;
    Log::Capture cap;
    EXPECT_EQ(hc::Run(o), kExitFailure);
    EXPECT_EQ(cap.Count(LogLevel::Error, "No display found"), 1);
    // This scope is nested in the one above and is destroyed first, so the variable goes back to
    // unset before the outer scope restores the original value.
    ScopedEnv offscreen{{"SDL_VIDEODRIVER", "offscreen"}};
    EXPECT_TRUE(DisplayAvailable()) << "a chosen video driver is a display";
}

TEST_F(RunnerTest, ContentFaultsExitWithTheContentCode) {
    // This scene itself loads; the fault shows only when the splash moves on to a scene that does
    // not exist. It covers an error in the middle of a run and not at its start.
    const std::string splashToNowhere = Write("nowhere.json", R"({ "name": "Nowhere", "objects": [
        { "name": "Splash", "components": [
            { "type": "Splash", "NextSceneName": "NoSuchScene", "tips": ["a tip"] } ] } ] })");
    const std::string fine = Write("fine.json", R"({ "name": "Fine", "objects": [] })");
    // The first event is valid and the second is not, so the message must point at index 1 and not
    // just at the file.
    const std::string badButton = Write("bad_button.json", R"({ "events": [
        { "frame": 0, "axis": "Vertical", "value": 1 },
        { "frame": 3, "button": "Jmup", "down": true } ] })");
    const std::string badAxis =
        Write("bad_axis.json",
              R"({ "events": [ { "frame": 0, "virtualAxis": "Sideways", "value": 1 } ] })");
    const std::string badKey =
        Write("bad_key.json", R"({ "events": [ { "frame": 0, "key": "hyper", "down": true } ] })");
    const std::string goodScript = Write("good.json", R"({ "events": [
        { "frame": 0, "button": "Jump", "down": true },
        { "frame": 1, "virtualAxis": "Camera X", "value": 0.5 } ] })");
    // A null message means that only the exit code is checked.
    const struct {
        const char* name;
        std::string scene, input;
        int code;
        const char* message;
    } cases[] = {
        {"a scene load that fails later in the run", splashToNowhere, "", kExitContent,
         "A scene load failed"},
        {"an unknown button", fine, badButton, kExitContent,
         "/events/1/button: expected a button of the input map, got \"Jmup\"; known buttons: "},
        {"an unknown virtual axis", fine, badAxis, kExitContent, "known axes: "},
        {"an unknown key", fine, badKey, kExitContent, "known keys: "},
        {"a scene that is not there", "NoSuchScene", "", kExitContent, "--scene"},
        {"a fine run", fine, goodScript, kExitOk, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 200 frames are the upper limit, which gives the splash time to reach its missing next
        // scene.
        RunOptions o = Headless(c.scene, 200);
        o.input = c.input;
        Log::Capture cap;
        EXPECT_EQ(hc::Run(o), c.code);
        if (c.message) {
            EXPECT_GE(cap.Count(LogLevel::Error, c.message), 1);
        }
    }
}

TEST(InputScriptNamesTest, UnknownNamesListTheKnownOnes) {
    std::string error;
    auto map =
        InputMap::FromJson(nlohmann::json::parse(R"({ "axes": { "Horizontal": {}, "Vertical": {} },
        "buttons": { "Jump": ["space"], "Fire1": ["mouse 0"] } })"),
                           "map.json", &error);
    ASSERT_TRUE(map) << error;
    auto script = InputScript::FromJson(nlohmann::json::parse(R"({ "events": [
        { "frame": 0, "virtualButton": "Jump", "down": true },
        { "frame": 0, "axis": "Horizontal", "value": 1 },
        { "frame": 5, "virtualButton": "Fire2", "down": true } ] })"),
                                        "walk.json", &error);
    // Reading the script succeeds with an unknown button in it: names are compared only in
    // CheckNames, which needs the input map.
    ASSERT_TRUE(script) << error;
    EXPECT_FALSE(script->CheckNames(*map, "walk.json", &error));
    // Event numbers count from 0, so Fire2 is in event 2. The known names come out sorted: Fire1
    // stands before Jump although the map lists Jump first.
    EXPECT_EQ(error,
              "walk.json: /events/2/virtualButton: expected a button of the input map, got "
              "\"Fire2\"; known buttons: \"Fire1\", \"Jump\"");
    // The axes a walk steers are names of the map as well.
    auto walk = InputScript::FromJson(nlohmann::json::parse(R"({ "events": [
        { "frame": 0, "walkTo": [[1, 2]] },
        { "frame": 9, "walkTo": [[1, 2]], "axes": ["Horizontal", "Forward"] } ] })"),
                                      "walk.json", &error);
    ASSERT_TRUE(walk) << error;
    // The first walk names no axes and passes; only "Forward" in the second one is rejected, and
    // "Horizontal" beside it is not mentioned as wrong.
    EXPECT_FALSE(walk->CheckNames(*map, "walk.json", &error));
    EXPECT_EQ(error,
              "walk.json: /events/1/axes: expected axes of the input map, got \"Forward\"; "
              "known axes: \"Horizontal\", \"Vertical\"");
}

TEST(FrameClockTest, TicksAtTheirOwnRateWhateverTheDisplayDoes) {
    // The first three rows each add up to 1 s of display time, which is 20 ticks of 0.05 s. In the
    // last row a single 1 s frame would owe 20 ticks too, but only 5 are made up, so a long stall
    // does not cause a burst of ticks.
    const struct {
        const char* name;
        float display;  // seconds per display frame
        int frames;
        int ticks;  // due after `frames` display frames
    } cases[] = {
        {"60 Hz display", 1.0f / 60, 60, 20},
        {"144 Hz display", 1.0f / 144, 144, 20},
        {"a display slower than the tick", 1.0f / 12, 12, 20},
        {"a one-second stall catches up a quarter second", 1.0f, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameClock clock(0.05f);
        int ticks = 0;
        for (int i = 0; i < c.frames; ++i) {
            // One call may return several ticks: a display frame of 1/12 s is longer than a tick,
            // so some calls return 2.
            ticks += clock.Advance(c.display);
            EXPECT_GE(clock.Blend(), 0);
            EXPECT_LE(clock.Blend(), 1);
        }
        // One tick of slack, because sums of rounded frame times can end just short of or just
        // past a tick.
        EXPECT_NEAR(ticks, c.ticks, 1);
    }
    // At 60 Hz the pictures between two ticks step evenly through them.
    FrameClock clock(0.05f);
    EXPECT_EQ(clock.Advance(1.0f / 60), 0);
    // 1/60 s is a third of the 0.05 s tick. The third frame completes the tick, so Advance returns
    // 1 and the blend starts again from 0.
    EXPECT_NEAR(clock.Blend(), 1.0f / 3, 1e-3f);
    EXPECT_EQ(clock.Advance(1.0f / 60), 0);
    EXPECT_NEAR(clock.Blend(), 2.0f / 3, 1e-3f);
    EXPECT_EQ(clock.Advance(1.0f / 60), 1);
    EXPECT_NEAR(clock.Blend(), 0, 1e-3f);
}

}  // namespace
}  // namespace hc
