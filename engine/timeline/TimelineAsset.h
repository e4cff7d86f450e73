#pragma once
// A timeline asset (assets/timelines/*.json): a duration and tracks, each bound to one scene
// object by path ("/Root/Child" from a scene root, or "Child/Leaf" below the director's object).
//
//   { "duration": 12,
//     "tracks": [
//       { "type": "activation", "object": "Shots/Wide", "on": [[0, 4], [8, 12]],
//         "afterEnd": "inactive" },
//       { "type": "animation", "object": "/Hero", "states": [ { "time": 1, "state": "Wave" } ] },
//       { "type": "animation", "object": "Car", "space": "world",
//         "keys": [ { "time": 0, "position": [0, 0, 0], "rotation": [0, 90, 0] },
//                   { "time": 5, "position": [0, 0, 40] } ] },
//       { "type": "signal", "object": "/Level",
//         "signals": [ { "time": 6, "component": "Level", "method": "UpdateObjective", "arg": 2 } ]
//         } ] }
//
// Activation: the object is active exactly inside its [start, end) intervals while the director
// runs; "afterEnd" says what is left once it stops: "leave" (default), "active", "inactive" or
// "revert" (the state it had before playing). Animation states: at each key time the object's
// Animator operation "Play" is called with the state name. Transform keys: position and
// rotation (Euler degrees, either may be left out) interpolated linearly between keys, held
// outside them; "space" is "local" (default) or "world". Signals: an operation of the object
// (or of its `component`) called with the constant `arg` when the playhead passes `time`;
// "retroactive": true also fires it when time jumps over it.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/Math.h"
#include "engine/object/Object.h"

namespace hc {

// What an activation track leaves behind once the director stops.
enum class ActivationAfterEnd { Leave, Active, Inactive, Revert };

struct TimelineInterval {
    double start = 0;  // seconds, inclusive
    double end = 0;    // seconds, exclusive
};

struct TimelineStateKey {
    double time = 0;
    std::string state;
};

struct TimelineTransformKey {
    double time = 0;
    std::optional<Vec3> position;
    std::optional<Quat> rotation;
};

struct TimelineSignal {
    double time = 0;
    std::string component;  // empty: an operation of the game object itself
    std::string method;
    std::variant<std::monostate, int, float, bool, std::string, ObjectHandle> arg;
    bool retroactive = false;
};

struct TimelineTrack {
    enum class Kind { Activation, Animation, Signal };
    Kind kind = Kind::Activation;
    std::string object;  // binding path
    std::vector<TimelineInterval> on;
    ActivationAfterEnd afterEnd = ActivationAfterEnd::Leave;
    std::vector<TimelineStateKey> states;    // by time
    std::vector<TimelineTransformKey> keys;  // by time
    bool worldSpace = false;
    std::vector<TimelineSignal> signals;  // by time

    // Whether the activation track wants its object on at `time`.
    bool ActiveAt(double time) const;
    // Index of the last state key at or before `time`, -1 before the first.
    int StateAt(double time) const;
    // Interpolated position / rotation at `time`; nothing when no key carries that channel.
    std::optional<Vec3> PositionAt(double time) const;
    std::optional<Quat> RotationAt(double time) const;
};

class TimelineAsset {
  public:
    double duration = 0;  // seconds; defaults to the latest interval end or key time
    std::vector<TimelineTrack> tracks;
    // Set on the empty stand-in for a timeline file that could not be loaded: its path.
    std::string standInFor;

    // An empty timeline of 0 s: played, it ends at once.
    static std::shared_ptr<const TimelineAsset> Empty(std::string standInFor = {});

    // Reads a timeline file; null with one line in `error` naming the file, the JSON path and
    // what was expected.
    static std::shared_ptr<const TimelineAsset> Load(const std::string& path,
                                                     std::string* error = nullptr);
    // The same from JSON in memory; `file` names it in errors.
    static std::shared_ptr<const TimelineAsset> Parse(const nlohmann::json& j,
                                                      const std::string& file,
                                                      std::string* error = nullptr);
};

}  // namespace hc
