// The input map and input script files: the shipped map, scripted replay, and load errors.
#include "engine/input/InputMap.h"
#include "engine/input/InputScript.h"
#include "engine/reflect/TypeBuilder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace hc {
namespace {

// HC_SOURCE_DIR has to come from the build as a string. These tests read the real asset, so
// renaming or rebinding a control in that JSON can fail them without any code change.
const std::string kMapPath = std::string(HC_SOURCE_DIR) + "/assets/input_map.json";

// Reusing a name overwrites the earlier file, because an ofstream truncates by default. The table
// tests below count on that when they write row after row to one path.
std::string WriteTemp(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file. Binding it to a local would leave the text possibly unwritten until the return.
    std::ofstream(path) << text;
    return path;
}

TEST(InputMapFile, TheShippedMapHasEveryNameTheGameReads) {
    std::string error;
    auto map = InputMap::Load(kMapPath, &error);
    // A fatal check, because the map is dereferenced below; on failure it prints the loader's own
    // message.
    ASSERT_TRUE(map) << error;
    // Non-fatal checks in the loop let one run report each missing name instead of stopping at the
    // first.
    for (const char* axis :
         {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel", "UpDown", "Camera X",
          "Camera Y", "HorizontalJoystick", "VerticalJoystick"})
        EXPECT_TRUE(map->FindAxis(axis)) << axis;
    for (const char* button : {"Jump", "Fire1", "Fire2", "Fire3", "Sprint", "VehicleInteraction",
                               "Submit", "Cancel", "Pause"})
        EXPECT_TRUE(map->FindButton(button)) << button;
}

// Mouse look as the README says: motion turns the view only while the right button is held, so
// moving to an on-screen button does not swing it; the right button fires nothing by itself.
TEST(InputMapFile, TheShippedMouseLooksOnlyWhileTheRightButtonIsHeld) {
    // Null is accepted for the error text when the caller only needs to know whether loading
    // worked.
    auto map = InputMap::Load(kMapPath, nullptr);
    ASSERT_TRUE(map);
    Input in(*map);
    // The right button is still up here, so this motion must read 0. It must also be dropped
    // rather than saved: the second frame below expects 2.0 from its own 20 units, not 4.0 from
    // both.
    in.AddMouseDelta({20, -10});
    in.BeginFrame(0.05f);
    EXPECT_EQ(in.Axis("Mouse X"), 0);
    EXPECT_EQ(in.Axis("Mouse Y"), 0);
    // The press and the motion arrive before the same BeginFrame, so the button gates motion from
    // the very frame it goes down.
    in.SetKey("mouse 1", true);
    in.AddMouseDelta({20, -10});
    in.BeginFrame(0.05f);
    // 20 units give 2.0, a factor of 0.1. The vertical -10 gives +1.0, because upward motion is
    // negative in the delta but positive on the axis.
    EXPECT_FLOAT_EQ(in.Axis("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(in.Axis("Mouse Y"), 1.0f);
    // The right button is still held here, so this walks the named buttons of the loaded map and
    // fails for one that lists it as a source.
    for (const auto& [name, binding] : map->buttons) EXPECT_FALSE(in.ButtonHeld(name)) << name;
}

TEST(InputMapFile, TheShippedMapDrivesTheKeyboardControls) {
    auto map = InputMap::Load(kMapPath, nullptr);
    ASSERT_TRUE(map);
    // A row checks either an axis or a button. When `axis` is null, `sign` is unused and `button`
    // must be set.
    struct Case {
        const char* key;
        const char* axis;  // nullptr: check `button`
        float sign;
        const char* button;
    };
    // A key may appear in more than one row when it drives several names: "e" moves the scroll
    // axis and is also VehicleInteraction, and "escape" is both Cancel and Pause.
    const Case cases[] = {
        {"w", "Vertical", 1, nullptr},
        {"up", "Vertical", 1, nullptr},
        {"s", "Vertical", -1, nullptr},
        {"down", "Vertical", -1, nullptr},
        {"d", "Horizontal", 1, nullptr},
        {"right", "Horizontal", 1, nullptr},
        {"a", "Horizontal", -1, nullptr},
        {"left", "Horizontal", -1, nullptr},
        {"page up", "UpDown", 1, nullptr},
        {"page down", "UpDown", -1, nullptr},
        {"space", nullptr, 0, "Jump"},
        {"left shift", nullptr, 0, "Sprint"},
        {"right shift", nullptr, 0, "Sprint"},
        {"mouse 2", nullptr, 0, "Fire1"},
        {"g", nullptr, 0, "Fire1"},
        {"r", nullptr, 0, "Fire2"},
        {"mouse 0", nullptr, 0, "Fire3"},
        {"f", nullptr, 0, "Fire3"},
        {"e", "Mouse ScrollWheel", 1, nullptr},
        {"q", "Mouse ScrollWheel", -1, nullptr},
        {"e", nullptr, 0, "VehicleInteraction"},
        {"return", nullptr, 0, "Submit"},
        {"gamepad a", nullptr, 0, "Submit"},
        {"escape", nullptr, 0, "Cancel"},
        {"gamepad b", nullptr, 0, "Cancel"},
        {"escape", nullptr, 0, "Pause"},
        {"gamepad start", nullptr, 0, "Pause"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A new Input for each row keeps a key from an earlier row from staying held. Otherwise
        // "w" would still be down when "s" is tried and the two would cancel.
        Input in(*map);
        in.SetKey(c.key, true);
        in.BeginFrame(0.05f);
        if (c.axis) {
            // The raw value reaches the full 1 or -1 in the first frame, with no smoothing.
            EXPECT_EQ(in.AxisRaw(c.axis), c.sign);
            // The smoothed value depends on the map's tuning, so only its direction is checked:
            // for "s", a negative value times -1 is above 0.
            EXPECT_GT(in.Axis(c.axis) * c.sign, 0);
        } else {
            EXPECT_TRUE(in.ButtonPressed(c.button));
            // No virtual button was set, so this passes only because the virtual query falls back
            // to the platform button of the same name.
            EXPECT_TRUE(in.VirtualPressed(c.button));
        }
    }
}

TEST(InputMapFile, ErrorsNameTheFileThePathAndTheExpectation) {
    // `path` is the JSON Pointer the message must show, and `expectation` is a fragment of its
    // wording.
    struct Case {
        const char* text;
        const char* path;
        const char* expectation;
    };
    // List entries are reported by index, so the bad second key "dd" is at /axes/H/positive/1. A
    // slash inside a name is escaped as ~1, which turns "a/b" into "a~1b" and keeps it from
    // looking like two levels. Misspelled members are errors too, not silently ignored.
    const Case cases[] = {
        {R"([1, 2])", "/", "an object"},
        {R"({"axes": []})", "/axes", "an object of named axes"},
        {R"({"axes": {"H": {"positive": ["d", "dd"]}}})", "/axes/H/positive/1", "known control"},
        {R"({"axes": {"H": {"positive": 3}}})", "/axes/H/positive", "a list of control names"},
        {R"({"axes": {"H": {"gravity": -1}}})", "/axes/H/gravity", "a number >= 0"},
        {R"({"axes": {"H": {"sensitivity": "fast"}}})", "/axes/H/sensitivity", "a number"},
        {R"({"axes": {"H": {"deadZone": 1}}})", "/axes/H/deadZone", "from 0 up to"},
        {R"({"axes": {"H": {"gamepadAxis": "leftz"}}})", "/axes/H/gamepadAxis", "gamepad axis"},
        {R"({"axes": {"H": {"mouseAxis": "z"}}})", "/axes/H/mouseAxis", "\"wheel\""},
        {R"({"axes": {"H": {"mouseWhile": ["mouse 1", "paw"]}}})", "/axes/H/mouseWhile/1",
         "known control"},
        {R"({"axes": {"H": {"snap": 1}}})", "/axes/H/snap", "true or false"},
        {R"({"axes": {"H": {"postive": ["d"]}}})", "/axes/H/postive", "one of positive"},
        {R"({"buttons": {"Jump": [3]}})", "/buttons/Jump/0", "control name"},
        {R"({"buttons": {"a/b": ["nope"]}})", "/buttons/a~1b/0", "known control"},
        {R"({"button": {}})", "/button", "only \"axes\" and \"buttons\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = WriteTemp("bad_map.json", c.text);
        std::string error;
        EXPECT_FALSE(InputMap::Load(path, &error));
        // The start of the message is pinned as one piece: file, pointer, then "expected".
        // Checking the parts separately would let them appear in the wrong order.
        EXPECT_NE(error.find(path + ": " + c.path + ": expected"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expectation), std::string::npos) << error;
    }
    // A file that cannot be opened has no position inside it, so this message carries no pointer.
    std::string error;
    EXPECT_FALSE(InputMap::Load(::testing::TempDir() + "/missing_map.json", &error));
    EXPECT_NE(error.find("missing_map.json: cannot open"), std::string::npos) << error;
    // The text ends just after the inner brace opens, so the parser fails while inside "axes" and
    // the message must point there. `error` still holds the previous message, so finding this
    // file's name also shows that the second Load wrote to it.
    const std::string broken = WriteTemp("broken_map.json", R"({"axes": {)");
    EXPECT_FALSE(InputMap::Load(broken, &error));
    EXPECT_NE(error.find("broken_map.json: /axes: expected valid JSON (parse error at line 1"),
              std::string::npos)
        << error;
}

// Replays scripts against one Input that uses the shipped map. GoogleTest builds a new fixture for
// each test, so held keys and scripted values do not carry over between tests.
class InputScriptReplay : public ::testing::Test {
  protected:
    void SetUp() override {
        auto map = InputMap::Load(kMapPath, nullptr);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no script runs against
        // an Input without its map.
        ASSERT_TRUE(map);
        input.SetMap(*map);
    }
    // Runs frames [from, to] the way the frame loop does: script first, then BeginFrame.
    void Run(const InputScript& script, int from, int to) {
        // Both ends are included. Input state carries over between calls, so a test continues with
        // the next frame number: Run(s, 0, 1), then Run(s, 2, 2). Skipping a number would skip its
        // events.
        for (int f = from; f <= to; ++f) {
            // BeginFrame publishes what was fed before it. Swapping these two lines would make
            // each scripted change visible one frame late.
            script.ApplyFrame(f, input);
            input.BeginFrame(0.05f);
        }
    }
    // A rejected script is recorded as a test failure and replaced by an empty one, so the caller
    // never dereferences an empty result. Text that is not JSON at all makes json::parse throw
    // instead.
    static InputScript Parse(const char* text) {
        std::string error;
        auto s = InputScript::FromJson(nlohmann::json::parse(text), "test.json", &error);
        EXPECT_TRUE(s) << error;
        return s ? *s : InputScript{};
    }
    Input input;
};

TEST_F(InputScriptReplay, EventsAreSortedByFrameKeepingFileOrder) {
    InputScript s = Parse(R"({"events": [
        {"frame": 5, "key": "a", "down": true},
        {"frame": 1, "key": "b", "down": true},
        {"frame": 5, "key": "c", "down": true},
        {"frame": 1, "key": "d", "down": true}]})");
    // Each name is one letter, so the joined string shows the whole order. Frame 1 gives b then d
    // and frame 5 gives a then c, each pair as written in the file. An unstable sort could swap
    // the members of a pair.
    std::string order;
    for (const ScriptEvent& e : s.events()) order += e.name;
    EXPECT_EQ(order, "bdac");
    EXPECT_EQ(s.lastFrame(), 5);
}

TEST_F(InputScriptReplay, ButtonsAxesKeysAndVirtualControlsApplyOnTheirFrame) {
    InputScript s = Parse(R"({"events": [
        {"frame": 0, "axis": "Vertical", "value": 1.0},
        {"frame": 2, "button": "Jump", "down": true}, {"frame": 3, "button": "Jump", "down": false},
        {"frame": 2, "virtualButton": "Fire1", "down": true},
        {"frame": 2, "virtualAxis": "Mouse ScrollWheel", "value": 1},
        {"frame": 2, "key": "c", "down": true},
        {"frame": 3, "key": "mouse 1", "down": true},
        {"frame": 3, "mouse": [20, -10]}, {"frame": 3, "scroll": 2},
        {"frame": 4, "axis": "Vertical", "value": null}]})");
    // Frame 1 has no events, so the axis value read next was set in frame 0 and has lasted.
    Run(s, 0, 1);
    EXPECT_FLOAT_EQ(input.Axis("Vertical"), 1.0f);
    EXPECT_FALSE(input.ButtonHeld("Jump"));
    Run(s, 2, 2);
    EXPECT_FLOAT_EQ(input.Axis("Vertical"), 1.0f);  // holds until changed
    EXPECT_TRUE(input.ButtonPressed("Jump"));
    EXPECT_TRUE(input.VirtualPressed("Jump"));
    EXPECT_TRUE(input.VirtualPressed("Fire1"));
    EXPECT_FALSE(input.ButtonHeld("Fire1"));  // virtual only
    // A virtual axis reports the scripted value as it is, with no sensitivity applied.
    EXPECT_FLOAT_EQ(input.VirtualAxis("Mouse ScrollWheel"), 1);
    EXPECT_TRUE(input.KeyPressed("c"));
    // Frame 3 presses "mouse 1" along with the motion because the shipped map ignores mouse motion
    // without it. The factor of 0.1 turns 20, -10 and a scroll of 2 into 2.0, 1.0 and 0.2.
    Run(s, 3, 3);
    EXPECT_TRUE(input.ButtonReleased("Jump"));
    EXPECT_TRUE(input.KeyHeld("c"));
    EXPECT_NEAR(input.Axis("Mouse X"), 2.0f, 1e-5);
    EXPECT_NEAR(input.Axis("Mouse Y"), 1.0f, 1e-5);
    // The virtual value 1 set in frame 2 does not show up here: the platform axis sees only the
    // real scroll.
    EXPECT_NEAR(input.Axis("Mouse ScrollWheel"), 0.2f, 1e-5);
    // A null value ends the script's hold on the axis, where a value of 0 would keep it pinned at
    // 0.
    Run(s, 4, 4);
    EXPECT_FLOAT_EQ(input.Axis("Vertical"), 0.0f);  // back to the (idle) keys
    // The right button is still down, so this 0 shows that motion lasts a single frame.
    EXPECT_FLOAT_EQ(input.Axis("Mouse X"), 0.0f);
}

TEST_F(InputScriptReplay, PointersAreFingersAndPointerMinusOneTheMouse) {
    input.SetWindowSize(1920, 1080);  // reference-canvas positions are scaled by 2
    // Finger ids are kept as the script gives them, so id 3 stays 3. An "up" event may leave out
    // its position and then uses the pointer's last one.
    InputScript s = Parse(R"({"events": [
        {"frame": 1, "pointer": "down", "id": 0, "position": [480, 270]},
        {"frame": 1, "pointer": "down", "id": 3, "position": [10, 20]},
        {"frame": 2, "pointer": "move", "id": 0, "position": [495, 270]},
        {"frame": 3, "pointer": "up", "id": 0},
        {"frame": 3, "pointer": "up", "id": 3, "position": [11, 20]},
        {"frame": 5, "pointer": "down", "id": -1, "position": [100, 50]},
        {"frame": 6, "pointer": "move", "id": -1, "position": [110, 50]},
        {"frame": 7, "pointer": "up", "id": -1}]})");
    Run(s, 0, 1);
    // A fatal check, because the lines below index both touches.
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touches()[0].fingerId, 0);
    EXPECT_EQ(input.touches()[0].position, Vec2(960, 540));
    EXPECT_EQ(input.touches()[1].fingerId, 3);
    // A finger is not the mouse: the game's mouse buttons (attack, fire) do not see it.
    EXPECT_FALSE(input.MouseHeld(0));
    EXPECT_FALSE(input.ButtonPressed("Fire3"));
    Run(s, 2, 2);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Moved);
    // The move from 480 to 495 is 15 canvas units, which is 30 window pixels at a scale of 2.
    EXPECT_EQ(input.touches()[0].deltaPosition, Vec2(30, 0));
    EXPECT_EQ(input.mouseDelta(), Vec2(0, 0));
    Run(s, 3, 3);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(input.touches()[0].position, Vec2(990, 540));  // lifted where it was
    EXPECT_EQ(input.touches()[1].phase, TouchPhase::Ended);
    // Frame 4 drops the ended touches. Frame 5 then presses the mouse at (100, 50), which lands at
    // (200, 100) and adds no touch.
    Run(s, 4, 5);
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_EQ(input.mousePosition(), Vec2(200, 100));
    EXPECT_TRUE(input.MousePressed(0));
    // The shipped map binds "mouse 0" to Fire3, so the scripted mouse reaches named buttons where
    // the finger above did not.
    EXPECT_TRUE(input.ButtonPressed("Fire3"));
    Run(s, 6, 6);
    // Measured from where the button went down: 110 - 100 = 10 canvas units, or 20 pixels.
    EXPECT_EQ(input.mouseDelta(), Vec2(20, 0));
    EXPECT_TRUE(input.MouseHeld(0));
    Run(s, 7, 7);
    EXPECT_TRUE(input.MouseReleased(0));
    EXPECT_EQ(input.mousePosition(), Vec2(220, 100));  // let go where it was
}

TEST(InputScriptErrors, ErrorsNameTheFileThePathAndTheExpectation) {
    struct Case {
        const char* text;
        const char* path;
        const char* expectation;
    };
    // The order of the loader's checks shows in some rows. A missing "value" is reported before
    // the misspelled "vaule", which is named only once "value" is present. Two kinds in one event
    // are reported at the event itself, since neither member alone is wrong. Null is refused for
    // virtualAxis, although a plain axis takes it to mean release. 1e99 is valid JSON but too
    // large for a float, and the point holding it is refused.
    const Case cases[] = {
        {R"({"event": []})", "/events", "an \"events\" array"},
        {R"({"events": [], "extra": 1})", "/extra", "only \"events\""},
        {R"({"events": [3]})", "/events/0", "an event object"},
        {R"({"events": [{"key": "c", "down": true}]})", "/events/0/frame", "a frame number"},
        {R"({"events": [{"frame": -1, "key": "c", "down": true}]})", "/events/0/frame",
         "integer >= 0"},
        {R"({"events": [{"frame": 1.5, "key": "c", "down": true}]})", "/events/0/frame",
         "a frame number"},
        {R"({"events": [{"frame": 1}]})", "/events/0", "one of axis, button"},
        {R"({"events": [{"frame": 1, "key": "c", "axis": "Vertical", "down": true}]})", "/events/0",
         "one kind per event"},
        {R"({"events": [{"frame": 1, "key": "cc", "down": true}]})", "/events/0/key",
         "a known key name"},
        {R"({"events": [{"frame": 1, "button": "Jump"}]})", "/events/0/down", "true or false"},
        {R"({"events": [{"frame": 1, "axis": "Vertical", "vaule": 1}]})", "/events/0/value",
         "a number"},
        {R"({"events": [{"frame": 1, "axis": "Vertical", "value": 1, "vaule": 1}]})",
         "/events/0/vaule", "no member \"vaule\""},
        {R"({"events": [{"frame": 1, "virtualAxis": "X", "value": null}]})", "/events/0/value",
         "a number"},
        {R"({"events": [{"frame": 0, "key": "c", "down": true},
                        {"frame": 1, "pointer": "press", "id": 0, "position": [1, 2]}]})",
         "/events/1/pointer", "\"down\", \"move\" or \"up\""},
        {R"({"events": [{"frame": 1, "pointer": "down", "id": 0}]})", "/events/0/position",
         "a position"},
        {R"({"events": [{"frame": 1, "pointer": "down", "id": -2, "position": [1, 2]}]})",
         "/events/0/id", "a pointer id"},
        {R"({"events": [{"frame": 1, "pointer": "move", "position": [1]}]})", "/events/0/position",
         "two numbers"},
        {R"({"events": [{"frame": 1, "mouse": "left"}]})", "/events/0/mouse", "two numbers"},
        {R"({"events": [{"frame": 1, "scroll": true}]})", "/events/0/scroll", "a number"},
        {R"({"events": [{"frame": 1, "walkTo": [1, 2]}]})", "/events/0/walkTo/0",
         "a ground point [x, z]"},
        {R"({"events": [{"frame": 1, "walkTo": {"x": 1}}]})", "/events/0/walkTo",
         "an array of ground points"},
        {R"({"events": [{"frame": 1, "walkTo": [[1, 2], [3, 1e99]]}]})", "/events/0/walkTo/1",
         "a ground point [x, z] of two numbers"},
        {R"({"events": [{"frame": 1, "walkTo": [[1, 2]], "radius": 0}]})", "/events/0/radius",
         "a distance in metres above 0"},
        {R"({"events": [{"frame": 1, "walkTo": [[1, 2]], "loop": 1}]})", "/events/0/loop",
         "true or false"},
        {R"({"events": [{"frame": 1, "walkTo": [[1, 2]], "axes": ["Horizontal"]}]})",
         "/events/0/axes", "two axis names [side, forward]"},
        {R"({"events": [{"frame": 1, "walkTo": [[1, 2]], "speed": 2}]})", "/events/0/speed",
         "no member \"speed\" in a walkTo event"},
        {R"({"events": [{"frame": 1, "walkTo": [], "axis": "Vertical", "value": 1}]})", "/events/0",
         "one kind per event"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = WriteTemp("bad_script.json", c.text);
        std::string error;
        // One bad event rejects the whole script, even after good ones: the "press" row fails at
        // /events/1 although event 0 is valid.
        EXPECT_FALSE(InputScript::Load(path, &error));
        EXPECT_NE(error.find(path + ": " + c.path + ": expected"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expectation), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(InputScript::Load(::testing::TempDir() + "/no_such_script.json", &error));
    EXPECT_NE(error.find("no_such_script.json: cannot open"), std::string::npos) << error;
}

}  // namespace
}  // namespace hc
