#pragma once
// An animator controller asset: parameters, layers of states and the transitions between them.
// Loaded from JSON (assets/anim/*.json); immutable once loaded and shared by every state machine
// that runs it. File shape (unknown keys are errors, so typos do not pass silently):
//   { "name": "Humanoid",
//     "parameters": [ { "name": "OnGround", "type": "bool|float|int|trigger", "default": true } ],
//     "layers": [ { "name": "Base Layer", "weight": 1, "defaultState": "Grounded",
//       "states": [ { "name": "OpenDoor", "machine": "Drive Car", "tag": "", "length": 1.0,
//                     "loop": false, "speed": 1, "speedParameter": "AnimSpeed",
//                     "rootMotion": { "parameter": "Forward", "forward": [[0, 0], [1, 4]],
//                                     "turnParameter": "Turn", "turnRate": 90 },
//                     "events": [ { "time": 0.4, "operation": "ApplyDamageToTarget",
//                                   "float": 10 } ] } ],   // or "int": 1 / "string": "x"
//       "transitions": [ { "from": "Grounded" | "Any State", "to": "Airborne",
//                          "conditions": [ { "parameter": "OnGround", "mode": "false" } ],
//                          "exitTime": 0.9, "duration": 0.1,
//                          "durationUnit": "seconds|normalized", "interrupt": false,
//                          "toSelf": false } ] } ] }
// Condition modes: bool "true"/"false" (default "true"); float "greater"/"less"; int "equals"/
// "notEquals"/"greater"/"less"; trigger "trigger" (the default). Modes with a threshold take
// "value". A state name refers to a layer path, a full path, a machine (its first state) or a
// unique short name. Defaults: length 1 s, loop false, speed 1, duration 0 s, no exit time.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hc {

enum class AnimatorParameterType { Bool, Float, Int, Trigger };

// One named parameter and its starting value (bools and triggers use defaultBool).
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

// y = f(x) through sorted points, held constant beyond the first and last point; empty = 0.
struct PiecewiseLinear {
    struct Point {
        float x = 0, y = 0;
    };
    std::vector<Point> points;
    float Evaluate(float x) const;
};

// How a state moves its root: forward speed in m/s from a float parameter (or constant when
// `parameter` is empty, using the curve at x = 0), and a yaw rate of `turnRate` degrees per second
// per unit of `turnParameter`. Both are at playback speed 1.
struct RootMotionModel {
    std::string parameter;
    int parameterIndex = -1;
    PiecewiseLinear forwardSpeed;
    std::string turnParameter;
    int turnParameterIndex = -1;
    float turnRate = 0;
};

enum class AnimationEventArg { None, Float, Int, String };

// A call to `operation` on the animated object's components when the state's normalised time
// passes `time` (0..1 within one loop).
struct AnimationEvent {
    float time = 0;
    std::string operation;
    AnimationEventArg argType = AnimationEventArg::None;
    float floatArg = 0;
    int intArg = 0;
    std::string stringArg;
};

struct AnimatorState {
    std::string name;      // short name, e.g. "OpenDoor"
    std::string machine;   // sub-state machine, e.g. "Drive Car"; empty on the layer itself
    std::string path;      // within the layer: "Drive Car.OpenDoor" or "Grounded"
    std::string fullPath;  // "Base Layer.Drive Car.OpenDoor"
    std::string tag;
    int fullPathHash = 0;        // stable hash of fullPath
    float length = 1;            // seconds of one loop at speed 1; always > 0
    bool loop = false;           // false: holds the last pose, normalised time still grows past 1
    float speed = 1;             // playback multiplier
    std::string speedParameter;  // optional float parameter multiplying `speed`
    int speedParameterIndex = -1;
    bool hasRootMotion = false;
    RootMotionModel rootMotion;
    std::vector<AnimationEvent> events;  // sorted by time
};

enum class ConditionMode { True, False, Greater, Less, Equals, NotEquals, Trigger };

struct TransitionCondition {
    std::string parameter;
    int parameterIndex = -1;
    ConditionMode mode = ConditionMode::True;
    float threshold = 0;  // compared as int for int parameters
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;  // state index in the layer, or kAnyState
    int to = 0;
    std::vector<TransitionCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1;  // normalised time of `from` after which the transition may start
    float duration = 0;  // blend length; seconds when fixedDuration, else in loops of `from`
    bool fixedDuration = true;
    bool canInterrupt = false;         // another transition may replace this one while it blends
    bool canTransitionToSelf = false;  // only matters for Any State transitions
};

struct AnimatorLayer {
    std::string name;
    float defaultWeight = 1;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // evaluated in order, Any State ones first
};

class AnimatorController {
  public:
    std::string name;
    std::string sourceFile;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    // Parses a controller; on failure returns null and sets `error` to one line naming
    // `fileName`, the JSON path and what was expected. Never throws.
    static std::shared_ptr<const AnimatorController> Parse(std::string_view text,
                                                           const std::string& fileName,
                                                           std::string* error);
    // Reads and parses a file (same error contract as Parse).
    static std::shared_ptr<const AnimatorController> Load(const std::string& path,
                                                          std::string* error);

    // Index of the parameter, or -1.
    int FindParameter(std::string_view name) const;
    // Index of a layer by name, or -1.
    int FindLayer(std::string_view name) const;
    // State index in `layer` for a full path, a layer path, a sub-state machine name (its first
    // state) or a unique short name; -1 when none matches.
    int FindState(int layer, std::string_view name) const;
};

// Stable 32-bit hash of a state path (FNV-1a), the same for equal strings in every run.
int StateNameHash(std::string_view name);

}  // namespace hc
