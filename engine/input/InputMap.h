#pragma once
// The designers' table of named axes and buttons ("Horizontal", "Jump", ...) and the physical
// controls behind them, loaded from assets/input_map.json:
//   { "axes": { "Horizontal": { "positive": ["d", "right"], "negative": ["a", "left"],
//                               "gamepadAxis": "leftx", "gravity": 3, "sensitivity": 3,
//                               "deadZone": 0.19, "snap": true, "invert": false },
//               "Mouse X": { "mouseAxis": "x", "sensitivity": 0.1, "mouseWhile": ["mouse 1"] } },
//     "buttons": { "Jump": ["space", "gamepad a"] } }
// Control names are those of InputControl.h; a list may hold alternatives of every kind (keys,
// "mouse N", "gamepad B"). Omitted axis members keep the defaults below.
#include "engine/input/InputControl.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hc {

// Which mouse motion feeds an axis.
enum class MouseAxis { None, X, Y, Wheel };

// One named axis. Keys move a smoothed value toward -1/0/+1; a gamepad stick and the mouse give
// their value directly. The axis reads whichever of its sources has the largest magnitude.
struct AxisBinding {
    std::vector<InputControl> positive;  // any held pushes toward +1 (keys, mouse or pad buttons)
    std::vector<InputControl> negative;  // any held pushes toward -1
    int gamepadAxis = -1;                // SDL_GameControllerAxis, -1 for none
    MouseAxis mouseAxis = MouseAxis::None;
    float gravity = 3;      // units per second the key value falls back to 0 when no key is held
    float sensitivity = 3;  // keys: units per second toward the target; mouse: value per pixel
    float deadZone =
        0.19f;            // stick values below this magnitude read 0; the rest is rescaled to 0..1
    bool snap = true;     // pressing the opposite key jumps the key value to 0 first
    bool invert = false;  // flips the stick and mouse (keys already say which way they push)
    // Mouse motion feeds the axis only while one of these is held ("mouseWhile": ["mouse 1"]:
    // look while the right button is held); empty = always.
    std::vector<InputControl> mouseWhile;
};

// One named button: held while any of its controls is held.
struct ButtonBinding {
    std::vector<InputControl> controls;
};

class InputMap {
  public:
    std::map<std::string, AxisBinding, std::less<>> axes;
    std::map<std::string, ButtonBinding, std::less<>> buttons;

    const AxisBinding* FindAxis(std::string_view name) const;
    const ButtonBinding* FindButton(std::string_view name) const;

    // Reads an input map file. On failure returns empty and sets `error` to one line naming the
    // file, the JSON path and what was expected.
    static std::optional<InputMap> Load(const std::string& path, std::string* error);
    // Same from already parsed JSON (e.g. a section of the project file); `fileName` is only used
    // in messages and `path` is the JSON pointer of `json` inside that file.
    static std::optional<InputMap> FromJson(const nlohmann::json& json, std::string_view fileName,
                                            std::string* error, const std::string& path = "");

  private:
    static std::optional<InputMap> Read(const nlohmann::json& json, std::string_view fileName,
                                        std::string* error, const std::string& path);
};

}  // namespace hc
