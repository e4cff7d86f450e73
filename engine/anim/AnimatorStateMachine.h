#pragma once
// The run-time state of one animator controller: parameter values, per-layer current and next
// state with their times, and the per-update events and root motion. Knows nothing of objects:
// the Animator component owns one and, in the animator step of the frame (after Update and the
// routines), calls Update(scaled dt), invokes the returned events on its object's components in
// order, applies DeltaPosition/deltaYaw (or lets OnRootMotion take them), then poses the body
// (the body poser) and runs OnSolveIK with the look-at weights (ApplyLookAt).
#include "engine/anim/AnimatorController.h"
#include "engine/math/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hc {

// Snapshot of one state of a layer; `state` points into the controller and lives as long as it.
struct StatePlayback {
    const AnimatorState* state = nullptr;  // null when the layer has no such state
    std::string name;                      // short name
    std::string fullPath;                  // "Base Layer.Grounded"
    int fullPathHash = 0;
    float progress = 0;  // not wrapped: 1.5 = half way through the second loop
    float length = 0;    // seconds of one loop at speed 1
    float speed = 1;     // the state's own speed multiplier (with its parameter)
    bool loop = false;

    bool valid() const { return state != nullptr; }
    // True for the short name, the layer path ("Drive Car.OpenDoor") or the full path.
    bool IsName(std::string_view n) const;
    bool IsTag(std::string_view tag) const { return state && state->tag == tag; }
};

// An event whose time was crossed during an Update, in firing order (pointers into the controller).
// Events fire on layer 0 always and on other layers only while their weight is above 0.
struct FiredAnimationEvent {
    int layer = 0;
    const AnimatorState* state = nullptr;
    const AnimationEvent* event = nullptr;
};

class AnimatorStateMachine {
  public:
    AnimatorStateMachine() = default;
    // Starts the controller's default states at time 0 with default parameter values.
    explicit AnimatorStateMachine(std::shared_ptr<const AnimatorController> controller);

    // Replaces the controller (null clears it: nothing is driven, Update does nothing) and resets
    // parameters, layer weights and states.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
    bool hasController() const { return controller_ != nullptr; }

    // Parameter access by name. Setters return false (and change nothing) for an unknown name or
    // a parameter of another type; getters return 0/false then.
    bool SetBool(std::string_view name, bool value);
    bool SetFloat(std::string_view name, float value);
    // Moves the value toward `value` as a critically damped spring with `dampTime` seconds over
    // `frameTime` seconds; dampTime <= 0 sets it at once. Lands exactly on the target once close.
    bool SetFloat(std::string_view name, float value, float dampTime, float frameTime);
    bool SetInteger(std::string_view name, int value);
    // Sets a trigger; it stays set until a transition that tests it fires (or ResetTrigger).
    bool SetTrigger(std::string_view name);
    bool ResetTrigger(std::string_view name);
    bool GetBool(std::string_view name) const;  // also reads triggers
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    int layerCount() const { return static_cast<int>(layers_.size()); }
    int GetLayerIndex(std::string_view name) const;
    // Layer weight in 0..1 (clamped); out-of-range layers are ignored / read 0.
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;

    // Playback speed of the whole machine (1 = authored speed; 0 or below freezes time and root
    // motion).
    float speed = 1;

    // Jumps to a state, cancelling any blend. `name` is a full path, layer path, sub-state
    // machine name or short name; layer -1 picks the first layer that has it. Returns false (and
    // changes nothing) when no state matches. Events at the start time fire on the next Update.
    bool Play(std::string_view name, int layer = -1, float progress = 0);

    // Advances time by frameTime seconds (scaled by speed), runs at most one transition start per
    // layer, and returns the events crossed this update in order (valid until the next Update).
    const std::vector<FiredAnimationEvent>& Update(float frameTime);

    // Root motion of the last Update: metres along the local forward axis and yaw in degrees,
    // scaled by speed and the weight of layer 0.
    float deltaForward() const { return deltaForward_; }
    float deltaYaw() const { return deltaYaw_; }
    // The last update's root translation in world metres for a body turned by `rootRotation`.
    Vec3 DeltaPosition(const Quat& rootRotation) const {
        return rootRotation * Vec3{0, 0, deltaForward_};
    }
    // The last update's root turn about world up.
    Quat DeltaRotation() const { return math::AngleAxis(deltaYaw_, math::kUp); }

    StatePlayback GetCurrentStateInfo(int layer) const;
    // The current state of `layer` and its time as GetCurrentStateInfo has them, without copying
    // any names: for callers that look every frame (null and 0 when the layer has no state).
    const AnimatorState* CurrentStateOf(int layer) const;
    float CurrentProgress(int layer) const;
    // The destination of the running blend; invalid when not in transition.
    StatePlayback GetNextStateInfo(int layer) const;
    // The same state and time without copying names (null and 0 when not in transition).
    const AnimatorState* NextStateOf(int layer) const;
    float NextProgress(int layer) const;
    bool IsInTransition(int layer) const;
    // Blend progress 0..1 of the running transition (0 when none).
    float GetTransitionProgress(int layer) const;

  private:
    struct ParamValue {
        float f = 0;
        int i = 0;
        bool b = false;
        float velocity = 0;  // damping state of float parameters
    };
    struct LayerRuntime {
        float weight = 1;
        int current = 0;
        float time = 0;       // normalised, unwrapped
        bool entered = true;  // next Update includes `time` itself when firing events
        int next = -1;
        float nextTime = 0;
        bool nextEntered = true;
        const AnimatorTransition* transition = nullptr;
        float progress = 0;
    };

    // The state a layer's `which` (current or next) names; null when none.
    const AnimatorState* StateOf(int layer, int LayerRuntime::*which) const;
    int ParamIndex(std::string_view name, AnimatorParameterType type) const;
    float StateSpeed(const AnimatorState& s) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    bool ExitTimeReached(const AnimatorTransition& t, const AnimatorState& from, float prevTime,
                         float time) const;
    void StartTransition(LayerRuntime& l, const AnimatorTransition& t);
    void CollectEvents(int layer, const AnimatorState& s, float from, float to, bool inclusive);
    StatePlayback Info(int layer, int state, float time) const;

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<ParamValue> params_;
    std::vector<LayerRuntime> layers_;
    std::vector<FiredAnimationEvent> events_;
    float deltaForward_ = 0;
    float deltaYaw_ = 0;
};

}  // namespace hc
