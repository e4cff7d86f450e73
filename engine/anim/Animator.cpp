/*
 * Runs an animator's step in a fixed order: the state machine advances, its events are called,
 * root motion is applied and the bones are posed last. Events, root motion and IK call into other
 * components, which may destroy this animator or swap its controller, so the code holds weak
 * references and tests them before it goes on. The step's displacement, turn and time stay in
 * members, where callbacks and velocity() read them. The status functions near the end turn layers
 * and parameters into plain lists and back.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimatorSystem.h"
#include "engine/log/Log.h"
#include "engine/reflect/Event.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"

namespace hc {

// Layer states and parameters can be restored only once a controller is set: Play and
// SetParameterStatus both return at once without one.
void Animator::Reflect(TypeBuilder<Animator>& b) {
    b.Base<Component>()
        .Property("controller", &Animator::runtimeAnimatorController, &Animator::SetController)
        .Field("applyRootMotion", &Animator::applyRootMotion)
        .Field("speed", &Animator::speed)
        .Property("layers", &Animator::layerStatus, &Animator::SetLayerStatus, kState)
        .Property("parameters", &Animator::parameterStatus, &Animator::SetParameterStatus, kState)
        .Method("Play", &Animator::PlayByName)
        .Method("SetTrigger", &Animator::SetTrigger)
        .Method("ResetTrigger", &Animator::ResetTrigger);
}

void Animator::OnSwitchOn() {
    // Asked for only so that the system exists in this world; the result isn't kept.
    world().GetOrAddSystem<AnimatorSystem>();
}

void Animator::SetController(const std::shared_ptr<const AnimatorController>& c) {
    machine_.SetController(c);
    // Makes the next step pose the body even if nobody sees it, so the bones don't keep the former
    // controller's pose.
    posed_ = false;
    deltaPosition_ = Vec3{0};
    deltaRotation_ = math::kIdentity;
    lastDelta_ = 0;
}

void Animator::WarnOnce(std::set<std::string, std::less<>>& seen, std::string_view name,
                        const char* problem) {
    // The set's transparent comparison finds a string_view without building a string, so a
    // repeated warning costs one lookup. Names stay in the set when the controller changes.
    if (seen.find(name) != seen.end()) return;
    seen.emplace(name);
    const std::string where = sceneObject().path();
    Log::Warning("animator on '{}' (controller '{}'): {} '{}'", where,
                 controller() ? controller()->name : std::string("none"), problem, name);
}

// Parameter calls with no controller are silent: a timeline may hold the body while game code
// keeps feeding parameters.
void Animator::CheckParameter(bool ok, std::string_view name) {
    // The setters and SetParameterStatus share this set, so a name is reported once, whichever of
    // them met it first.
    if (!ok) WarnOnce(warnedParameters_, name, "no parameter of that type named");
}

void Animator::SetBool(std::string_view name, bool value) {
    if (hasController()) CheckParameter(machine_.SetBool(name, value), name);
}
void Animator::SetFloat(std::string_view name, float value) {
    if (hasController()) CheckParameter(machine_.SetFloat(name, value), name);
}
void Animator::SetFloat(std::string_view name, float value, float dampTime, float frameTime) {
    if (hasController()) CheckParameter(machine_.SetFloat(name, value, dampTime, frameTime), name);
}
void Animator::SetInteger(std::string_view name, int value) {
    if (hasController()) CheckParameter(machine_.SetInteger(name, value), name);
}
void Animator::SetTrigger(std::string_view name) {
    if (hasController()) CheckParameter(machine_.SetTrigger(name), name);
}
void Animator::ResetTrigger(std::string_view name) {
    if (hasController()) CheckParameter(machine_.ResetTrigger(name), name);
}

bool Animator::GetBool(std::string_view name) const {
    return machine_.GetBool(name);
}
float Animator::GetFloat(std::string_view name) const {
    return machine_.GetFloat(name);
}
int Animator::GetInteger(std::string_view name) const {
    return machine_.GetInteger(name);
}

void Animator::Play(std::string_view state, int layer, float progress) {
    // Silent without a controller, like the parameter calls; only a state the machine can't find
    // is reported.
    if (!machine_.hasController()) return;
    if (!machine_.Play(state, layer, progress)) WarnOnce(warnedStates_, state, "no state named");
}

Vec3 Animator::velocity() const {
    // For example, 0.1 m over a step of 0.02 s gives 5 m/s. The test keeps a step of no time from
    // dividing by zero.
    return lastDelta_ > 0 ? deltaPosition_ / lastDelta_ : Vec3{0};
}

void Animator::SetLookWeights(float weight, float body, float head, float eyes, float clamp) {
    lookAt_.weight = math::Saturate(weight);
    lookAt_.body = math::Saturate(body);
    lookAt_.head = math::Saturate(head);
    lookAt_.eyes = math::Saturate(eyes);
    lookAt_.clamp = math::Saturate(clamp);
}

namespace {
// Depth first: a match deep below the first child wins over a direct second child of the same
// name. The starting transform itself isn't tested.
Transform* FindBelow(const Transform& t, std::string_view name) {
    for (Transform* c : t.children()) {
        if (c->sceneObject().name == name) return c;
        if (Transform* found = FindBelow(*c, name)) return found;
    }
    return nullptr;
}
}  // namespace

// Has to run before KnownBone, which takes a cached bone as it is while the object still exists.
void Animator::ForgetMovedBones() {
    // A bone that was moved out from under this object no longer belongs to it; looked at again
    // only when some object of the world changed parents.
    if (const uint64_t now = world().reparentCount(); now != bonesCheckedAt_) {
        bonesCheckedAt_ = now;
        for (Ref<Transform>& b : bones_)
            if (const Transform* t = b.get(); t && !t->IsChildOf(transform())) b.reset();
    }
}

// A failed search leaves the cache entry empty, so a bone added later is found, at the price of a
// new walk on each call until then. The index must be in range; Bone checks it and PoseBody's loop
// keeps to it.
Transform* Animator::KnownBone(int i) {
    Ref<Transform>& ref = bones_[static_cast<size_t>(i)];
    Transform* t = ref.get();
    if (!t) {
        t = FindBelow(transform(), HumanBoneName(static_cast<HumanBone>(i)));
        ref = t;
    }
    return t;
}

Transform* Animator::Bone(HumanBone bone) {
    const int i = Index(bone);
    if (i < 0 || i >= kHumanBoneCount) return nullptr;
    ForgetMovedBones();
    return KnownBone(i);
}

// --- the animator step

void Animator::Animate(float dt, bool pose) {
    // A paused world (time scale 0) freezes the machine whole: no transitions, events or IK.
    if (!machine_.hasController() || dt <= 0) {
        // Cleared so that velocity() and other readers don't see the motion of an earlier step.
        deltaPosition_ = Vec3{0};
        deltaRotation_ = math::kIdentity;
        lastDelta_ = 0;
        return;
    }
    Ref<Animator> self(this);
    // Speed is a plain public field that may change at any time, so it is copied to the machine on
    // each step.
    machine_.speed = speed;
    const std::vector<FiredAnimationEvent>& fired = machine_.Update(dt);
    // Read before ApplyRootMotion turns the transform, because the displacement is worked out from
    // the rotation the body has now.
    deltaPosition_ = machine_.DeltaPosition(transform().rotation());
    deltaRotation_ = machine_.DeltaRotation();
    lastDelta_ = dt;

    DeliverEvents(fired);
    // The order matters: self is tested first, since isLive() may not be called on an animator
    // that an event has destroyed.
    if (!self || !isLive()) return;
    ApplyRootMotion();
    if (!self || !isLive() || !machine_.hasController()) return;
    // An unseen body skips the bone work only when it has been posed before, has no look-at weight
    // and has no live IK solver.
    if (!pose && posed_ && lookAt_.weight <= 0 && !HasLiveIKSolver()) return;
    PoseBody();
}

void Animator::DeliverEvents(const std::vector<FiredAnimationEvent>& fired) {
    if (fired.empty()) return;
    // Copied first: an operation may replace the controller (freeing the events) or play a state.
    struct Call {
        std::string operation;
        ArgValue arg;
    };
    std::vector<Call> calls;
    calls.reserve(fired.size());
    for (const FiredAnimationEvent& f : fired) {
        const AnimationEvent& e = *f.event;
        // Starts with no argument, which is what an event of type None passes on.
        Call c{e.operation, std::monostate{}};
        switch (e.argType) {
            case AnimationEventArg::Float:
                c.arg = e.floatArg;
                break;
            case AnimationEventArg::Int:
                c.arg = e.intArg;
                break;
            case AnimationEventArg::String:
                c.arg = e.stringArg;
                break;
            case AnimationEventArg::None:
                break;
        }
        calls.push_back(std::move(c));
    }
    Ref<Animator> self(this);
    Ref<SceneObject> owner(&sceneObject());
    for (const Call& call : calls) {
        // An earlier operation may have ended the animator or its object; the calls that remain
        // are then dropped.
        if (!self || !owner) return;
        // Targets are gathered before the first call, as an operation may change the component
        // list while it would be walked.
        std::vector<Ref<Component>> targets;
        for (const auto& c : owner->components()) {
            const TypeInfo* type = c->type();
            bool has = false;
            // Climbs the base types too, so an operation declared in a base class counts for the
            // derived component.
            for (const TypeInfo* t = type; t && !has; t = t->base)
                has = t->FindMethod(call.operation);
            if (has) targets.emplace_back(c.get());
        }
        if (targets.empty()) {
            WarnOnce(warnedEvents_, call.operation,
                     "no component of the object has the animation event's operation");
            continue;
        }
        for (const Ref<Component>& t : targets)
            if (Component* c = t.get()) CallOperation(c, call.operation, call.arg);
    }
}

namespace {
// The object's live components, held weakly: a callback may destroy or add components.
void CollectLive(const SceneObject& g, std::vector<Ref<Component>>& out) {
    out.clear();
    for (const auto& c : g.components())
        if (c->isLive()) out.emplace_back(c.get());
}
}  // namespace

void Animator::ApplyRootMotion() {
    if (!applyRootMotion) return;
    // The components that take the root motion, held weakly and taken out while their callbacks
    // run: one of them may end this animator or its siblings.
    std::vector<Ref<Component>> takers = std::move(live_);
    // The moved vector keeps its capacity, so clearing it drops the old entries without giving up
    // the memory.
    takers.clear();
    for (const auto& c : sceneObject().components())
        if (c->HandlesRootMotion() && c->isLive()) takers.emplace_back(c.get());
    // With at least one taker the transform isn't moved here: the takers read the deltas and
    // decide. The buffer goes back to live_ only if the animator outlived their callbacks.
    if (!takers.empty()) {
        Ref<Animator> self(this);
        for (const Ref<Component>& c : takers)
            if (Component* p = c.get(); p && p->isLive()) p->OnRootMotion();
        if (self) live_ = std::move(takers);
        return;
    }
    live_ = std::move(takers);
    if (deltaPosition_ == Vec3{0} && deltaRotation_ == math::kIdentity) return;
    Transform& t = transform();
    // The displacement is in world space and is simply added; the turn stands on the left so that
    // it acts about the world's axes, not the body's own.
    t.SetPositionAndRotation(t.position() + deltaPosition_, deltaRotation_ * t.rotation());
}

bool Animator::HasLiveIKSolver() const {
    const auto& parts = sceneObject().components();
    return std::any_of(parts.begin(), parts.end(),
                       [](const auto& c) { return c->SolvesIK() && c->isLive(); });
}

void Animator::PoseBody() {
    // Set before the callbacks, so that one that swaps the controller can clear it again and have
    // the next step pose the body.
    posed_ = true;
    const BodyPoser poser = CurrentBodyPoser();
    pose_ = poser ? poser(machine_) : HumanoidPose{};
    if (HasLiveIKSolver()) {
        Ref<Animator> self(this);
        const int layers = machine_.layerCount();
        std::vector<Ref<Component>> live = std::move(live_);
        for (int layer = 0; layer < layers; ++layer) {
            // Collected anew for each layer, since the callbacks of the layer before may have
            // added or removed components.
            CollectLive(sceneObject(), live);
            for (const Ref<Component>& c : live)
                if (Component* p = c.get(); p && p->isLive()) p->OnSolveIK(layer);
            // Leaves the bones as they were: the pose isn't written for an animator that is gone
            // or no longer live.
            if (!self || !isLive()) return;
        }
        live_ = std::move(live);
    }
    if (lookAt_.weight > 0) {
        const Transform& root = transform();
        // The target is given in world space but the pose is relative to the root, so the point is
        // converted first.
        ApplyLookAt(pose_, ToRootSpace(root.position(), root.rotation(), lookAtPosition_), lookAt_);
        lookAt_.weight = 0;
    }
    // Bones are written only where the model has them; hips keep their scale (the model's height).
    const auto& rest = StandardHumanSkeleton();
    // Checked here, after the IK callbacks, because they may have moved bones to other parents.
    ForgetMovedBones();
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const HumanBone bone = static_cast<HumanBone>(i);
        Transform* t = KnownBone(i);
        if (!t) {
            if (bone == HumanBone::Hips) return;  // not a humanoid body
            continue;
        }
        t->SetLocalRotation(pose_[bone]);
        // Only the hips take a position as well. With a rest height of 1.0, a pose offset of -0.1
        // and a scale of 2 they land at (1.0 - 0.1) * 2 = 1.8.
        if (bone == HumanBone::Hips)
            t->SetLocalPosition((rest[0].offset + pose_.hipsOffset) * t->localScale());
    }
}

// --- dump state

std::vector<AnimatorLayerStatus> Animator::layerStatus() const {
    std::vector<AnimatorLayerStatus> out;
    for (int i = 0; i < machine_.layerCount(); ++i) {
        StatePlayback s = machine_.GetCurrentStateInfo(i);
        // A layer with no current state gets an empty path, which SetLayerStatus takes as "play
        // nothing" while it still sets the weight.
        out.push_back({s.state ? s.state->path : "", s.progress, machine_.GetLayerWeight(i)});
    }
    return out;
}

void Animator::SetLayerStatus(const std::vector<AnimatorLayerStatus>& layers) {
    // Entries beyond the controller's layers are ignored, and layers beyond the list keep what
    // they have.
    for (size_t i = 0; i < layers.size() && static_cast<int>(i) < machine_.layerCount(); ++i) {
        const int layer = static_cast<int>(i);
        if (!layers[i].state.empty()) Play(layers[i].state, layer, layers[i].progress);
        machine_.SetLayerWeight(layer, layers[i].weight);
    }
}

std::vector<AnimatorParameterStatus> Animator::parameterStatus() const {
    std::vector<AnimatorParameterStatus> out;
    if (!controller()) return out;
    for (const AnimatorParameter& p : controller()->parameters) {
        float v = 0;
        switch (p.type) {
            case AnimatorParameterType::Float:
                v = machine_.GetFloat(p.name);
                break;
            case AnimatorParameterType::Int:
                v = static_cast<float>(machine_.GetInteger(p.name));
                break;
            case AnimatorParameterType::Bool:
            case AnimatorParameterType::Trigger:
                v = machine_.GetBool(p.name) ? 1.0f : 0.0f;
                break;
        }
        out.push_back({p.name, v});
    }
    return out;
}

void Animator::SetParameterStatus(const std::vector<AnimatorParameterStatus>& params) {
    if (!controller()) return;
    for (const AnimatorParameterStatus& s : params) {
        const int i = controller()->FindParameter(s.name);
        if (i < 0) {
            WarnOnce(warnedParameters_, s.name, "no parameter named");
            continue;
        }
        switch (controller()->parameters[static_cast<size_t>(i)].type) {
            case AnimatorParameterType::Float:
                machine_.SetFloat(s.name, s.value);
                break;
            case AnimatorParameterType::Int:
                // Rounded, not cut off, so 2.9999 is restored as 3.
                machine_.SetInteger(s.name, static_cast<int>(std::lround(s.value)));
                break;
            case AnimatorParameterType::Bool:
                machine_.SetBool(s.name, s.value != 0);
                break;
            case AnimatorParameterType::Trigger:
                // A zero has to reset the trigger, or one already pending would outlast the
                // restored state.
                if (s.value != 0)
                    machine_.SetTrigger(s.name);
                else
                    machine_.ResetTrigger(s.name);
                break;
        }
    }
}

void AnimatorLayerStatus::Reflect(TypeBuilder<AnimatorLayerStatus>& b) {
    b.Field("state", &AnimatorLayerStatus::state)
        .Field("progress", &AnimatorLayerStatus::progress)
        .Field("weight", &AnimatorLayerStatus::weight);
}

void AnimatorParameterStatus::Reflect(TypeBuilder<AnimatorParameterStatus>& b) {
    b.Field("name", &AnimatorParameterStatus::name).Field("value", &AnimatorParameterStatus::value);
}

}  // namespace hc
