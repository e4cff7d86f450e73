#pragma once
// The game's input: the platform's devices (keyboard, mouse, gamepads, touches) read through the
// named axes and buttons of an InputMap, and the virtual layer of named buttons and axes that the
// on-screen controls set. One object, owned by the frame loop.
//
// Frame protocol. Everything that feeds input (SDL events, on-screen controls, the input script)
// is queued; BeginFrame(dt), called once at the start of each frame, applies the queue. Every query
// then gives the same answer for the rest of that frame, in Update and in every physics step alike.
// A "down" or "up" answer lasts exactly the frame in which the change was applied.
//
// Quick taps. A switch (key, mouse or pad button, named or virtual button) changes state at most
// once per frame; a further change queued in the same frame waits for the next frame, in order. So
// a press and release inside one frame reads down (and held) in that frame and up in the next, and
// every press is seen by code that only looks at "down this frame". Touches follow the same rule:
// a finger that goes down and up in one frame is Began in that frame and Ended in the next.
//
// Coordinates. Mouse and touch positions are window pixels with (0, 0) at the top-left and y
// growing downward, the same orientation as the UI's 960 x 540 reference canvas (the UI scales by
// windowSize()). Touch and mouse deltas use the same orientation. The "Mouse Y" style axes
// (mouseAxis "y") read upward mouse motion as positive.
#include "engine/input/InputControl.h"
#include "engine/input/InputMap.h"
#include "engine/math/Math.h"

#include <SDL.h>

#include <array>
#include <bitset>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace hc {

enum class TouchPhase { Began, Moved, Stationary, Ended };

// The kind of device a player touched last (see Input::lastDevice).
enum class InputDevice { None, KeyboardMouse, Gamepad, Touch };

// One finger (or scripted pointer) on the screen this frame.
struct Touch {
    int fingerId = 0;          // small id, stable while the finger is down
    Vec2 position{0, 0};       // window pixels, top-left origin
    Vec2 deltaPosition{0, 0};  // movement since the previous frame, pixels (0 in the Began frame)
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    // An input with no named axes or buttons until SetMap.
    Input();
    explicit Input(InputMap map);
    // Closes the game controllers opened by HandleSdlEvent.
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Replaces the named axes and buttons; takes effect at once.
    void SetMap(InputMap map);
    const InputMap& map() const { return map_; }

    // Window size in pixels, used to turn SDL finger positions (0..1) into pixels. Default 960 x
    // 540. Window resize events update it by themselves.
    void SetWindowSize(int width, int height);
    Vec2 windowSize() const { return windowSize_; }

    // --- Frame -------------------------------------------------------------------------------
    // Starts a frame: ends the previous frame's down/up answers, applies the queued input, then
    // moves the key-driven axes by `realFrameTime` seconds of gravity and sensitivity.
    void BeginFrame(float realFrameTime);

    // --- Feeding (queued; applied by the next BeginFrame) -------------------------------------
    // Keyboard, mouse, wheel, game controller (added/removed, buttons, axes), finger and window
    // resize events. Other events are ignored. Key repeats are ignored.
    void HandleSdlEvent(const SDL_Event& event);
    // Presses or releases one physical control.
    void SetControl(InputControl control, bool down);
    // Same by name ("c", "left shift", "mouse 0", "gamepad a"); an unknown name is one warning and
    // returns false.
    bool SetKey(std::string_view keyName, bool down);
    // Holds or releases a named button as an extra source next to its controls (scripted input).
    void SetButton(std::string_view name, bool down);
    // Fixes the value of a named axis, overriding its devices until changed (scripted input).
    void SetAxis(std::string_view name, float value);
    // Gives a named axis back to its devices.
    void ClearAxis(std::string_view name);
    // A pointer (finger) goes down, moves or goes up at a position in window pixels.
    void PointerDown(int id, Vec2 position);
    void PointerMove(int id, Vec2 position);
    void PointerUp(int id, Vec2 position);
    // Moves the mouse to a window position; with `addDelta` the move also counts as mouse motion.
    void SetMousePosition(Vec2 position, bool addDelta);
    // Relative mouse motion in pixels (y down) and wheel steps (y away from the user positive).
    void AddMouseDelta(Vec2 pixels);
    void AddScroll(Vec2 steps);

    // --- Virtual layer (fed by on-screen controls; queued like the rest) ----------------------
    void SetVirtualButton(std::string_view name, bool down);
    void SetVirtualAxis(std::string_view name, float value);
    // A virtual button also follows the platform button of the same name, and a virtual axis that
    // is 0 reads the platform axis of the same name, so the keyboard drives the same names as the
    // on-screen controls. Unknown names read false / 0 without a warning.
    bool VirtualPressed(std::string_view name) const;
    bool VirtualHeld(std::string_view name) const;
    bool VirtualReleased(std::string_view name) const;
    float VirtualAxis(std::string_view name) const;

    // --- Platform queries ---------------------------------------------------------------------
    // Named axis: the largest-magnitude of smoothed keys, dead-zoned stick and scaled mouse motion,
    // or the scripted value. Unknown names are one warning and read 0.
    float Axis(std::string_view name) const;
    // Same without key smoothing: keys give exactly -1, 0 or 1.
    float AxisRaw(std::string_view name) const;
    // Named button. Unknown names are one warning and read false.
    bool ButtonHeld(std::string_view name) const;
    bool ButtonPressed(std::string_view name) const;
    bool ButtonReleased(std::string_view name) const;
    // Physical control by name (see InputControl.h). Unknown names are one warning and read false.
    bool KeyHeld(std::string_view keyName) const;
    bool KeyPressed(std::string_view keyName) const;
    bool KeyReleased(std::string_view keyName) const;
    // Mouse buttons: 0 left, 1 right, 2 middle.
    bool MouseHeld(int button) const;
    bool MousePressed(int button) const;
    bool MouseReleased(int button) const;
    // Window pixels, top-left origin.
    Vec2 mousePosition() const { return mousePosition_; }
    // Mouse motion this frame in pixels (y down).
    Vec2 mouseDelta() const { return mouseDelta_; }
    // Wheel steps this frame (y > 0 away from the user).
    Vec2 mouseScrollDelta() const { return scroll_; }
    // Current touches, oldest first.
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }

    // The device the player used last: a key, a mouse button or mouse motion (KeyboardMouse), a
    // pad button or a stick pushed past half way (Gamepad), a finger or a scripted pointer going
    // down (Touch). Scripted axes and buttons stand for no device and leave it as it is.
    InputDevice lastDevice() const { return lastDevice_; }

    // The UI took this press of mouse button `button` (0 left): until the button is released, the
    // named buttons and axes that list it do not see it, so a click on an on-screen control fires
    // nothing else. MouseHeld/MousePressed/MouseReleased still report it. Takes effect at once.
    void ClaimMouseButton(int button);

  private:
    struct Switch {
        bool held = false, prev = false;
        bool changed = false;  // changed state this frame
        bool blocked = false;  // an event was deferred: later ones wait too
        bool down() const { return held && !prev; }
        bool up() const { return !held && prev; }
        void NewFrame() {
            prev = held;
            changed = blocked = false;
        }
    };
    enum class EventKind {
        Control,
        Button,
        VirtualButton,
        VirtualAxis,
        Axis,
        ClearAxis,
        TouchDown,
        TouchMove,
        TouchUp,
        MousePosition,
        MouseDelta,
        Scroll,
        PadAxis,
        PadRemoved,
    };
    struct Event {
        Event(EventKind k, int id_ = 0, int axis_ = 0, bool down_ = false, float value_ = 0,
              Vec2 vec_ = Vec2(0, 0), std::string name_ = {})
            : kind(k),
              id(id_),
              axis(axis_),
              down(down_),
              value(value_),
              vec(vec_),
              name(std::move(name_)) {}
        EventKind kind;
        int id = 0;  // control, touch id, pad instance
        int axis = 0;
        bool down = false;
        float value = 0;
        Vec2 vec{0, 0};
        std::string name;
    };
    struct TouchSlot {
        Touch touch;
        Vec2 previous{0, 0};
        bool changed = false, blocked = false;
    };
    struct Pad {
        SDL_GameController* handle = nullptr;
        std::bitset<input_control::kGamepadButtonCount> pressed;
    };

    void Post(Event e) { queue_.push_back(std::move(e)); }
    // Applies one event; returns false when it must wait for the next frame.
    bool Apply(const Event& e);
    static bool ApplySwitch(Switch& s, bool down);
    // `newFrame`: this frame's states start from the last frame's (down/up answers); otherwise
    // only the held states are brought up to date within the frame.
    void UpdateButtons(bool newFrame = true);
    bool ControlHeld(InputControl c) const { return controls_[c].held && !claimed_[c]; }
    void UpdateAxes(float dt);
    float PadAxisValue(int axis) const;
    float AxisValue(std::string_view name, bool raw) const;
    const Switch* FindButton(std::string_view name) const;
    const Switch* FindKey(std::string_view keyName) const;
    void WarnOnce(std::string_view what, std::string_view name) const;
    int FingerId(SDL_FingerID finger, bool create);

    InputMap map_;
    Vec2 windowSize_{960, 540};
    std::vector<Event> queue_;  // fed since the last BeginFrame
    std::vector<Event> carry_;  // deferred from the last frame, applied first

    std::array<Switch, input_control::kCount> controls_{};
    std::bitset<input_control::kCount> claimed_;  // presses the UI took, until released
    InputDevice lastDevice_ = InputDevice::None;
    std::map<std::string, Switch, std::less<>> scriptedButtons_;
    std::map<std::string, Switch, std::less<>> buttons_;  // named buttons: controls or script
    std::map<std::string, Switch, std::less<>> virtualButtons_;
    std::map<std::string, Switch, std::less<>> mergedVirtual_;  // virtual or platform
    std::map<std::string, float, std::less<>> virtualAxes_;
    std::map<std::string, float, std::less<>> scriptedAxes_;
    struct KeyAxis {
        float value = 0, raw = 0;
    };
    std::map<std::string, KeyAxis, std::less<>> keyAxes_;

    Vec2 mousePosition_{0, 0}, mouseDelta_{0, 0}, scroll_{0, 0};
    std::vector<TouchSlot> slots_;
    std::vector<Touch> touches_;
    std::map<SDL_FingerID, int> fingerIds_;
    std::map<int, Pad> pads_;                      // by joystick instance id (queue side)
    std::map<int, std::array<float, 8>> padAxes_;  // applied stick values, -1..1

    mutable std::map<std::string, const Switch*, std::less<>> keyCache_;
    mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace hc
