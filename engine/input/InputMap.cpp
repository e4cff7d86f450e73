/*
 * Builds an InputMap from JSON and looks up its axes and buttons by name. Load reads the file and
 * hands the parsed document to FromJson, which runs Read inside a guard for JSON faults; Read
 * walks the two sections and leaves each entry to ReadAxis or ReadControls. The JSON pointer is
 * extended at every level on the way down, so an error names the exact member. Reading stops at
 * the first error and the partly filled map is discarded.
 */
#include "engine/input/InputMap.h"

#include "engine/input/InputJson.h"
#include "engine/json/JsonRead.h"
#include "engine/log/LogText.h"
#include "engine/reflect/TypeBuilder.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <set>

namespace hc {
namespace {

using input_json::Child;
using input_json::Fail;
using nlohmann::json;

// Takes either one name or a list of names, so "space" and ["space"] give the same binding.
// Controls are appended to `out`, and those read before a bad entry stay there, so a caller must
// drop the binding when this returns false.
bool ReadControls(const json& j, std::string_view file, const std::string& path,
                  std::vector<InputControl>& out, std::string* error) {
    const char* expectation = "a list of control names (e.g. [\"space\", \"gamepad a\"])";
    if (j.is_string()) {
        auto c = input_control::FromName(j.get<std::string>());
        if (!c)
            return Fail(error, file, path,
                        "a known control name, got \"" + ShowInput(j.get<std::string>()) + "\"");
        out.push_back(*c);
        return true;
    }
    if (!j.is_array()) return Fail(error, file, path, expectation);
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string itemPath = Child(path, i);
        if (!j[i].is_string()) return Fail(error, file, itemPath, "a control name string");
        auto c = input_control::FromName(j[i].get<std::string>());
        if (!c)
            return Fail(error, file, itemPath,
                        "a known control name, got \"" + ShowInput(j[i].get<std::string>()) + "\"");
        out.push_back(*c);
    }
    return true;
}

// A finite number in [lo, hi); `expectation` describes the range for the message.
bool ReadNumber(const json& j, std::string_view file, const std::string& path, double lo, double hi,
                std::string_view expectation, float& out, std::string* error) {
    // The upper bound is exclusive: with lo 0 and hi 1, 0 passes and 1 is refused. `out` is
    // written only on success, so a refused value leaves the default in place.
    const auto v = JsonDouble(j);
    if (!v || *v < lo || *v >= hi) return Fail(error, file, path, expectation);
    out = static_cast<float>(*v);
    return true;
}

// Overwrites only the members present in the JSON, so `axis` must arrive with its defaults set. An
// unknown member is an error rather than being skipped, which makes a misspelt "sensitivty" show
// up at load time instead of silently leaving the default. A new axis member needs a branch here
// and a place in the list of names in the final message.
bool ReadAxis(const json& j, std::string_view file, const std::string& path, AxisBinding& axis,
              std::string* error) {
    if (!j.is_object()) return Fail(error, file, path, "an object describing the axis");
    for (const auto& [key, value] : j.items()) {
        const std::string p = Child(path, key);
        if (key == "positive") {
            if (!ReadControls(value, file, p, axis.positive, error)) return false;
        } else if (key == "negative") {
            if (!ReadControls(value, file, p, axis.negative, error)) return false;
        } else if (key == "mouseWhile") {
            if (!ReadControls(value, file, p, axis.mouseWhile, error)) return false;
        } else if (key == "gamepadAxis") {
            const char* expectation =
                "an SDL gamepad axis name: leftx, lefty, rightx, righty, lefttrigger, "
                "righttrigger";
            if (!value.is_string()) return Fail(error, file, p, expectation);
            SDL_GameControllerAxis a =
                SDL_GameControllerGetAxisFromString(value.get<std::string>().c_str());
            // SDL reports an unknown axis name with its invalid value, which is -1, the same
            // number AxisBinding uses for "no stick". Without this check a typo would pass as an
            // axis without a gamepad source.
            if (a == SDL_CONTROLLER_AXIS_INVALID) return Fail(error, file, p, expectation);
            axis.gamepadAxis = a;
        } else if (key == "mouseAxis") {
            const std::string s = value.is_string() ? value.get<std::string>() : "";
            if (s == "x")
                axis.mouseAxis = MouseAxis::X;
            else if (s == "y")
                axis.mouseAxis = MouseAxis::Y;
            else if (s == "wheel")
                axis.mouseAxis = MouseAxis::Wheel;
            else
                return Fail(error, file, p, "\"x\", \"y\" or \"wheel\"");
        } else if (key == "gravity") {
            // The limit of 1e30 lies well inside the range of a float, so the narrowing in
            // ReadNumber cannot overflow.
            if (!ReadNumber(value, file, p, 0, 1e30, "a number >= 0", axis.gravity, error))
                return false;
        } else if (key == "sensitivity") {
            if (!ReadNumber(value, file, p, 0, 1e30, "a number >= 0", axis.sensitivity, error))
                return false;
        } else if (key == "deadZone") {
            // Stick values above the dead zone are rescaled to 0..1, so a dead zone of 1 would
            // leave no range to rescale.
            if (!ReadNumber(value, file, p, 0, 1, "a number from 0 up to (not including) 1",
                            axis.deadZone, error))
                return false;
        } else if (key == "snap" || key == "invert") {
            if (!value.is_boolean()) return Fail(error, file, p, "true or false");
            (key == "snap" ? axis.snap : axis.invert) = value.get<bool>();
        } else {
            return Fail(error, file, p,
                        "one of positive, negative, gamepadAxis, mouseAxis, mouseWhile, gravity, "
                        "sensitivity, deadZone, snap, invert");
        }
    }
    return true;
}

}  // namespace

const AxisBinding* InputMap::FindAxis(std::string_view name) const {
    auto it = axes.find(name);
    return it == axes.end() ? nullptr : &it->second;
}

const ButtonBinding* InputMap::FindButton(std::string_view name) const {
    auto it = buttons.find(name);
    return it == buttons.end() ? nullptr : &it->second;
}

std::optional<InputMap> InputMap::Load(const std::string& path, std::string* error) {
    json j;
    if (!input_json::ReadFile(path, j, error)) return std::nullopt;
    return FromJson(j, path, error);
}

std::optional<InputMap> InputMap::FromJson(const json& j, std::string_view file, std::string* error,
                                           const std::string& path) {
    std::optional<InputMap> out;
    // Read reports the mistakes it checks for through `error` and an empty result. A fault caught
    // around it comes back as text instead, and is reported below against the section's own path
    // because the member being read is no longer known.
    std::string fault = CatchJsonFault([&] { out = Read(j, file, error, path); });
    if (!fault.empty()) {
        // Fail puts "expected " in front again, so the nine characters are cut to avoid having the
        // word twice. The fault text must therefore begin with exactly that prefix.
        Fail(error, file, path, fault.substr(9));  // drop the leading "expected "
        return std::nullopt;
    }
    return out;
}

// Both sections are optional: an empty object gives a map with no axes and no buttons. Any other
// member is refused, so a misspelt section name cannot make its bindings vanish unnoticed.
std::optional<InputMap> InputMap::Read(const json& j, std::string_view file, std::string* error,
                                       const std::string& path) {
    if (!j.is_object()) {
        Fail(error, file, path, "an object with \"axes\" and \"buttons\"");
        return std::nullopt;
    }
    InputMap map;
    for (const auto& [key, value] : j.items()) {
        const std::string p = Child(path, key);
        if (key == "axes") {
            if (!value.is_object()) {
                Fail(error, file, p, "an object of named axes");
                return std::nullopt;
            }
            for (const auto& [name, axisJson] : value.items()) {
                AxisBinding axis;
                if (!ReadAxis(axisJson, file, Child(p, name), axis, error)) return std::nullopt;
                // Member names are unique within a parsed JSON object, so emplace never meets an
                // existing entry here.
                map.axes.emplace(name, std::move(axis));
            }
        } else if (key == "buttons") {
            if (!value.is_object()) {
                Fail(error, file, p, "an object of named buttons");
                return std::nullopt;
            }
            for (const auto& [name, controls] : value.items()) {
                ButtonBinding button;
                if (!ReadControls(controls, file, Child(p, name), button.controls, error))
                    return std::nullopt;
                map.buttons.emplace(name, std::move(button));
            }
        } else {
            Fail(error, file, p, "only \"axes\" and \"buttons\"");
            return std::nullopt;
        }
    }
    return map;
}

}  // namespace hc
