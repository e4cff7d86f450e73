/*
 * Runs an animator controller: it keeps the live parameter values and, for each layer, the playing
 * state plus the one being blended in. Callers set parameters by name, then call Update once per
 * frame, which advances state times, gathers the events passed, computes the base layer's root
 * motion, finishes blends and finally picks new transitions. Parameters are shared by all layers,
 * and layers run in index order, so a trigger consumed by one layer is already cleared for those
 * after it. Times are normalised and unwrapped: 2.25 means a quarter into the third loop. The
 * shared controller is only read; transitions and fired events are pointers into it.
 */
#include "engine/anim/AnimatorStateMachine.h"

#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>

namespace hc {
namespace {

// A long hitch must not turn one update into an unbounded event loop.
constexpr int kMaxLoopsPerUpdate = 64;
// Damped floats land on their target once this close.
constexpr float kDampSnap = 1e-4f;

}  // namespace

// Accepts the short name, the layer path or the full path, so "OpenDoor", "Drive Car.OpenDoor" and
// "Base Layer.Drive Car.OpenDoor" all match the same state. A short name also matches a state of
// that name in another machine. Without a state nothing matches.
bool StatePlayback::IsName(std::string_view n) const {
    return state && (state->name == n || state->path == n || state->fullPath == n);
}

AnimatorStateMachine::AnimatorStateMachine(std::shared_ptr<const AnimatorController> controller) {
    SetController(std::move(controller));
}

// Drops all run state, then rebuilds parameters and layers in the asset's order, so an index
// resolved by the controller also indexes params_ and layers_. Layers and events hold pointers
// into the old asset, which is why both lists are cleared with it. Passing null leaves an empty
// machine on which setters return false and getters give defaults.
void AnimatorStateMachine::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    params_.clear();
    layers_.clear();
    events_.clear();
    deltaForward_ = deltaYaw_ = 0;
    if (!controller_) return;
    for (const AnimatorParameter& p : controller_->parameters) {
        ParamValue v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        params_.push_back(v);
    }
    for (const AnimatorLayer& l : controller_->layers) {
        LayerRuntime rt;
        rt.weight = l.defaultWeight;
        rt.current = l.defaultState;
        layers_.push_back(rt);
    }
}

// A parameter of another type gives -1 just like a missing one, so a setter cannot write a field
// that the conditions of that parameter would not read.
int AnimatorStateMachine::ParamIndex(std::string_view name, AnimatorParameterType type) const {
    if (!controller_) return -1;
    int i = controller_->FindParameter(name);
    if (i < 0 || controller_->parameters[i].type != type) return -1;
    return i;
}

bool AnimatorStateMachine::SetBool(std::string_view name, bool value) {
    int i = ParamIndex(name, AnimatorParameterType::Bool);
    if (i < 0) return false;
    params_[i].b = value;
    return true;
}

bool AnimatorStateMachine::SetFloat(std::string_view name, float value) {
    int i = ParamIndex(name, AnimatorParameterType::Float);
    // A NaN let in here would spread through StateSpeed into the state time, so the old value is
    // kept instead.
    if (i < 0 || !std::isfinite(value)) return false;
    params_[i].f = value;
    // A direct set ends any damping in progress; a later damped call starts from rest.
    params_[i].velocity = 0;
    return true;
}

// Moves the value part of the way to the target on each call, so it has to be called every frame
// until it arrives. The velocity kept with the parameter carries over between calls.
bool AnimatorStateMachine::SetFloat(std::string_view name, float value, float dampTime,
                                    float frameTime) {
    if (dampTime <= 0) return SetFloat(name, value);
    int i = ParamIndex(name, AnimatorParameterType::Float);
    if (i < 0 || !std::isfinite(value) || !std::isfinite(frameTime)) return false;
    ParamValue& p = params_[i];
    // No time has passed, so the value stays put, but the call still reports that the parameter
    // exists.
    if (frameTime <= 0) return true;
    p.f = math::Damp(p.f, value, p.velocity, dampTime, frameTime);
    if (std::fabs(p.f - value) < kDampSnap) {
        p.f = value;
        p.velocity = 0;
    }
    return true;
}

bool AnimatorStateMachine::SetInteger(std::string_view name, int value) {
    int i = ParamIndex(name, AnimatorParameterType::Int);
    if (i < 0) return false;
    params_[i].i = value;
    return true;
}

// The trigger stays set across updates until a transition that tests it starts, ResetTrigger is
// called or the controller is replaced.
bool AnimatorStateMachine::SetTrigger(std::string_view name) {
    int i = ParamIndex(name, AnimatorParameterType::Trigger);
    if (i < 0) return false;
    params_[i].b = true;
    return true;
}

bool AnimatorStateMachine::ResetTrigger(std::string_view name) {
    int i = ParamIndex(name, AnimatorParameterType::Trigger);
    if (i < 0) return false;
    params_[i].b = false;
    return true;
}

bool AnimatorStateMachine::GetBool(std::string_view name) const {
    int i = ParamIndex(name, AnimatorParameterType::Bool);
    // Triggers share the bool field, so a pending trigger can be queried here too.
    if (i < 0) i = ParamIndex(name, AnimatorParameterType::Trigger);
    return i >= 0 && params_[i].b;
}

float AnimatorStateMachine::GetFloat(std::string_view name) const {
    int i = ParamIndex(name, AnimatorParameterType::Float);
    return i < 0 ? 0.0f : params_[i].f;
}

int AnimatorStateMachine::GetInteger(std::string_view name) const {
    int i = ParamIndex(name, AnimatorParameterType::Int);
    return i < 0 ? 0 : params_[i].i;
}

bool AnimatorStateMachine::HasParameter(std::string_view name) const {
    return controller_ && controller_->FindParameter(name) >= 0;
}

int AnimatorStateMachine::GetLayerIndex(std::string_view name) const {
    return controller_ ? controller_->FindLayer(name) : -1;
}

void AnimatorStateMachine::SetLayerWeight(int layer, float weight) {
    if (layer < 0 || layer >= layerCount() || !std::isfinite(weight)) return;
    layers_[layer].weight = math::Saturate(weight);
}

float AnimatorStateMachine::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0;
    return layers_[layer].weight;
}

// Cuts straight to a state, dropping any blend in progress. A negative layer searches the layers
// in order and only the first one that knows the name changes; false means nothing was touched.
bool AnimatorStateMachine::Play(std::string_view name, int layer, float progress) {
    if (!controller_ || !std::isfinite(progress)) return false;
    int first = layer, last = layer;
    if (layer < 0) {
        first = 0;
        last = layerCount() - 1;
    } else if (layer >= layerCount()) {
        return false;
    }
    for (int li = first; li <= last; ++li) {
        int s = controller_->FindState(li, name);
        if (s < 0) continue;
        LayerRuntime& l = layers_[li];
        l.current = s;
        l.time = std::max(0.0f, progress);
        // Makes the next Update include the starting point: with progress 0.4, an event at exactly
        // 0.4 still fires.
        l.entered = true;
        l.next = -1;
        l.transition = nullptr;
        l.progress = 0;
        return true;
    }
    return false;
}

// The parameter can make the result zero or negative; the state's time then stands still or runs
// backwards.
float AnimatorStateMachine::StateSpeed(const AnimatorState& s) const {
    float v = s.speed;
    if (s.speedParameterIndex >= 0) v *= params_[s.speedParameterIndex].f;
    return v;
}

// An empty list holds, leaving the transition to its exit time alone. Triggers are only read here
// and cleared in StartTransition, so a transition that fails a later condition does not use them
// up.
bool AnimatorStateMachine::ConditionsHold(const AnimatorTransition& t) const {
    for (const TransitionCondition& c : t.conditions) {
        const ParamValue& p = params_[c.parameterIndex];
        const bool isInt =
            controller_->parameters[c.parameterIndex].type == AnimatorParameterType::Int;
        const float v = isInt ? static_cast<float>(p.i) : p.f;
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::True:
            case ConditionMode::Trigger:
                ok = p.b;
                break;
            case ConditionMode::False:
                ok = !p.b;
                break;
            case ConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case ConditionMode::Less:
                ok = v < c.threshold;
                break;
            case ConditionMode::Equals:
                // Compared as integers, with the threshold's fraction cut off: 2.0 matches 2.
                ok = p.i == static_cast<int>(c.threshold);
                break;
            case ConditionMode::NotEquals:
                ok = p.i != static_cast<int>(c.threshold);
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool AnimatorStateMachine::ExitTimeReached(const AnimatorTransition& t, const AnimatorState& from,
                                           float prevTime, float time) const {
    if (!t.hasExitTime) return true;
    // Here the exit time counts from entry and, once reached, stays reached. On a looping state, 2
    // means after two full loops.
    if (!from.loop || t.exitTime >= 1) return time >= t.exitTime;
    // Looping source with an exit time inside the loop: reached in every loop from that point.
    return time - std::floor(time) >= t.exitTime || std::floor(time) > std::floor(prevTime);
}

// Clears only the triggers this transition tests; others stay pending. The caller must have
// settled any running blend first, because the new one starts from l.current.
void AnimatorStateMachine::StartTransition(LayerRuntime& l, const AnimatorTransition& t) {
    for (const TransitionCondition& c : t.conditions)
        if (c.mode == ConditionMode::Trigger) params_[c.parameterIndex].b = false;
    // Without a blend the destination becomes current at once, so next and transition stay unset
    // together and Update never divides by a zero duration.
    if (t.duration <= 0) {
        l.current = t.to;
        l.time = 0;
        l.entered = true;
        l.next = -1;
        l.transition = nullptr;
        l.progress = 0;
        return;
    }
    l.next = t.to;
    l.nextTime = 0;
    l.nextEntered = true;
    // Points into the controller's own transition list, which stays valid while controller_ holds
    // the asset.
    l.transition = &t;
    l.progress = 0;
}

// Covers the range after `from` up to and including `to`, so an event on the border of two updates
// fires once: 0.3 to 0.4 fires one at 0.4, and 0.4 to 0.5 does not. `inclusive` adds the start
// itself for a state just entered. Backward playback fires nothing.
void AnimatorStateMachine::CollectEvents(int layer, const AnimatorState& s, float from, float to,
                                         bool inclusive) {
    if (s.events.empty() || to < from) return;
    auto inRange = [&](float t) { return (inclusive ? t >= from : t > from) && t <= to; };
    if (!s.loop) {
        for (const AnimationEvent& e : s.events)
            if (inRange(e.time)) events_.push_back({layer, &s, &e});
        return;
    }
    // Visits each loop the step touches and shifts the event times by its number. From 0.9 to 2.1
    // that is loops 0, 1 and 2, and an event at 0.4 fires once, as 1.4. Events past the loop cap
    // are dropped, not postponed.
    const int k0 = static_cast<int>(std::floor(from));
    const int k1 = std::min(static_cast<int>(std::floor(to)), k0 + kMaxLoopsPerUpdate);
    for (int k = k0; k <= k1; ++k) {
        for (const AnimationEvent& e : s.events) {
            // Time 1 of one loop is time 0 of the next: fire it once.
            if (e.time >= 1 && std::any_of(s.events.begin(), s.events.end(),
                                           [](const AnimationEvent& o) { return o.time <= 0; }))
                continue;
            if (inRange(static_cast<float>(k) + e.time)) events_.push_back({layer, &s, &e});
        }
    }
}

// The returned list is reused: the next Update or SetController clears it. Order matters inside a
// layer, as root motion needs the blend as it stood during this step, before it is handed over or
// replaced.
const std::vector<FiredAnimationEvent>& AnimatorStateMachine::Update(float frameTime) {
    events_.clear();
    deltaForward_ = deltaYaw_ = 0;
    if (!controller_) return events_;
    const float dt = std::isfinite(frameTime) ? std::max(0.0f, frameTime) : 0.0f;
    // Negative or non-finite speed counts as zero, which pauses playback while transitions are
    // still evaluated.
    const float scaled = dt * std::max(0.0f, std::isfinite(speed) ? speed : 0.0f);

    for (int li = 0; li < layerCount(); ++li) {
        const AnimatorLayer& layer = controller_->layers[li];
        LayerRuntime& l = layers_[li];
        // The base layer fires events even at weight 0. Other layers at weight 0 still advance and
        // change state, but silently.
        const bool eventsOn = li == 0 || l.weight > 0;

        // Advance the current state and, while blending, the next one.
        const AnimatorState& cur = layer.states[l.current];
        const float prev = l.time;
        // Seconds become loops: 0.1 s at speed 1 in a 2 s state adds 0.05.
        l.time += scaled * StateSpeed(cur) / cur.length;
        if (eventsOn) CollectEvents(li, cur, prev, l.time, l.entered);
        l.entered = false;
        float prevNext = 0;
        if (l.next >= 0) {
            const AnimatorState& nxt = layer.states[l.next];
            prevNext = l.nextTime;
            l.nextTime += scaled * StateSpeed(nxt) / nxt.length;
            if (eventsOn) CollectEvents(li, nxt, prevNext, l.nextTime, l.nextEntered);
            l.nextEntered = false;
            // A normalised duration is scaled by the source's length, so 0.25 of a 2 s state
            // blends for 0.5 s. The states' own speeds do not affect the blend, only the machine's
            // speed does.
            const float seconds = l.transition->fixedDuration ? l.transition->duration
                                                              : l.transition->duration * cur.length;
            l.progress = seconds > 0 ? l.progress + scaled / seconds : 1.0f;
        }

        // Only the base layer moves the root, so other layers cannot add to the movement.
        if (li == 0 && (cur.hasRootMotion || (l.next >= 0 && layer.states[l.next].hasRootMotion))) {
            auto motion = [&](const AnimatorState& s, float& fwd, float& yaw) {
                if (!s.hasRootMotion) return;
                const RootMotionModel& m = s.rootMotion;
                const float x = m.parameterIndex >= 0 ? params_[m.parameterIndex].f : 0.0f;
                // Played seconds in this step, not loops. With the curve (0,0) to (1,4), a
                // parameter of 0.5 gives 2 m/s, so a rate of 0.1 moves 0.2 m.
                const float rate = scaled * StateSpeed(s);
                fwd = m.forwardSpeed.Evaluate(x) * rate;
                if (m.turnParameterIndex >= 0)
                    yaw = params_[m.turnParameterIndex].f * m.turnRate * rate;
            };
            float f0 = 0, y0 = 0, f1 = 0, y1 = 0;
            motion(cur, f0, y0);
            float w = 0;
            if (l.next >= 0) {
                motion(layer.states[l.next], f1, y1);
                // The last step can push progress past 1; clamping stops the blend from
                // overshooting. A side without root motion counts as 0, so movement fades in or
                // out.
                w = math::Saturate(l.progress);
            }
            deltaForward_ = math::LerpUnclamped(f0, f1, w) * l.weight;
            deltaYaw_ = math::LerpUnclamped(y0, y1, w) * l.weight;
        }

        // A finished blend hands over to its destination.
        float curPrev = prev;
        if (l.next >= 0 && l.progress >= 1) {
            // The exit time test below compares two times of the same state, so the previous time
            // has to switch to the destination's as well.
            curPrev = prevNext;
            l.current = l.next;
            // The destination keeps the time it gained while blending and is not marked as
            // entered, so its starting events do not fire twice.
            l.time = l.nextTime;
            l.next = -1;
            l.transition = nullptr;
            l.progress = 0;
        }

        // At most one new transition per layer per update.
        const bool blending = l.next >= 0;
        if (blending && !l.transition->canInterrupt) continue;
        // While blending, the destination counts as the source, so transitions are matched against
        // the state being entered, not the one fading out.
        const int source = blending ? l.next : l.current;
        const float srcPrev = blending ? prevNext : curPrev;
        const float srcTime = blending ? l.nextTime : l.time;
        // List order is priority: the first transition that passes all tests wins.
        for (const AnimatorTransition& t : layer.transitions) {
            if (t.from != AnimatorTransition::kAnyState && t.from != source) continue;
            // Keeps an Any State transition whose condition stays true from restarting its target
            // every update. During a blend it also rules out going back to the state that is
            // fading out.
            if (t.from == AnimatorTransition::kAnyState && !t.canTransitionToSelf &&
                (t.to == source || t.to == l.current))
                continue;
            if (!ExitTimeReached(t, layer.states[source], srcPrev, srcTime)) continue;
            if (!ConditionsHold(t)) continue;
            if (blending) {
                // The interrupted blend jumps to its destination, which becomes the new source.
                l.current = l.next;
                l.time = l.nextTime;
                l.next = -1;
                l.transition = nullptr;
            }
            StartTransition(l, t);
            break;
        }
    }
    return events_;
}

// Gathers one state's data into a snapshot; an invalid layer or a negative state gives an empty
// one. The progress is passed on unwrapped, so it can exceed 1, and the speed includes the speed
// parameter's present value.
StatePlayback AnimatorStateMachine::Info(int layer, int state, float time) const {
    StatePlayback info;
    if (!controller_ || layer < 0 || layer >= layerCount() || state < 0) return info;
    const AnimatorState& s = controller_->layers[layer].states[state];
    info.state = &s;
    info.name = s.name;
    info.fullPath = s.fullPath;
    info.fullPathHash = s.fullPathHash;
    info.progress = time;
    info.length = s.length;
    info.speed = StateSpeed(s);
    info.loop = s.loop;
    return info;
}

StatePlayback AnimatorStateMachine::GetCurrentStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return Info(layer, layers_[layer].current, layers_[layer].time);
}

// The member pointer selects `current` or `next`, so both lookups share the same checks. A `next`
// of -1, meaning no blend, gives null.
const AnimatorState* AnimatorStateMachine::StateOf(int layer, int LayerRuntime::*which) const {
    if (!controller_ || layer < 0 || layer >= layerCount()) return nullptr;
    const int state = layers_[layer].*which;
    return state < 0 ? nullptr : &controller_->layers[layer].states[state];
}

const AnimatorState* AnimatorStateMachine::CurrentStateOf(int layer) const {
    return StateOf(layer, &LayerRuntime::current);
}

// Returns 0 for an invalid layer as well as for a state at its start; CurrentStateOf tells the two
// apart.
float AnimatorStateMachine::CurrentProgress(int layer) const {
    return CurrentStateOf(layer) ? layers_[layer].time : 0.0f;
}

StatePlayback AnimatorStateMachine::GetNextStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount() || layers_[layer].next < 0) return {};
    return Info(layer, layers_[layer].next, layers_[layer].nextTime);
}

const AnimatorState* AnimatorStateMachine::NextStateOf(int layer) const {
    return StateOf(layer, &LayerRuntime::next);
}

float AnimatorStateMachine::NextProgress(int layer) const {
    return NextStateOf(layer) ? layers_[layer].nextTime : 0.0f;
}

// `next` alone marks a blend. A transition with no duration never sets it, so such a cut is not
// reported here.
bool AnimatorStateMachine::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[layer].next >= 0;
}

float AnimatorStateMachine::GetTransitionProgress(int layer) const {
    if (!IsInTransition(layer)) return 0;
    return math::Saturate(layers_[layer].progress);
}

}  // namespace hc
