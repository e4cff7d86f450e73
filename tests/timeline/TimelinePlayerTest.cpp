// The director on a small cutscene: two shots switched by activation tracks, a hero whose
// animator gets states, a camera moved by keys and a level that receives signals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/world/World.h"

using namespace hc;
using json = nlohmann::json;

namespace hc::timelinetest {

// Stands in for the animator: records the states it is asked to play.
class Animator : public Component {
    // The scene JSON names this component by its type name "Animator", which is how it lands on
    // the Hero object in place of the engine's own.
    HC_TYPE(Animator)
  public:
    // One entry per call, oldest first, so back() is the state asked for last, also after a seek
    // back or a loop.
    std::vector<std::string> played;
    static void Reflect(TypeBuilder<Animator>& b) {
        // The timeline code knows nothing of this class, so its call arrives through the method
        // registered here as "Play". Rename the string and the states no longer reach `played`.
        b.Base<Component>().Method("Play", &Animator::Play);
    }
    void Play(std::string state) { played.push_back(state); }
};

// Counts switches on and off and the operations signals call.
class Recorder : public Component {
    // Sits on both shots and on the level: on a shot the switch counters matter, on the level the
    // marks.
    HC_TYPE(Recorder)
  public:
    // The shots are loaded inactive, so the first switch on that is counted comes from the
    // timeline and not from loading the scene.
    int enables = 0, disables = 0;
    // Signal arguments in firing order. In the cutscene each argument hints at its time (0 at 0.5
    // s, 1 at 1 s, 3 at 3 s), so {0, 1, 3} means all three fired, once each and in time order.
    std::vector<int> marks;
    static void Reflect(TypeBuilder<Recorder>& b) {
        // Must match the "method" value of the signals in kCutscene.
        b.Base<Component>().Method("Mark", &Recorder::Mark);
    }
    void Mark(int n) { marks.push_back(n); }
    void OnSwitchOn() override { ++enables; }
    void OnSwitchOff() override { ++disables; }
};

}  // namespace hc::timelinetest

using hc::timelinetest::Animator;
using hc::timelinetest::Recorder;

namespace {

// Twenty frames make one second. The shot changes at 1.52 and 3.52 s fall between frames (1.50 and
// 1.55, 3.50 and 3.55), so rounding in the summed time can't move them to another frame.
constexpr float kDt = 0.05f;

// 4 s: the wide shot for [0, 1.52), the close shot for [1.52, 3.52), hero states at 0 and 2,
// the camera from z = 0 to z = 10 over 1..3 s, signals at 0.5, 1, 3 (3 retroactive).
const char* kCutscene = R"({ "duration": 4, "tracks": [
  { "type": "activation", "object": "Shots/Wide", "on": [[0, 1.52]], "afterEnd": "inactive" },
  { "type": "activation", "object": "Shots/Close", "on": [[1.52, 3.52]] },
  { "type": "animation", "object": "/Hero", "states": [ { "time": 2, "state": "Wave" },
                                                        { "time": 0, "state": "Idle" } ] },
  { "type": "animation", "object": "/Camera", "space": "world",
    "keys": [ { "time": 1, "position": [0, 2, 0], "rotation": [0, 0, 0] },
              { "time": 3, "position": [0, 2, 10], "rotation": [0, 90, 0] } ] },
  { "type": "signal", "object": "/Level", "signals": [
      { "time": 1, "component": "Recorder", "method": "Mark", "arg": 1 },
      { "time": 0.5, "component": "Recorder", "method": "Mark", "arg": 0 },
      { "time": 3, "component": "Recorder", "method": "Mark", "arg": 3, "retroactive": true } ] } ] })";

// Gives each test a loaded scene with a stopped director and a parsed cutscene in `asset_`;
// nothing plays until the test calls Play or Evaluate. Track paths such as "Shots/Wide" are looked
// up below the director, those with a leading slash such as "/Hero" from the top of the scene.
class TimelinePlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A stand-in animator that records what the timeline plays, not the engine's.
        RegisterTimelineComponents();
        // Both types have to be registered before the scene is loaded below, because its JSON
        // refers to components by type name.
        TypeRegistry::Get().Of<Animator>();
        TypeRegistry::Get().Of<Recorder>();
        Log::SetConsoleLevel(LogLevel::Off);
        // The test's name is part of the folder name, so tests run side by side in separate
        // processes don't delete each other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("hc_timeline_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Also creates `dir_` itself. Two tests write their asset files into the subfolder and
        // name them relative to the assets root set next.
        std::filesystem::create_directories(dir_ / "timelines");
        world_.scenes().SetAssetsRoot(dir_.string());
        // The braces nest by meaning: the innermost pair is a key with its value, the next makes
        // an object of it, the outer one a list with that single component.
        const json shot = {{"active", false}, {"components", {{{"type", "Recorder"}}}}};
        // These are deep copies, so the names set below stay separate and each shot gets its own
        // Recorder.
        json wide = shot, close = shot;
        wide["name"] = "Wide";
        close["name"] = "Close";
        const json scene = {
            {"name", "Cut"},
            {"objects",
             {{{"name", "Director"},
               {"components", {{{"type", "TimelinePlayer"}, {"playOnAwake", false}}}},
               {"children", {{{"name", "Shots"}, {"children", {wide, close}}}}}},
              {{"name", "Hero"}, {"components", {{{"type", "Animator"}}}}},
              {{"name", "Camera"}},
              {{"name", "Level"}, {"components", {{{"type", "Recorder"}}}}}}}};
        LoadResult r = world_.scenes().LoadSceneFromJson(scene, "cut.json");
        // The streamed message is evaluated only on failure, so errors.at(0) is not reached when
        // the list is empty.
        ASSERT_TRUE(r.ok()) << r.errors.at(0);
        // Points into `world_` and owns nothing; it is good only while the Director object exists.
        director_ = world_.Find("/Director")->Get<TimelinePlayer>();
        std::string error;
        // Parsed from the string in memory. No file "cut.json" is written; it is just the name
        // handed to the parser.
        asset_ = TimelineAsset::Parse(json::parse(kCutscene), "cut.json", &error);
        ASSERT_TRUE(asset_) << error;
        // Counts each `stopped` notice, whether from a Stop call or from reaching the end. It is
        // not reset within a test.
        director_->stopped.Listen([this] { ++stops_; });
    }
    // The console level is shared by the whole process, so it is put back for the tests that
    // follow.
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        Log::SetConsoleLevel(LogLevel::Info);
    }
    // Searches from the director's transform, which also works while the shot is switched off.
    // `name` must be "Wide" or "Close", since the result is dereferenced unchecked.
    SceneObject& Shot(const char* name) const {
        return director_->transform().Find(std::string("Shots/") + name)->sceneObject();
    }
    Recorder& Level() const { return *world_.Find("/Level")->Get<Recorder>(); }
    Animator& Hero() const { return *world_.Find("/Hero")->Get<Animator>(); }
    Transform& Camera() const { return world_.Find("/Camera")->transform(); }
    // Advances the whole world and not just the director, so the world's time scale applies to the
    // playhead.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world_.Frame(kDt);
    }

    std::filesystem::path dir_;
    World world_;
    TimelinePlayer* director_ = nullptr;
    std::shared_ptr<const TimelineAsset> asset_;
    int stops_ = 0;
};

}  // namespace

TEST_F(TimelinePlayerTest, ActivationStatesAndSignalsFollowThePlayhead) {
    director_->Play(asset_);
    EXPECT_EQ(director_->state(), PlayState::Playing);
    // On at once, before any frame.
    EXPECT_TRUE(Shot("Wide").switchedOn());
    // The JSON lists "Wave" (2 s) before "Idle" (0 s), yet only "Idle" has been played: states go
    // by their time, not by their place in the list.
    EXPECT_EQ(Hero().played, std::vector<std::string>{"Idle"});

    struct Check {
        // Counted from Play, not from the previous row.
        int frame;  // frames of 0.05 s played
        bool wide, close;
        std::vector<int> marks;
    } checks[] = {
        {9, true, false, {}},           // 0.45 s
        {10, true, false, {0}},         // 0.5 s: the first signal
        {30, true, false, {0, 1}},      // 1.5 s
        {31, false, true, {0, 1}},      // 1.55 s: shots swap
        {59, false, true, {0, 1}},      // 2.95 s
        {60, false, true, {0, 1, 3}},   // 3 s
        {71, false, false, {0, 1, 3}},  // 3.55 s
    };
    int played = 0;
    for (const auto& c : checks) {
        SCOPED_TRACE(c.frame);
        // Plays only the difference to the row before, for example 30 - 10 = 20 frames for the
        // third row.
        Frames(c.frame - played);
        played = c.frame;
        EXPECT_NEAR(director_->time(), c.frame * kDt, 1e-4);
        EXPECT_EQ(Shot("Wide").switchedOn(), c.wide);
        EXPECT_EQ(Shot("Close").switchedOn(), c.close);
        EXPECT_EQ(Level().marks, c.marks);
    }
    // One entry per state change, not one per frame, although the playhead stayed in each state
    // for many frames.
    EXPECT_EQ(Hero().played, (std::vector<std::string>{"Idle", "Wave"}));
    // Each shot's components saw exactly one switch on and one off.
    EXPECT_EQ(Shot("Wide").Get<Recorder>()->enables, 1);
    EXPECT_EQ(Shot("Wide").Get<Recorder>()->disables, 1);
    EXPECT_EQ(Shot("Close").Get<Recorder>()->enables, 1);
    EXPECT_EQ(Shot("Close").Get<Recorder>()->disables, 1);
    // The last row ends at 3.55 s, short of the 4 s duration, so the director has not stopped yet.
    EXPECT_EQ(stops_, 0);
}

TEST_F(TimelinePlayerTest, JumpingNearTheEndAppliesTheEndStateThenStops) {
    director_->Play(asset_);
    // The signals at 0.5 and 1 s have fired by now, so the jump to 3.9 s passes only the one at 3
    // s.
    Frames(20);  // 1 s in
    director_->set_time(director_->duration() - 0.1);
    // A much tighter tolerance than elsewhere, because the time is set directly and not summed
    // from frames.
    EXPECT_NEAR(director_->time(), 3.9, 1e-9);
    // Every track is at 3.9 s at once: no shot on, the last state, the camera at its last key;
    // the jumped-over signal fires only because it is retroactive.
    EXPECT_FALSE(Shot("Wide").switchedOn());
    EXPECT_FALSE(Shot("Close").switchedOn());
    EXPECT_EQ(Hero().played.back(), "Wave");
    EXPECT_NEAR(Camera().position().z, 10.0f, 1e-4f);
    EXPECT_NEAR(Camera().euler().y, 90.0f, 1e-2f);
    EXPECT_EQ(Level().marks, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(director_->state(), PlayState::Playing);

    // The last stretch plays out and the director stops by itself, once.
    Frames(1);
    EXPECT_EQ(stops_, 0);
    // Reaches a nominal 4.05 s. One more frame would land right on 4.00 s, where rounding could
    // decide whether the director has stopped.
    Frames(2);
    EXPECT_EQ(stops_, 1);
    EXPECT_EQ(director_->state(), PlayState::Paused);
    EXPECT_FALSE(director_->isBound());
    EXPECT_EQ(director_->time(), 0.0);
    // Half a second more shows that the stopped director neither reports a second stop nor fires
    // signals again.
    Frames(10);
    EXPECT_EQ(stops_, 1);
    EXPECT_EQ(Level().marks, (std::vector<int>{0, 1, 3}));
}

TEST_F(TimelinePlayerTest, MidwayInterpolationAndSeekingBack) {
    // Set while stopped, the time is only stored; Evaluate applies it without playing.
    director_->playableAsset = asset_;
    director_->set_time(2.0);
    EXPECT_EQ(Camera().position().z, 0.0f);
    director_->Evaluate();
    EXPECT_EQ(director_->state(), PlayState::Paused);
    // 2 s is halfway between the keys at 1 and 3 s: (2 - 1) / (3 - 1) = 0.5, which gives z = 5 of
    // 10 and a yaw of 45 of 90 degrees.
    EXPECT_NEAR(Camera().position().z, 5.0f, 1e-4f);
    EXPECT_NEAR(Camera().euler().y, 45.0f, 1e-2f);
    EXPECT_TRUE(Shot("Close").switchedOn());
    // Back before the swap: the wide shot returns; before the first key the camera holds it.
    director_->set_time(0.25);
    EXPECT_TRUE(Shot("Wide").switchedOn());
    EXPECT_FALSE(Shot("Close").switchedOn());
    EXPECT_NEAR(Camera().position().z, 0.0f, 1e-4f);
    EXPECT_EQ(Hero().played.back(), "Idle");
    // Evaluating at 2 s went past the signals at 0.5 and 1 s without firing them, as they are not
    // retroactive. Check this before the jump to 99, which passes the retroactive one.
    EXPECT_TRUE(Level().marks.empty());
    // Out-of-range times are clamped.
    director_->set_time(99);
    EXPECT_EQ(director_->time(), 4.0);
    director_->set_time(-3);
    EXPECT_EQ(director_->time(), 0.0);
}

TEST_F(TimelinePlayerTest, PauseAndZeroTimeScaleHoldThePlayhead) {
    struct Case {
        const char* name;
        bool pause;
        float timeScale;
    } cases[] = {{"Pause", true, 1}, {"time scale 0", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        director_->Play(asset_);
        Frames(10);
        if (c.pause) director_->Pause();
        world_.time().timeScale = c.timeScale;
        // Two seconds of frames. If the playhead moved, it would be at 2.5 s and the wide shot
        // would be off.
        Frames(40);
        EXPECT_NEAR(director_->time(), 0.5, 1e-4);
        EXPECT_TRUE(Shot("Wide").switchedOn());
        // A time scale of 0 holds the time but leaves the state at Playing; only Pause changes the
        // state.
        EXPECT_EQ(director_->state(), c.pause ? PlayState::Paused : PlayState::Playing);
        // Must be back at 1 before the next frames, or the playhead would stay at 0.5 s in the
        // second case.
        world_.time().timeScale = 1;
        // In the second case the director is still Playing here, and Play without an asset must
        // not restart it: 0.5 s + 10 frames = 1.0 s.
        director_->Play();  // goes on from where it was
        Frames(10);
        EXPECT_NEAR(director_->time(), 1.0, 1e-4);
        // Puts the time back to 0, so the next case starts from the beginning.
        director_->Stop();
    }
}

TEST_F(TimelinePlayerTest, StopLeavesEachTrackInItsAfterEndState) {
    struct Case {
        // "active" and "inactive" force a result, "leave" keeps the shot on as it was when
        // stopped, and "revert" restores what it was before Play, hence its two rows with opposite
        // starts.
        const char* afterEnd;
        bool activeBefore;
        bool expect;
    } cases[] = {
        {"leave", false, true},   {"active", false, true}, {"inactive", false, false},
        {"revert", false, false}, {"revert", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.afterEnd) + (c.activeBefore ? " from on" : " from off"));
        json j = json::parse(kCutscene);
        // Track 0 is the wide shot's, whose "inactive" is replaced on a freshly parsed copy for
        // each case.
        j["tracks"][0]["afterEnd"] = c.afterEnd;
        const auto asset = TimelineAsset::Parse(j, "cut.json");
        ASSERT_TRUE(asset);
        // Has to come before Play, as this is the state that "revert" goes back to.
        Shot("Wide").SetActive(c.activeBefore);
        // `stops_` keeps growing over the cases, so each one compares with its own starting count.
        const int stopsBefore = stops_;
        director_->Play(asset);
        // 0.25 s lies within the wide shot's range [0, 1.52), so the shot is on whatever it was
        // before.
        Frames(5);
        ASSERT_TRUE(Shot("Wide").switchedOn());
        director_->Stop();
        EXPECT_EQ(Shot("Wide").switchedOn(), c.expect);
        EXPECT_EQ(stops_, stopsBefore + 1);
        EXPECT_EQ(director_->time(), 0.0);
        // A second Stop has nothing to stop.
        director_->Stop();
        EXPECT_EQ(stops_, stopsBefore + 1);
    }
}

TEST_F(TimelinePlayerTest, HoldAndLoopAtTheEnd) {
    director_->extrapolationMode = DirectorWrapMode::Hold;
    director_->Play(asset_);
    // 5 s of frames, one second past the end. The time is then exactly the duration, so an exact
    // comparison is right.
    Frames(100);
    EXPECT_EQ(director_->time(), 4.0);
    EXPECT_EQ(director_->state(), PlayState::Playing);
    EXPECT_EQ(stops_, 0);
    EXPECT_EQ(Level().marks, (std::vector<int>{0, 1, 3}));  // each once

    director_->Stop();
    // Stopping the director does not touch the recorder, so the marks of the first half are
    // removed by hand.
    Level().marks.clear();
    director_->extrapolationMode = DirectorWrapMode::Loop;
    director_->Play(asset_);
    Frames(84);  // 4.2 s: wrapped once
    EXPECT_NEAR(director_->time(), 0.2, 1e-4);
    EXPECT_TRUE(Shot("Wide").switchedOn());
    EXPECT_FALSE(Shot("Close").switchedOn());
    // Wrapping to the start played "Idle" again after "Wave".
    EXPECT_EQ(Hero().played.back(), "Idle");
    // Goes on to 0.7 s of the second round, past the signal at 0.5 s but not the one at 1 s, so
    // just one more 0 is added.
    Frames(10);
    EXPECT_EQ(Level().marks, (std::vector<int>{0, 1, 3, 0}));
    EXPECT_EQ(stops_, 1);  // only the Stop above
}

TEST_F(TimelinePlayerTest, PlaysOnAwakeFromASceneFieldAndBindsRelativeAndAbsolutePaths) {
    std::ofstream(dir_ / "timelines" / "awake_cut.json") << kCutscene;
    // A second world, because the fixture's director has playOnAwake set to false. This scene
    // leaves the setting out and so relies on the default.
    World w;
    w.scenes().SetAssetsRoot(dir_.string());
    const json scene = {
        {"objects",
         {{{"name", "Director"},
           {"components",
            {{{"type", "TimelinePlayer"},
              {"playableAsset", {{"asset", "timelines/awake_cut.json"}}}}}},
           {"children",
            {{{"name", "Shots"}, {"children", {{{"name", "Wide"}, {"active", false}}}}}}}},
          {{"name", "Hero"}, {"components", {{{"type", "Animator"}}}}},
          {{"name", "Level"}, {"components", {{{"type", "Recorder"}}}}}}}};
    // Has to exist before the load, since the director starts playing and binds its tracks during
    // it.
    Log::Capture cap;
    ASSERT_TRUE(w.scenes().LoadSceneFromJson(scene, "awake.json").ok());
    auto* d = w.Find("/Director")->Get<TimelinePlayer>();
    ASSERT_TRUE(d->playableAsset);
    EXPECT_EQ(d->state(), PlayState::Playing);
    EXPECT_TRUE(w.Find("/Director/Shots/Wide"));
    EXPECT_EQ(w.Find("/Hero")->Get<Animator>()->played, std::vector<std::string>{"Idle"});
    // The missing close shot and camera are one warning each, naming the path.
    EXPECT_EQ(cap.Count(LogLevel::Warning, "'Shots/Close'"), 1);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "'/Camera'"), 1);
    // 5 s of frames for a 4 s cutscene, enough to reach the end and stop.
    for (int i = 0; i < 100; ++i) w.Frame(kDt);  // plays through without its missing objects
    EXPECT_EQ(d->state(), PlayState::Paused);
}

TEST(TimelineAssetTest, BrokenAssetsNameTheFileThePlaceAndTheExpectation) {
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {R"({ "tracks": [ )", "bad.json: /tracks/0: expected valid JSON (parse error at line 1"},
        {R"([])", "bad.json: /: expected an object, got a list"},
        {R"({ "duration": 3 })", "bad.json: /: missing \"tracks\""},
        {R"({ "duration": -1, "tracks": [] })",
         "bad.json: /duration: expected a time of 0 s or more"},
        {R"({ "tracks": [], "lenght": 3 })", "bad.json: /lenght: unknown key"},
        {R"({ "tracks": [ { "type": "sound", "object": "A" } ] })",
         "bad.json: /tracks/0/type: expected \"activation\", \"animation\" or \"signal\", got "
         "'sound'"},
        {R"({ "tracks": [ { "type": "activation", "on": [] } ] })",
         "bad.json: /tracks/0: missing \"object\""},
        {R"({ "tracks": [ { "type": "activation", "object": "A", "on": [[2, 1]] } ] })",
         "bad.json: /tracks/0/on/0: expected the end at or after the start"},
        {R"({ "tracks": [ { "type": "activation", "object": "A", "on": [[0, "x"]] } ] })",
         "bad.json: /tracks/0/on/0/1: expected a time in seconds, got a string"},
        {R"({ "tracks": [ { "type": "activation", "object": "A", "on": [], "afterEnd": "gone" } ] })",
         "bad.json: /tracks/0/afterEnd: expected \"leave\", \"active\", \"inactive\" or "
         "\"revert\""},
        {R"({ "tracks": [ { "type": "activation", "object": "A", "on": [], "keys": [] } ] })",
         "bad.json: /tracks/0/keys: not a key of activation tracks"},
        {R"({ "tracks": [ { "type": "animation", "object": "A" } ] })",
         "bad.json: /tracks/0: expected \"states\" or \"keys\""},
        {R"({ "tracks": [ { "type": "animation", "object": "A", "keys": [ { "time": 1, "position": [1, 2] } ] } ] })",
         "bad.json: /tracks/0/keys/0/position: expected an array of 3 numbers"},
        {R"({ "tracks": [ { "type": "animation", "object": "A", "keys": [ { "time": 1 } ] } ] })",
         "bad.json: /tracks/0/keys/0: expected \"position\" or \"rotation\""},
        {R"({ "tracks": [ { "type": "signal", "object": "A", "signals": [ { "time": 1 } ] } ] })",
         "bad.json: /tracks/0/signals/0: missing \"method\""},
        {R"({ "tracks": [ { "type": "signal", "object": "A", "signals": [ { "time": 1, "method": "M", "arg": [1] } ] } ] })",
         "bad.json: /tracks/0/signals/0/arg: expected a number in range, true or false or a "
         "string, got a list"},
    };
    const auto dir = std::filesystem::temp_directory_path() / "hc_timeline_bad";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "bad.json").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Load reads it. Opening it again empties the file of the previous case.
        std::ofstream(path) << c.text;
        std::string error;
        EXPECT_EQ(TimelineAsset::Load(path, &error), nullptr);
        // A substring match: `expect` may leave out the folder before the file name and the end of
        // a message, as the first row does with the JSON parser's own text.
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        // Every message must fit on one line, even when it quotes the JSON parser.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(TimelineAsset::Load((dir / "none.json").string(), &error), nullptr);
    EXPECT_NE(error.find("none.json: cannot open"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

TEST(TimelineAssetTest, DurationDefaultsToTheLatestMomentAndTheSampleLoads) {
    const auto a = TimelineAsset::Parse(json::parse(R"({ "tracks": [
        { "type": "activation", "object": "A", "on": [[1, 2.5]] },
        { "type": "signal", "object": "A", "signals": [ { "time": 7, "method": "M" } ] } ] })"),
                                        "t.json");
    ASSERT_TRUE(a);
    // No "duration" is given, so the latest moment over all tracks counts: the signal at 7 s, not
    // the activation's end at 2.5 s.
    EXPECT_EQ(a->duration, 7.0);
    std::string error;
    // Joined at compile time, so HC_SOURCE_DIR must be a string literal. This reads the project's
    // real asset, so changing that cutscene's length means changing the 12 s below.
    const auto intro = TimelineAsset::Load(HC_SOURCE_DIR "/assets/timelines/intro.json", &error);
    ASSERT_TRUE(intro) << error;
    EXPECT_EQ(intro->duration, 12.0);
}

TEST_F(TimelinePlayerTest, ASceneFieldNamingABrokenAssetIsOneLoadError) {
    // Valid JSON of the wrong shape, so the failure comes from checking the asset and not from
    // parsing the text.
    std::ofstream(dir_ / "timelines" / "broken_cut.json") << R"({ "tracks": 3 })";
    World w;
    w.scenes().SetAssetsRoot(dir_.string());
    const json scene = {{"objects",
                         {{{"name", "D"},
                           {"components",
                            {{{"type", "TimelinePlayer"},
                              {"playableAsset", {{"asset", "timelines/broken_cut.json"}}}}}}}}}};
    Log::Capture cap;
    LoadResult r = w.scenes().LoadSceneFromJson(scene, "s.json");
    // An ASSERT, because the checks below index errors[0].
    ASSERT_EQ(r.errors.size(), 1u);
    // The one error carries both places: the field in the scene that names the asset, and the spot
    // inside the asset that is wrong.
    EXPECT_NE(r.errors[0].find("s.json: /objects/0/components/0/playableAsset"), std::string::npos)
        << r.errors[0];
    EXPECT_NE(r.errors[0].find("broken_cut.json: /tracks: expected a list, got a whole number"),
              std::string::npos)
        << r.errors[0];
}
