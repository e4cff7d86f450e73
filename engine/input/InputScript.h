#pragma once
// Frame-stamped scripted input (`--input FILE`): buttons, axes, keys, virtual controls, pointers
// and mouse motion, replayed into an Input at the start of their frame.
//
// File: { "events": [ { "frame": 0, "axis": "Vertical", "value": 1.0 },
//                     { "frame": 40, "button": "Jump", "down": true },
//                     { "frame": 60, "virtualButton": "Fire1", "down": true },
//                     { "frame": 61, "virtualAxis": "Mouse ScrollWheel", "value": 1 },
//                     { "frame": 90, "key": "c", "down": true },
//                     { "frame": 95, "pointer": "down", "id": 0, "position": [480, 270] },
//                     { "frame": 96, "mouse": [12, -4] }, { "frame": 97, "scroll": 1 },
//                     { "frame": 99, "walkTo": [[-12, -20], [-40, -20]], "radius": 1.5,
//                       "loop": false, "axes": ["Horizontal", "Vertical"] } ] }
// Each event has a "frame" (integer >= 0) and exactly one kind member. Pointer positions are pixels
// of the 960 x 540 reference canvas (top-left origin), placed in the window as the UI places the
// canvas (CanvasFit). A pointer is a finger (it presses no mouse button, as the platform's own
// touches do not); pointer id -1 is the mouse, moved there with its left button going down or up.
// "mouse" is a motion in pixels (y down); "scroll" wheel steps. An "axis" keeps its value until
// another event changes it ("value": null gives the axis back to its devices).
// "walkTo" walks the object tagged "Player" through ground points (world x, z) by tilting two move
// axes toward the next point every frame, camera-relative, as a person steers (ScriptWalk): a
// point within "radius" metres (default 1) is reached; "loop" starts over after the last point,
// otherwise the axes are let go there; "axes" names the side and forward axes (default
// "Horizontal", "Vertical"). A later walk replaces it; "walkTo": [] only ends it.
#include "engine/input/Input.h"
#include "engine/input/ScriptWalk.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace hc {

struct ScriptEvent {
    enum class Kind { Axis, Button, VirtualButton, VirtualAxis, Key, Pointer, Mouse, Scroll, Walk };
    enum class PointerAction { Down, Move, Up };
    int frame = 0;
    Kind kind = Kind::Axis;
    std::string name;            // axis, button or key name
    bool down = false;           // buttons and keys
    std::optional<float> value;  // axes (empty: give the axis back), scroll steps
    PointerAction pointer = PointerAction::Down;
    int id = 0;                    // pointer id
    std::optional<Vec2> position;  // pointer position, reference-canvas pixels
    Vec2 delta{0, 0};              // mouse motion, pixels
    ScriptWalk walk;               // walks
    int index = 0;                 // position in the file's "events" array
};

class InputMap;

class InputScript {
  public:
    // Reads a script file. On failure returns empty and sets `error` to one line naming the file,
    // the JSON path and what was expected.
    static std::optional<InputScript> Load(const std::string& path, std::string* error);
    static std::optional<InputScript> FromJson(const nlohmann::json& json,
                                               std::string_view fileName, std::string* error);

    // Checks that every button, axis, virtual button and virtual axis the script names is one of
    // `map` (virtual controls share the map's names). On the first unknown name returns false and
    // sets `error` to one line naming `fileName`, the event and the known names.
    bool CheckNames(const InputMap& map, std::string_view fileName, std::string* error) const;

    // Queues the events stamped `frame` into `input`, in file order, and starts their walks on
    // `walking` (none given: walks are skipped). Call it before that frame's Input::BeginFrame so
    // they apply at the start of the frame.
    void ApplyFrame(int frame, Input& input, WalkSteering* walking = nullptr) const;

    // Events sorted by frame (file order kept within a frame).
    const std::vector<ScriptEvent>& events() const { return events_; }
    // Frame of the last event, or -1 for an empty script.
    int lastFrame() const { return events_.empty() ? -1 : events_.back().frame; }

  private:
    static std::optional<InputScript> Read(const nlohmann::json& json, std::string_view fileName,
                                           std::string* error);
    std::vector<ScriptEvent> events_;
};

}  // namespace hc
