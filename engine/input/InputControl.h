#pragma once
// Every physical switch the game can read (keyboard keys, mouse buttons, gamepad buttons) as one
// small integer, and the lower-case names designers and scripts use for them.
#include <optional>
#include <string>
#include <string_view>

namespace hc {

// Index of a physical switch: keys by SDL scancode (layout independent, so WASD stays under the
// left hand on any layout), then the mouse buttons, then the gamepad buttons.
using InputControl = int;

namespace input_control {

inline constexpr int kKeyCount = 512;        // SDL_NUM_SCANCODES
inline constexpr int kMouseButtonCount = 8;  // "mouse 0" (left) .. "mouse 7"
inline constexpr int kGamepadButtonCount = 32;
inline constexpr InputControl kFirstMouse = kKeyCount;
inline constexpr InputControl kFirstGamepad = kFirstMouse + kMouseButtonCount;
inline constexpr int kCount = kFirstGamepad + kGamepadButtonCount;

// "mouse 0" is the left button, "mouse 1" the right, "mouse 2" the middle one.
inline constexpr InputControl MouseButton(int index) {
    return kFirstMouse + index;
}
// Gamepad buttons by SDL_GameControllerButton value.
inline constexpr InputControl GamepadButton(int sdlButton) {
    return kFirstGamepad + sdlButton;
}

// Parses a control name, case-insensitively: key names ("w", "space", "left shift", "page up",
// "return", "escape", "up", "f1", "[1]" for keypad 1, ...), "mouse N" and "gamepad B" with B an SDL
// game controller button name ("a", "b", "x", "y", "start", "leftshoulder", "dpup", ...).
// Empty for an unknown name.
std::optional<InputControl> FromName(std::string_view name);

// Canonical lower-case name of a control (the form FromName accepts), for messages.
std::string Name(InputControl control);

// The key names FromName accepts, comma separated (for messages that list them).
std::string KnownKeyNames();

// Maps an SDL mouse button number (SDL_BUTTON_LEFT = 1, ...) to our index ("mouse 0" = left,
// "mouse 1" = right, "mouse 2" = middle, then the extra buttons); -1 when out of range.
int MouseIndexFromSdl(int sdlButton);

}  // namespace input_control
}  // namespace hc
