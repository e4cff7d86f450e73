// Frame timing, axes, pointers and name handling of hc::Input.
#include "engine/input/Input.h"
#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace hc {
namespace {

// Seconds per frame. The axis expectations below are worked out for this step, so changing it
// means recalculating them.
constexpr float kDt = 0.1f;

// A small map built in code, so these tests do not depend on the shipped JSON. The numbers
// expected below follow from the sensitivity, gravity and dead zone set here.
InputMap SmallMap() {
    // The result is dereferenced unchecked, so the names passed in must be ones that FromName
    // knows.
    auto c = [](const char* name) { return *input_control::FromName(name); };
    InputMap map;
    AxisBinding h;
    h.positive = {c("d")};
    h.negative = {c("a")};
    h.gamepadAxis = SDL_CONTROLLER_AXIS_LEFTX;
    h.gravity = 2;
    h.sensitivity = 3;
    h.deadZone = 0.2f;
    map.axes["Horizontal"] = h;
    // Copies the tuning of the horizontal axis, so only the keys, the stick axis and the inversion
    // differ.
    AxisBinding v = h;
    v.positive = {c("w")};
    v.negative = {c("s")};
    v.gamepadAxis = SDL_CONTROLLER_AXIS_LEFTY;
    // SDL reports a stick pushed down as positive, so the inversion makes pushing up positive.
    v.invert = true;
    map.axes["Vertical"] = v;
    // One binding is reused for all three mouse axes. Map assignment stores a copy, so changing
    // `mouseAxis` afterwards leaves the earlier entries alone, while the sensitivity of 0.1
    // carries over.
    AxisBinding mx;
    mx.mouseAxis = MouseAxis::X;
    mx.sensitivity = 0.1f;
    map.axes["Mouse X"] = mx;
    mx.mouseAxis = MouseAxis::Y;
    map.axes["Mouse Y"] = mx;
    mx.mouseAxis = MouseAxis::Wheel;
    map.axes["Mouse ScrollWheel"] = mx;
    // Two sources for one button, which the tests on shared holding need.
    map.buttons["Jump"].controls = {c("space"), c("gamepad a")};
    map.buttons["Fire2"].controls = {c("mouse 1")};
    return map;
}

// SDL_zero clears the whole event first, so fields that are not set read 0 instead of stack
// garbage. Only the scancode identifies the key; the layout-dependent keycode stays 0.
SDL_Event KeyEvent(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// `pad` is the SDL instance id, which lets a test act as several controllers.
SDL_Event PadButton(int pad, SDL_GameControllerButton button, bool down) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = Uint8(button);
    return e;
}

// Takes -1 to 1 and scales it to SDL's 16-bit range. The cast truncates: 0.6 becomes 19660, which
// reads back as slightly less than 0.6. Tests on stick values therefore allow a tolerance of 1e-3.
SDL_Event PadAxis(int pad, SDL_GameControllerAxis axis, float value) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = Uint8(axis);
    e.caxis.value = Sint16(value * 32767);
    return e;
}

// A switch source under test: how to press it and how to read it back.
struct Source {
    const char* name;
    std::function<void(Input&, bool)> set;
    // The order matters, because Sources() fills these by position.
    std::function<bool(const Input&)> down, held, up;
};

// Each entry feeds a switch in a different way but must give the same answers over time. Fire1 is
// not in SmallMap, which shows that a virtual button needs no binding, and the pad entry uses id 3
// without announcing a controller first.
std::vector<Source> Sources() {
    return {
        {"key by name", [](Input& in, bool d) { in.SetKey("c", d); },
         [](const Input& in) { return in.KeyPressed("c"); },
         [](const Input& in) { return in.KeyHeld("c"); },
         [](const Input& in) { return in.KeyReleased("c"); }},
        {"SDL key through a named button",
         [](Input& in, bool d) { in.HandleSdlEvent(KeyEvent(SDL_SCANCODE_SPACE, d)); },
         [](const Input& in) { return in.ButtonPressed("Jump"); },
         [](const Input& in) { return in.ButtonHeld("Jump"); },
         [](const Input& in) { return in.ButtonReleased("Jump"); }},
        {"scripted named button", [](Input& in, bool d) { in.SetButton("Jump", d); },
         [](const Input& in) { return in.ButtonPressed("Jump"); },
         [](const Input& in) { return in.ButtonHeld("Jump"); },
         [](const Input& in) { return in.ButtonReleased("Jump"); }},
        {"virtual button", [](Input& in, bool d) { in.SetVirtualButton("Fire1", d); },
         [](const Input& in) { return in.VirtualPressed("Fire1"); },
         [](const Input& in) { return in.VirtualHeld("Fire1"); },
         [](const Input& in) { return in.VirtualReleased("Fire1"); }},
        {"pad button",
         [](Input& in, bool d) { in.HandleSdlEvent(PadButton(3, SDL_CONTROLLER_BUTTON_A, d)); },
         [](const Input& in) { return in.ButtonPressed("Jump"); },
         [](const Input& in) { return in.ButtonHeld("Jump"); },
         [](const Input& in) { return in.ButtonReleased("Jump"); }},
    };
}

// Per frame: the changes fed before it ('+' press, '-' release) and the expected answers
// ('D' down, 'H' held, 'U' up).
struct Timing {
    const char* name;
    std::vector<std::string> feed, expect;
};

TEST(InputSwitchTiming, DownHeldUpAcrossFramesForEverySource) {
    // A frame shows at most one change, and further changes wait their turn. With "+-+" fed at
    // once, frame 0 shows the press, frame 1 the release and frame 2 the second press. The "-" fed
    // before frame 2 queues behind that press and shows in frame 3. Without the queue, a press and
    // release within one frame would go unseen.
    const Timing cases[] = {
        {"press, hold, release", {"+", "", "", "-", ""}, {"DH", "H", "H", "U", ""}},
        {"press and release in one frame", {"+-", "", ""}, {"DH", "U", ""}},
        {"release and re-press in one frame", {"+", "-+", "", ""}, {"DH", "U", "DH", "H"}},
        {"three changes in one frame", {"+-+", "", "-"}, {"DH", "U", "DH", "U"}},
        {"repeated press is no new press", {"+", "+", "-", "-"}, {"DH", "H", "U", ""}},
        {"release without press", {"-", ""}, {"", ""}},
    };
    for (const Source& source : Sources()) {
        for (const Timing& t : cases) {
            SCOPED_TRACE(std::string(source.name) + ": " + t.name);
            // Starts fresh for each pairing of source and timing, since a queued change left over
            // would shift the next case.
            Input in(SmallMap());
            for (size_t f = 0; f < t.expect.size(); ++f) {
                // Frames past the end of `feed` get no changes, which gives queued ones time to
                // come out.
                const std::string feed = f < t.feed.size() ? t.feed[f] : "";
                for (char c : feed) source.set(in, c == '+');
                in.BeginFrame(kDt);
                // Letters are added in the fixed order D, H, U, so the string can be compared
                // directly. "DH" is the frame of a press, and "U" alone is the frame of a release,
                // when the button no longer counts as held.
                std::string got;
                if (source.down(in)) got += 'D';
                if (source.held(in)) got += 'H';
                if (source.up(in)) got += 'U';
                EXPECT_EQ(got, t.expect[f]) << "frame " << f;
            }
        }
    }
}

TEST(InputSwitchTiming, EveryPhysicsStepOfAFrameSeesTheSameAnswers) {
    Input in(SmallMap());
    in.HandleSdlEvent(KeyEvent(SDL_SCANCODE_SPACE, true));
    in.BeginFrame(kDt);
    // Several reads stand in for several physics steps. Asking must not use up the press, or only
    // the first step would see it.
    for (int step = 0; step < 3; ++step) {
        EXPECT_TRUE(in.ButtonPressed("Jump")) << "step " << step;
        // Events arriving mid-frame wait for the next frame.
        in.HandleSdlEvent(KeyEvent(SDL_SCANCODE_SPACE, false));
        EXPECT_TRUE(in.ButtonHeld("Jump")) << "step " << step;
    }
    // The release was sent three times, but the repeats change nothing and it shows as one release
    // here.
    in.BeginFrame(kDt);
    EXPECT_FALSE(in.ButtonPressed("Jump"));
    EXPECT_TRUE(in.ButtonReleased("Jump"));
}

TEST(InputButtons, ANamedButtonIsHeldWhileAnyOfItsSourcesIs) {
    Input in(SmallMap());
    in.HandleSdlEvent(KeyEvent(SDL_SCANCODE_SPACE, true));
    in.BeginFrame(kDt);
    EXPECT_TRUE(in.ButtonPressed("Jump"));
    // The pad and the script join while the key is down. In the next frame the key and the script
    // let go together, leaving the pad as the only holder, so neither a press nor a release may
    // show.
    in.HandleSdlEvent(PadButton(0, SDL_CONTROLLER_BUTTON_A, true));
    in.SetButton("Jump", true);
    in.BeginFrame(kDt);
    in.HandleSdlEvent(KeyEvent(SDL_SCANCODE_SPACE, false));
    in.SetButton("Jump", false);
    in.BeginFrame(kDt);
    EXPECT_FALSE(in.ButtonPressed("Jump"));
    EXPECT_FALSE(in.ButtonReleased("Jump"));
    EXPECT_TRUE(in.ButtonHeld("Jump"));
    // The last source lets go, and only now does the button report a release.
    in.HandleSdlEvent(PadButton(0, SDL_CONTROLLER_BUTTON_A, false));
    in.BeginFrame(kDt);
    EXPECT_TRUE(in.ButtonReleased("Jump"));
}

TEST(InputButtons, TwoPadsHoldingOneButtonReleaseItOnlyWhenBothLetGo) {
    Input in(SmallMap());
    in.HandleSdlEvent(PadButton(1, SDL_CONTROLLER_BUTTON_A, true));
    in.HandleSdlEvent(PadButton(2, SDL_CONTROLLER_BUTTON_A, true));
    in.BeginFrame(kDt);
    // Button state has to be kept per pad. With a single shared flag, this release from pad 1
    // would end the press that pad 2 is still holding.
    in.HandleSdlEvent(PadButton(1, SDL_CONTROLLER_BUTTON_A, false));
    in.BeginFrame(kDt);
    EXPECT_TRUE(in.ButtonHeld("Jump"));
    in.HandleSdlEvent(PadButton(2, SDL_CONTROLLER_BUTTON_A, false));
    in.BeginFrame(kDt);
    EXPECT_TRUE(in.ButtonReleased("Jump"));
}

TEST(InputButtons, KeyRepeatsAndMouseButtonsFromSdl) {
    Input in(SmallMap());
    in.HandleSdlEvent(KeyEvent(SDL_SCANCODE_C, true));
    // Sent while the key is down, this must not queue a second press, or the release below would
    // not show in its frame.
    in.HandleSdlEvent(KeyEvent(SDL_SCANCODE_C, true, /*repeat=*/true));
    in.BeginFrame(kDt);
    in.HandleSdlEvent(KeyEvent(SDL_SCANCODE_C, false));
    in.BeginFrame(kDt);
    EXPECT_TRUE(in.KeyReleased("c"));
    // A repeat arriving after the release must not press the key again.
    in.HandleSdlEvent(KeyEvent(SDL_SCANCODE_C, true, /*repeat=*/true));
    in.BeginFrame(kDt);
    EXPECT_FALSE(in.KeyHeld("c"));

    SDL_Event click;
    SDL_zero(click);
    click.type = SDL_MOUSEBUTTONDOWN;
    // SDL numbers its buttons left, middle, right from 1, while the engine calls the right one
    // "mouse 1". The checks below confirm that translation for the index, the key name and the
    // named button.
    click.button.button = SDL_BUTTON_RIGHT;
    click.button.x = 100;
    click.button.y = 50;
    in.HandleSdlEvent(click);
    in.BeginFrame(kDt);
    EXPECT_TRUE(in.MousePressed(1));
    EXPECT_FALSE(in.MouseHeld(0));
    EXPECT_TRUE(in.KeyHeld("mouse 1"));
    EXPECT_TRUE(in.ButtonPressed("Fire2"));
    // No motion event was sent, so the position comes from the click itself.
    EXPECT_EQ(in.mousePosition(), Vec2(100, 50));
    // An index with no such button reads false rather than reaching outside the stored state.
    EXPECT_FALSE(in.MouseHeld(99));
}

TEST(InputVirtual, VirtualNamesFollowThePlatformOnesOfTheSameName) {
    Input in(SmallMap());
    in.HandleSdlEvent(KeyEvent(SDL_SCANCODE_SPACE, true));
    in.BeginFrame(kDt);
    EXPECT_TRUE(in.VirtualPressed("Jump"));
    // The on-screen button joining while the key is held is no new press.
    in.SetVirtualButton("Jump", true);
    in.BeginFrame(kDt);
    EXPECT_FALSE(in.VirtualPressed("Jump"));
    EXPECT_TRUE(in.VirtualHeld("Jump"));

    // With no virtual value set for Horizontal, the virtual query passes on the platform axis.
    in.HandleSdlEvent(KeyEvent(SDL_SCANCODE_D, true));
    in.BeginFrame(kDt);
    EXPECT_FLOAT_EQ(in.VirtualAxis("Horizontal"), in.Axis("Horizontal"));
    EXPECT_GT(in.VirtualAxis("Horizontal"), 0);
    // "d" is still held, so this shows that a set virtual value replaces the platform one instead
    // of adding to it or losing to it.
    in.SetVirtualAxis("Horizontal", -0.5f);
    in.BeginFrame(kDt);
    EXPECT_FLOAT_EQ(in.VirtualAxis("Horizontal"), -0.5f);
    // Names nobody set read 0 / false quietly.
    Log::Capture log;
    EXPECT_FALSE(in.VirtualHeld("Nothing"));
    EXPECT_EQ(in.VirtualAxis("Nothing"), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

// Key-driven axis: holding keys for a number of frames, expected smoothed value after each frame.
struct AxisCase {
    const char* name;
    bool snap;
    // Each character is a key name, so "da" means that both keys are down.
    std::vector<std::string> held;  // keys held during each frame
    std::vector<float> expect;
};

TEST(InputAxes, KeysMoveTheAxisBySensitivityAndGravity) {
    // Sensitivity 3 and gravity 2 per second at 0.1 s frames: +0.3 per frame while held, -0.2
    // per frame back to 0.
    const AxisCase cases[] = {
        {"reaches 1 and stays", true, {"d", "d", "d", "d", "d"}, {0.3f, 0.6f, 0.9f, 1.0f, 1.0f}},
        {"returns to 0 with gravity",
         true,
         {"d", "d", "d", "d", "", "", "", "", "", ""},
         {0.3f, 0.6f, 0.9f, 1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 0.0f}},
        {"snap jumps through 0 on reversal",
         true,
         {"d", "d", "a", "a"},
         {0.3f, 0.6f, -0.3f, -0.6f}},
        {"no snap turns around smoothly", false, {"d", "d", "a", "a"}, {0.3f, 0.6f, 0.3f, 0.0f}},
        {"both keys held fall back to 0", true, {"d", "d", "da"}, {0.3f, 0.6f, 0.4f}},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        InputMap map = SmallMap();
        // Set before the Input is built, so the Input starts with this setting.
        map.axes["Horizontal"].snap = c.snap;
        Input in(map);
        std::string previous;
        for (size_t f = 0; f < c.held.size(); ++f) {
            for (char k : std::string("da")) {
                // Compares with the previous frame and sends only the changes, as a keyboard
                // would. A key listed in consecutive frames stays down without a second press.
                const bool was = previous.find(k) != std::string::npos;
                const bool is = c.held[f].find(k) != std::string::npos;
                if (was != is) in.SetKey(std::string(1, k), is);
            }
            previous = c.held[f];
            in.BeginFrame(kDt);
            EXPECT_NEAR(in.Axis("Horizontal"), c.expect[f], 1e-5) << "frame " << f;
            // The raw value is "d" minus "a", without smoothing: 1, -1, or 0 when both or neither
            // are held.
            const float raw = (c.held[f].find('d') != std::string::npos ? 1.0f : 0.0f) -
                              (c.held[f].find('a') != std::string::npos ? 1.0f : 0.0f);
            EXPECT_EQ(in.AxisRaw("Horizontal"), raw) << "frame " << f;
        }
    }
}

TEST(InputAxes, StickValuesPassTheDeadZoneAndInvert) {
    struct Case {
        float stick, horizontal;
    };
    // Dead zone 0.2: the rest of the range is rescaled so the axis still reaches 1.
    const Case cases[] = {{0.0f, 0.0f}, {0.15f, 0.0f}, {0.2f, 0.0f},
                          {0.6f, 0.5f}, {1.0f, 1.0f},  {-1.0f, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stick);
        Input in(SmallMap());
        in.HandleSdlEvent(PadAxis(0, SDL_CONTROLLER_AXIS_LEFTX, c.stick));
        in.HandleSdlEvent(PadAxis(0, SDL_CONTROLLER_AXIS_LEFTY, c.stick));
        // One frame is enough for the full value, because a stick is not ramped by sensitivity as
        // keys are.
        in.BeginFrame(kDt);
        EXPECT_NEAR(in.Axis("Horizontal"), c.horizontal, 1e-3);
        EXPECT_NEAR(in.Axis("Vertical"), -c.horizontal, 1e-3);  // inverted axis
    }
}

TEST(InputAxes, TheLargestSourceWinsAndAScriptedValueHolds) {
    Input in(SmallMap());
    in.HandleSdlEvent(PadAxis(0, SDL_CONTROLLER_AXIS_LEFTX, -0.6f));
    in.SetKey("d", true);
    in.BeginFrame(kDt);
    // Sources are compared by size and not added up: a sum would give -0.2 here. The stick's -0.6
    // is already -0.5 after the dead zone.
    EXPECT_NEAR(in.Axis("Horizontal"), -0.5f, 1e-3);  // stick -0.5 beats key 0.3
    in.BeginFrame(kDt);
    in.BeginFrame(kDt);
    EXPECT_NEAR(in.Axis("Horizontal"), 0.9f, 1e-3);  // key 0.9 beats the stick

    // 0.25 is smaller than what the key and the stick give, so it holds because it was scripted
    // and not because it is the largest. The raw value follows it too.
    in.SetAxis("Horizontal", 0.25f);
    for (int f = 0; f < 3; ++f) {
        in.BeginFrame(kDt);
        EXPECT_FLOAT_EQ(in.Axis("Horizontal"), 0.25f);
        EXPECT_FLOAT_EQ(in.AxisRaw("Horizontal"), 0.25f);
    }
    in.ClearAxis("Horizontal");
    in.BeginFrame(kDt);
    // The key value was 0.9 before the script took over, and one more step clamps it to 1. Had the
    // override reset it, the key would give 0.3 and the stick's -0.5 would win.
    EXPECT_NEAR(in.Axis("Horizontal"), 1.0f, 1e-3);
}

TEST(InputAxes, MouseMotionIsPerFrameAndUpIsPositive) {
    Input in(SmallMap());
    SDL_Event move;
    SDL_zero(move);
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 300;
    move.motion.y = 200;
    move.motion.xrel = 10;
    move.motion.yrel = -5;  // SDL: y grows downward, so this is upward motion
    in.HandleSdlEvent(move);
    // The second event comes before BeginFrame, so the motions add up: (10 + 4) * 0.1 = 1.4. Frame
    // time plays no part, since the motion is already a distance.
    move.motion.xrel = 4;
    move.motion.yrel = 0;
    in.HandleSdlEvent(move);
    SDL_Event wheel;
    SDL_zero(wheel);
    wheel.type = SDL_MOUSEWHEEL;
    // Only the precise field is set and the whole-step `y` stays 0, so the test fails if the
    // handler reads that one.
    wheel.wheel.preciseY = 2;
    in.HandleSdlEvent(wheel);
    in.BeginFrame(kDt);
    EXPECT_NEAR(in.Axis("Mouse X"), 1.4f, 1e-5);
    EXPECT_NEAR(in.Axis("Mouse Y"), 0.5f, 1e-5);
    EXPECT_NEAR(in.Axis("Mouse ScrollWheel"), 0.2f, 1e-5);
    EXPECT_EQ(in.mouseScrollDelta(), Vec2(0, 2));
    EXPECT_EQ(in.mousePosition(), Vec2(300, 200));
    // Motion and scroll drop to 0 when a frame brings no events, while the position stays where it
    // was.
    in.BeginFrame(kDt);
    EXPECT_EQ(in.Axis("Mouse X"), 0);
    EXPECT_EQ(in.Axis("Mouse ScrollWheel"), 0);
    EXPECT_EQ(in.mousePosition(), Vec2(300, 200));
}

TEST(InputNames, UnknownNamesWarnOnceAndReadNothing) {
    Input in(SmallMap());
    Log::Capture log;
    // Repeats the mistakes over several frames, as game code polling a wrong name would, so a
    // warning per call or per frame would be caught.
    for (int i = 0; i < 3; ++i) {
        in.BeginFrame(kDt);
        EXPECT_FALSE(in.KeyHeld("left shfit"));
        EXPECT_FALSE(in.KeyPressed("left shfit"));
        EXPECT_FALSE(in.ButtonHeld("Jmup"));
        EXPECT_EQ(in.Axis("Horizonal"), 0);
        EXPECT_FALSE(in.SetKey("left shfit", true));
    }
    // The same misspelled key goes through KeyHeld, KeyPressed and SetKey, which must share one
    // record of what was already reported to give a single warning.
    EXPECT_EQ(log.Count(LogLevel::Warning, "left shfit"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Jmup"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Horizonal"), 1);
    // Known names never warn.
    EXPECT_FALSE(in.KeyHeld("left shift"));
    EXPECT_FALSE(in.ButtonHeld("Jump"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
}

TEST(InputNames, ControlNamesParseAndRoundTrip) {
    const char* known[] = {"c",    "page up", "page down", "left shift", "right shift", "space",
                           "w",    "a",       "s",         "d",          "up",          "down",
                           "left", "right",   "escape",    "return",     "f",           "e",
                           "q",    "mouse 0", "mouse 1",   "mouse 2",    "gamepad a",   "Space",
                           "[1]",  "f1",      "tab",       "left ctrl",  "gamepad dpup"};
    // Collects the parsed controls to catch two different names that land on the same one.
    std::set<InputControl> seen;
    for (const char* name : known) {
        SCOPED_TRACE(name);
        auto c = input_control::FromName(name);
        ASSERT_TRUE(c.has_value());
        // Name may spell a control differently from the input, so the comparison is between parsed
        // controls and not between strings.
        EXPECT_EQ(input_control::FromName(input_control::Name(*c)), c);
        // "Space" is the same control as "space", because parsing ignores case there. It would
        // count as a duplicate, so it is left out of that check.
        if (std::string(name) != "Space") {
            EXPECT_TRUE(seen.insert(*c).second) << "duplicate";
        }
    }
    // Near misses: a modifier without its side, button numbers out of range, and "mouse 0x", whose
    // number is followed by a stray character and so must not parse as "mouse 0".
    const char* unknown[] = {"", "shift", "mouse 9", "mouse -1", "mouse 0x", "gamepad z", "pgup"};
    for (const char* name : unknown) EXPECT_FALSE(input_control::FromName(name)) << name;
}

// Writes each touch as its id and one phase letter, in list order, so "0M1S" is finger 0 moved and
// finger 1 stationary.
std::string Phases(const Input& in) {
    std::string s;
    for (const Touch& t : in.touches()) {
        s += std::to_string(t.fingerId);
        // The phase value indexes the letters directly, so reordering TouchPhase means reordering
        // this string.
        s += "BMSE"[int(t.phase)];
    }
    return s;
}

TEST(InputTouches, PhasesAcrossFrames) {
    // No map is given, because touches do not go through bindings.
    Input in;
    in.PointerDown(0, Vec2(100, 100));
    in.BeginFrame(kDt);
    EXPECT_EQ(Phases(in), "0B");
    EXPECT_EQ(in.touches()[0].deltaPosition, Vec2(0, 0));
    in.PointerDown(1, Vec2(500, 300));
    in.BeginFrame(kDt);
    EXPECT_EQ(Phases(in), "0S1B");
    in.PointerMove(0, Vec2(130, 100));
    in.BeginFrame(kDt);
    EXPECT_EQ(Phases(in), "0M1S");
    EXPECT_EQ(in.touches()[0].deltaPosition, Vec2(30, 0));
    EXPECT_EQ(in.touches()[0].position, Vec2(130, 100));
    // The finger lifts 10 pixels below its last position, and that final motion still shows as the
    // delta of the ended touch.
    in.PointerUp(0, Vec2(130, 110));
    in.BeginFrame(kDt);
    EXPECT_EQ(Phases(in), "0E1S");
    EXPECT_EQ(in.touches()[0].deltaPosition, Vec2(0, 10));
    // An ended touch stays in the list for one frame, so readers can see it end, and is then
    // removed.
    in.BeginFrame(kDt);
    EXPECT_EQ(Phases(in), "1S");
    EXPECT_EQ(in.touchCount(), 1);
}

TEST(InputTouches, ATapInsideOneFrameIsBeganThenEnded) {
    Input in;
    in.PointerDown(0, Vec2(10, 10));
    in.PointerMove(0, Vec2(12, 10));
    in.PointerUp(0, Vec2(14, 10));
    in.BeginFrame(kDt);
    EXPECT_EQ(Phases(in), "0B");
    // The move is folded into the first frame, but the lift at x = 14 waits along with the end of
    // the touch. Reporting only the end would hide the tap's start from code that watches for it.
    EXPECT_EQ(in.touches()[0].position, Vec2(12, 10));
    in.BeginFrame(kDt);
    EXPECT_EQ(Phases(in), "0E");
    in.BeginFrame(kDt);
    EXPECT_EQ(Phases(in), "");
}

TEST(InputTouches, SdlFingersBecomeSmallIdsInWindowPixels) {
    Input in;
    in.SetWindowSize(1920, 1080);
    // SDL gives finger positions as fractions of the window, so 0.5 and 0.25 become 960 and 270 at
    // 1920 by 1080.
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    };
    // SDL's ids can be large numbers in no order. The engine hands out the lowest free one
    // instead, so 9001 becomes 0 and 42 becomes 1.
    in.HandleSdlEvent(finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f));
    in.HandleSdlEvent(finger(SDL_FINGERDOWN, 42, 0.1f, 0.1f));
    in.BeginFrame(kDt);
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.touches()[0].fingerId, 0);
    EXPECT_EQ(in.touches()[0].position, Vec2(960, 270));
    EXPECT_EQ(in.touches()[1].fingerId, 1);
    in.HandleSdlEvent(finger(SDL_FINGERUP, 9001, 0.5f, 0.25f));
    // This frame reports finger 0 as ended; the new finger comes after it and can take over the
    // id.
    in.BeginFrame(kDt);
    in.HandleSdlEvent(finger(SDL_FINGERDOWN, 7, 0.2f, 0.2f));  // reuses the free id 0
    in.BeginFrame(kDt);
    // The list keeps the order of arrival and not of ids, so the new finger 0 comes after finger
    // 1.
    EXPECT_EQ(Phases(in), "1S0B");
}

// The platform repeats a touch as a mouse press; only the finger may count, or a tap anywhere
// would also fire the game's mouse buttons (the rope).
TEST(InputTouches, MouseEventsMadeFromTouchesAreIgnored) {
    Input in(SmallMap());
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEBUTTONDOWN;
    // SDL marks the mouse events it makes from touches with this id, and that mark is all that
    // tells them from a real mouse.
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_RIGHT;
    in.HandleSdlEvent(e);
    SDL_Event m;
    SDL_zero(m);
    m.type = SDL_MOUSEMOTION;
    m.motion.which = SDL_TOUCH_MOUSEID;
    m.motion.xrel = 40;
    in.HandleSdlEvent(m);
    in.BeginFrame(kDt);
    EXPECT_FALSE(in.MouseHeld(1));
    EXPECT_FALSE(in.ButtonHeld("Fire2"));
    EXPECT_EQ(in.mouseDelta(), Vec2(0, 0));
    // Ignored events must not count as device use either, or a tap would report the keyboard and
    // mouse.
    EXPECT_EQ(in.lastDevice(), InputDevice::None);
}

TEST(InputDevices, TheLastDeviceUsedIsTheOneThatActedLast) {
    struct Step {
        const char* name;
        std::function<void(Input&)> act;
        InputDevice expected;
    };
    // The steps share one Input, so their order is part of the test. Scripted calls leave the
    // device as it was: None at the start, and still KeyboardMouse after the mouse motion. SetKey
    // goes by the control's name, so "gamepad a" counts as the gamepad.
    const std::vector<Step> steps = {
        {"scripted axis", [](Input& in) { in.SetAxis("Horizontal", 1); }, InputDevice::None},
        {"finger",
         [](Input& in) {
             in.PointerDown(0, {10, 10});
         },
         InputDevice::Touch},
        {"key", [](Input& in) { in.SetKey("w", true); }, InputDevice::KeyboardMouse},
        {"key released", [](Input& in) { in.SetKey("w", false); }, InputDevice::KeyboardMouse},
        {"pad button", [](Input& in) { in.SetKey("gamepad a", true); }, InputDevice::Gamepad},
        {"mouse motion",
         [](Input& in) {
             in.AddMouseDelta({3, 0});
         },
         InputDevice::KeyboardMouse},
        {"scripted button", [](Input& in) { in.SetButton("Jump", true); },
         InputDevice::KeyboardMouse},
        {"second finger",
         [](Input& in) {
             in.PointerDown(1, {20, 20});
         },
         InputDevice::Touch},
        {"mouse button", [](Input& in) { in.SetKey("mouse 0", true); }, InputDevice::KeyboardMouse},
    };
    Input in(SmallMap());
    for (const Step& s : steps) {
        s.act(in);
        in.BeginFrame(kDt);
        EXPECT_EQ(in.lastDevice(), s.expected) << s.name;
    }
}

TEST(InputButtons, AClaimedMousePressIsHiddenFromNamedButtonsUntilReleased) {
    Input in(SmallMap());
    in.SetKey("mouse 1", true);
    in.BeginFrame(kDt);
    ASSERT_TRUE(in.ButtonPressed("Fire2"));
    // The claim takes effect without waiting for BeginFrame, so code that asks later in the same
    // frame no longer sees the press.
    in.ClaimMouseButton(1);  // within the same frame: the press is taken back
    EXPECT_FALSE(in.ButtonPressed("Fire2"));
    EXPECT_FALSE(in.VirtualHeld("Fire2"));
    // Only the named and virtual buttons are hidden. Direct mouse queries still report the press,
    // so the code that claimed it can follow it.
    EXPECT_TRUE(in.MousePressed(1));
    in.BeginFrame(kDt);
    EXPECT_FALSE(in.ButtonHeld("Fire2"));
    // Hiding the button must not look like letting go, or actions that run on release would fire.
    EXPECT_FALSE(in.ButtonReleased("Fire2"));
    in.SetKey("mouse 1", false);
    in.BeginFrame(kDt);
    // The real release stays hidden as well, since the game was told that the press never
    // happened.
    EXPECT_FALSE(in.ButtonReleased("Fire2"));
    in.SetKey("mouse 1", true);  // a new press is the game's again
    in.BeginFrame(kDt);
    EXPECT_TRUE(in.ButtonPressed("Fire2"));
}

}  // namespace
}  // namespace hc
