/*
 * Loads a list of timed input events from JSON and replays them into an Input object frame by
 * frame. Load and FromJson lead to Read, which has ReadEvent validate each entry and then sorts
 * the events by frame. CheckNames is a separate step that compares axis and button names with an
 * InputMap, since parsing alone does not know that map. ApplyFrame finds the events of one frame
 * by binary search, so it depends on the order Read established.
 */
#include "engine/input/InputScript.h"

#include "engine/input/InputJson.h"
#include "engine/input/InputMap.h"
#include "engine/json/JsonRead.h"
#include "engine/log/LogText.h"
#include "engine/math/CanvasFit.h"
#include "engine/reflect/TypeBuilder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace hc {
namespace {

using input_json::Child;
using input_json::Fail;
using nlohmann::json;

// A finite number that also fits the float it goes into.
bool IsFiniteNumber(const json& j) {
    // The readers below call get<float>() only after this check has passed, so they meet neither a
    // wrong type nor a number too large for a float.
    return JsonFloat(j).has_value();
}

// The size is tested before the elements are indexed, and `out` is assigned only when both numbers
// are good.
bool ReadVec2(const json& j, std::string_view file, const std::string& path, Vec2& out,
              std::string* error) {
    if (!j.is_array() || j.size() != 2 || !IsFiniteNumber(j[0]) || !IsFiniteNumber(j[1]))
        return Fail(error, file, path, "an array of two numbers [x, y]");
    out = Vec2(j[0].get<float>(), j[1].get<float>());
    return true;
}

// The members of a "walkTo" event besides "frame".
bool ReadWalk(const json& j, std::string_view file, const std::string& path, ScriptWalk& walk,
              std::string* error) {
    // ReadEvent calls this only after it has found "walkTo" in the object. That matters because
    // operator[] on a const JSON object must not be used with a missing key; the optional members
    // below are guarded with contains() for the same reason.
    const std::string pointsPath = Child(path, "walkTo");
    const json& points = j["walkTo"];
    if (!points.is_array())
        return Fail(error, file, pointsPath, "an array of ground points [x, z] (may be empty)");
    for (size_t i = 0; i < points.size(); ++i) {
        const json& p = points[i];
        if (!p.is_array() || p.size() != 2 || !IsFiniteNumber(p[0]) || !IsFiniteNumber(p[1]))
            return Fail(error, file, Child(pointsPath, i), "a ground point [x, z] of two numbers");
        walk.points.emplace_back(p[0].get<float>(), p[1].get<float>());
    }
    if (j.contains("radius")) {
        const std::optional<float> r = JsonFloat(j["radius"]);
        // Zero is refused along with negative values. When the member is absent, the radius keeps
        // the default of ScriptWalk.
        if (!r || !(*r > 0))
            return Fail(error, file, Child(path, "radius"), "a distance in metres above 0");
        walk.radius = *r;
    }
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) return Fail(error, file, Child(path, "loop"), "true or false");
        walk.loop = j["loop"].get<bool>();
    }
    if (j.contains("axes")) {
        const json& axes = j["axes"];
        // Indexes `axes`, so it may run only once the array type and the size of 2 are
        // established. The order of the tests in the condition below guarantees that through
        // short-circuit evaluation.
        auto named = [&](size_t i) {
            return axes[i].is_string() && !axes[i].get<std::string>().empty();
        };
        if (!axes.is_array() || axes.size() != 2 || !named(0) || !named(1))
            return Fail(error, file, Child(path, "axes"),
                        "two axis names [side, forward], e.g. [\"Horizontal\", \"Vertical\"]");
        walk.sideAxis = axes[0].get<std::string>();
        walk.forwardAxis = axes[1].get<std::string>();
    }
    return true;
}

// Works in three stages: the frame number, then the one member that decides the kind, then the
// members that kind takes. Each stage relies on the one before, and the last loop refuses whatever
// none of them claimed. On failure `ev` may be partly filled, and Read drops it.
bool ReadEvent(const json& j, std::string_view file, const std::string& path, ScriptEvent& ev,
               std::string* error) {
    if (!j.is_object()) return Fail(error, file, path, "an event object");
    const std::string framePath = Child(path, "frame");
    if (!j.contains("frame")) return Fail(error, file, framePath, "a frame number (integer >= 0)");
    const json& frame = j["frame"];
    // The value is compared as long long before it is narrowed, so 2147483648 is refused instead
    // of wrapping to a negative int. A number written as 3.0 is a floating-point value in JSON
    // terms and is refused as well.
    if (!frame.is_number_integer() || frame.get<long long>() < 0 ||
        frame.get<long long>() > std::numeric_limits<int>::max())
        return Fail(error, file, framePath, "a frame number (integer >= 0)");
    ev.frame = frame.get<int>();

    // The member names that select a kind. A new kind needs an entry here, a case in the switch
    // below, a case in ApplyFrame and a mention in the error message that lists the kinds.
    static const std::pair<const char*, ScriptEvent::Kind> kKinds[] = {
        {"axis", ScriptEvent::Kind::Axis},
        {"button", ScriptEvent::Kind::Button},
        {"virtualButton", ScriptEvent::Kind::VirtualButton},
        {"virtualAxis", ScriptEvent::Kind::VirtualAxis},
        {"key", ScriptEvent::Kind::Key},
        {"pointer", ScriptEvent::Kind::Pointer},
        {"mouse", ScriptEvent::Kind::Mouse},
        {"scroll", ScriptEvent::Kind::Scroll},
        {"walkTo", ScriptEvent::Kind::Walk},
    };
    const char* kindName = nullptr;
    for (const auto& [name, kind] : kKinds) {
        if (!j.contains(name)) continue;
        // Goes through the whole table instead of stopping at the first match, so that an event
        // with two kinds is caught. The names appear in table order, not file order: an event with
        // "key" and "axis" reports "axis" and "key".
        if (kindName)
            return Fail(error, file, path,
                        std::string("one kind per event, got both \"") + kindName + "\" and \"" +
                            name + "\"");
        kindName = name;
        ev.kind = kind;
    }
    if (!kindName)
        return Fail(error, file, path,
                    "one of axis, button, virtualButton, virtualAxis, key, pointer, mouse, scroll, "
                    "walkTo");

    // The members each kind takes besides "frame" and its own.
    std::vector<std::string> allowed;
    const std::string kindPath = Child(path, kindName);
    const json& kindValue = j[kindName];
    // The three readers below capture `ev` and the event object by reference. Each reports its own
    // error and returns false, so the switch can chain them with || and leave at the first
    // failure. readDown and readValue also add their member to `allowed`.
    auto readName = [&]() {
        if (!kindValue.is_string() || kindValue.get<std::string>().empty())
            return Fail(error, file, kindPath, "a non-empty name");
        ev.name = kindValue.get<std::string>();
        return true;
    };
    auto readDown = [&]() {
        allowed.push_back("down");
        if (!j.contains("down") || !j["down"].is_boolean())
            return Fail(error, file, Child(path, "down"), "true or false");
        ev.down = j["down"].get<bool>();
        return true;
    };
    auto readValue = [&](bool nullable) {
        allowed.push_back("value");
        const std::string p = Child(path, "value");
        if (!j.contains("value")) return Fail(error, file, p, "a number");
        // A null counts as present but assigns no number. ApplyFrame answers an axis event that
        // holds no value by calling ClearAxis, so null is how a script lets go of an axis it has
        // set.
        if (nullable && j["value"].is_null()) return true;
        if (!IsFiniteNumber(j["value"]))
            return Fail(error, file, p, nullable ? "a number or null" : "a number");
        ev.value = j["value"].get<float>();
        return true;
    };

    switch (ev.kind) {
        case ScriptEvent::Kind::Axis:
            // Passes true because an axis event may release its axis with null. A virtual axis has
            // no such release, so its case passes false and insists on a number.
            if (!readName() || !readValue(true)) return false;
            break;
        case ScriptEvent::Kind::VirtualAxis:
            if (!readName() || !readValue(false)) return false;
            break;
        case ScriptEvent::Kind::Button:
        case ScriptEvent::Kind::VirtualButton:
            if (!readName() || !readDown()) return false;
            break;
        case ScriptEvent::Kind::Key:
            if (!readName() || !readDown()) return false;
            // Key names do not depend on the input map, so they are checked here and not in
            // CheckNames. FromName also knows the other controls, which means "mouse 0" and
            // "gamepad a" pass as keys too.
            if (!input_control::FromName(ev.name))
                return Fail(error, file, kindPath,
                            "a known key name, got \"" + ShowInput(ev.name) +
                                "\"; known keys: " + input_control::KnownKeyNames());
            break;
        case ScriptEvent::Kind::Pointer: {
            const std::string action = kindValue.is_string() ? kindValue.get<std::string>() : "";
            if (action == "down")
                ev.pointer = ScriptEvent::PointerAction::Down;
            else if (action == "move")
                ev.pointer = ScriptEvent::PointerAction::Move;
            else if (action == "up")
                ev.pointer = ScriptEvent::PointerAction::Up;
            else
                return Fail(error, file, kindPath, "\"down\", \"move\" or \"up\"");
            // Replaces the list outright, as the name and value readers are not used for a pointer
            // event. Both members are allowed for every action, although only some actions require
            // the position.
            allowed = {"id", "position"};
            const std::string idPath = Child(path, "id");
            if (j.contains("id")) {
                const json& id = j["id"];
                if (!id.is_number_integer() || id.get<long long>() < -1 ||
                    id.get<long long>() > 1000)
                    return Fail(error, file, idPath,
                                "a pointer id (integer from 0 to 1000, or -1 for the mouse)");
                ev.id = id.get<int>();
            }
            if (j.contains("position")) {
                Vec2 p;
                if (!ReadVec2(j["position"], file, Child(path, "position"), p, error)) return false;
                ev.position = p;
            } else if (ev.pointer != ScriptEvent::PointerAction::Up) {
                return Fail(error, file, Child(path, "position"),
                            "a position [x, y] in reference-canvas pixels");
            }
            break;
        }
        case ScriptEvent::Kind::Mouse:
            if (!ReadVec2(kindValue, file, kindPath, ev.delta, error)) return false;
            break;
        case ScriptEvent::Kind::Scroll:
            if (!IsFiniteNumber(kindValue)) return Fail(error, file, kindPath, "a number of steps");
            ev.value = kindValue.get<float>();
            break;
        case ScriptEvent::Kind::Walk:
            if (!ReadWalk(j, file, path, ev.walk, error)) return false;
            allowed = {"radius", "loop", "axes"};
            break;
    }
    // Refuses members that do not belong to the chosen kind. For {"frame": 3, "key": "w", "down":
    // true, "value": 1}, readDown has allowed "down", "frame" and "key" are accepted by name, and
    // "value" is reported as an error.
    for (const auto& [key, value] : j.items()) {
        if (key == "frame" || key == kindName ||
            std::find(allowed.begin(), allowed.end(), key) != allowed.end())
            continue;
        std::string expected = "no member \"" + key + "\" in a " + kindName + " event";
        return Fail(error, file, Child(path, key), expected);
    }
    return true;
}

}  // namespace

std::optional<InputScript> InputScript::Load(const std::string& path, std::string* error) {
    json j;
    if (!input_json::ReadFile(path, j, error)) return std::nullopt;
    return FromJson(j, path, error);
}

std::optional<InputScript> InputScript::FromJson(const json& j, std::string_view file,
                                                 std::string* error) {
    std::optional<InputScript> out;
    // Catches JSON faults that the explicit checks in Read did not turn into an error line. The
    // fault does not say which event it came from, so the message below names the document as a
    // whole.
    std::string fault = CatchJsonFault([&] { out = Read(j, file, error); });
    if (!fault.empty()) {
        Fail(error, file, "", fault.substr(9));  // drop the leading "expected "
        return std::nullopt;
    }
    return out;
}

std::optional<InputScript> InputScript::Read(const json& j, std::string_view file,
                                             std::string* error) {
    if (!j.is_object() || !j.contains("events") || !j["events"].is_array()) {
        // Blames "/events" when the document is an object whose array is missing or of the wrong
        // type, and the root when it is not an object at all.
        Fail(error, file, j.is_object() ? "/events" : "", "an object with an \"events\" array");
        return std::nullopt;
    }
    for (const auto& [key, value] : j.items()) {
        if (key != "events") {
            Fail(error, file, Child("", key), "only \"events\"");
            return std::nullopt;
        }
    }
    InputScript script;
    const json& events = j["events"];
    script.events_.reserve(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        ScriptEvent ev;
        // Sorting moves the events, so each one keeps its position in the file. CheckNames needs
        // it to build a path such as /events/2 that matches what the writer of the script sees.
        ev.index = static_cast<int>(i);
        if (!ReadEvent(events[i], file, Child("/events", i), ev, error)) return std::nullopt;
        script.events_.push_back(std::move(ev));
    }
    // The sort has to be stable so that events of the same frame keep their file order, for
    // instance a pointer "down" followed by its "up". Events at frames 10, 5 and 10 end up with
    // file indexes 1, 0, 2.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return script;
}

// Reports the first unknown name in frame order, which need not be the first one in the file. The
// message lists the names the map does have, so a typo can be corrected without opening the map.
bool InputScript::CheckNames(const InputMap& map, std::string_view file, std::string* error) const {
    // Generic because the axis and button tables hold different binding types. The tables are
    // sorted maps, so the names come out in order, as in "Fire", "Jump".
    auto list = [](const auto& table) {
        std::string out;
        for (const auto& [name, binding] : table)
            out += (out.empty() ? "\"" : ", \"") + name + "\"";
        return out.empty() ? std::string("none") : out;
    };
    for (const ScriptEvent& e : events_) {
        if (e.kind == ScriptEvent::Kind::Walk) {
            // A walk steers through two axes, and both must exist in the map. The error points at
            // "axes" even if the event left that member out and the names are the defaults.
            for (const std::string* axis : {&e.walk.sideAxis, &e.walk.forwardAxis}) {
                if (map.FindAxis(*axis)) continue;
                return Fail(
                    error, file, Child(Child("/events", static_cast<size_t>(e.index)), "axes"),
                    "axes of the input map, got \"" + *axis + "\"; known axes: " + list(map.axes));
            }
            continue;
        }
        const bool button =
            e.kind == ScriptEvent::Kind::Button || e.kind == ScriptEvent::Kind::VirtualButton;
        const bool axis =
            e.kind == ScriptEvent::Kind::Axis || e.kind == ScriptEvent::Kind::VirtualAxis;
        // The remaining kinds carry no name from the map: keys were checked while parsing, and
        // pointer, mouse and scroll events have none.
        if (!button && !axis) continue;
        if (button ? map.FindButton(e.name) != nullptr : map.FindAxis(e.name) != nullptr) continue;
        // Indexed by the numeric value of the kind, so the order must match the first four
        // enumerators of ScriptEvent::Kind. Only those four get past the test above.
        static constexpr const char* kMember[] = {"axis", "button", "virtualButton", "virtualAxis"};
        const std::string path = Child(Child("/events", static_cast<size_t>(e.index)),
                                       kMember[static_cast<int>(e.kind)]);
        return Fail(error, file, path,
                    std::string(button ? "a button" : "an axis") + " of the input map, got \"" +
                        e.name + "\"; known " + (button ? "buttons: " : "axes: ") +
                        (button ? list(map.buttons) : list(map.axes)));
    }
    return true;
}

// Keeps no position between calls and looks the frame up afresh each time. Only events with
// exactly this frame number are applied, so a caller that goes from 5 to 7 never applies those of
// frame 6, and calling twice with the same number applies its events twice.
void InputScript::ApplyFrame(int frame, Input& input, WalkSteering* walking) const {
    // Finds the first event whose frame is not below the requested one. If the script has nothing
    // for this frame, that is a later event or the end, and the loop below does not run.
    auto first = std::lower_bound(events_.begin(), events_.end(), frame,
                                  [](const ScriptEvent& e, int f) { return e.frame < f; });
    // Positions are reference-canvas pixels, placed in the window as the UI places the canvas.
    const CanvasFit fit = CanvasFit::For(input.windowSize());
    for (auto it = first; it != events_.end() && it->frame == frame; ++it) {
        const ScriptEvent& e = *it;
        switch (e.kind) {
            case ScriptEvent::Kind::Axis:
                if (e.value)
                    input.SetAxis(e.name, *e.value);
                else
                    input.ClearAxis(e.name);
                break;
            case ScriptEvent::Kind::Button:
                input.SetButton(e.name, e.down);
                break;
            case ScriptEvent::Kind::VirtualButton:
                input.SetVirtualButton(e.name, e.down);
                break;
            case ScriptEvent::Kind::VirtualAxis:
                input.SetVirtualAxis(e.name, e.value.value_or(0));
                break;
            case ScriptEvent::Kind::Key:
                input.SetKey(e.name, e.down);
                break;
            case ScriptEvent::Kind::Mouse:
                input.AddMouseDelta(e.delta);
                break;
            case ScriptEvent::Kind::Scroll:
                input.AddScroll(Vec2(0, e.value.value_or(0)));
                break;
            case ScriptEvent::Kind::Walk:
                // A caller that passes no WalkSteering gets every other event of the frame, and
                // its walks are skipped.
                if (!walking) break;
                // A walk cut short lets go of the axes it held.
                if (walking->active()) {
                    // The names come from the walk still in progress, so this has to happen before
                    // Start receives the new one. The new walk may use other axes, and the old
                    // ones would then keep their last value.
                    input.ClearAxis(walking->walk().sideAxis);
                    input.ClearAxis(walking->walk().forwardAxis);
                }
                walking->Start(e.walk);
                break;
            case ScriptEvent::Kind::Pointer: {
                // An "up" without a position lifts the pointer where it last was.
                auto last = [&]() -> Vec2 {
                    for (const Touch& t : input.touches())
                        if (t.fingerId == e.id) return t.position;
                    return input.mousePosition();
                };
                // Only the script's own position is in canvas pixels and needs converting. The
                // remembered touch or mouse position is already in window coordinates, and
                // converting it again would shift the pointer.
                const Vec2 pos = e.position ? fit.CanvasToWindow(*e.position) : last();
                // ReadEvent lets no id below -1 through, so this branch is the mouse alone. The
                // position is set before the button changes, so a press or release takes place at
                // the new spot.
                if (e.id < 0) {  // the mouse: moved there, its left button down or up
                    input.SetMousePosition(pos, e.pointer == ScriptEvent::PointerAction::Move);
                    if (e.pointer != ScriptEvent::PointerAction::Move)
                        input.SetControl(input_control::MouseButton(0),
                                         e.pointer == ScriptEvent::PointerAction::Down);
                } else if (e.pointer == ScriptEvent::PointerAction::Down)
                    input.PointerDown(e.id, pos);
                else if (e.pointer == ScriptEvent::PointerAction::Move)
                    input.PointerMove(e.id, pos);
                else
                    input.PointerUp(e.id, pos);
                break;
            }
        }
    }
}

}  // namespace hc
