#pragma once
// The animator component: runs an animator controller for its game object. Each frame, in the
// animator step (after Update and the routines), the world's AnimatorSystem advances the state
// machine by the scaled frame time, calls the fired animation events as operations on the
// object's components, applies root motion (or hands it to OnRootMotion), poses the humanoid
// skeleton found below the object, runs OnSolveIK for each layer and applies the look-at.
// With no controller nothing drives the body.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorStateMachine.h"
#include "engine/anim/HumanBone.h"
#include "engine/anim/HumanoidPose.h"
#include "engine/anim/LookAtIK.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

template <>
struct AssetTraits<AnimatorController> {
    static std::shared_ptr<const AnimatorController> Load(const std::string& path,
                                                          std::string& error) {
        return AnimatorController::Load(path, &error);
    }
};

// One layer as dumps show it (and test fixtures set it: the state is played at that time).
struct AnimatorLayerStatus {
    std::string state;  // layer path of the current state, e.g. "Grounded", "Drive Car.Drive"
    float progress = 0;
    float weight = 1;
    static void Reflect(TypeBuilder<AnimatorLayerStatus>& b);
};

// One parameter value as dumps show it: bools and triggers read 0 or 1.
struct AnimatorParameterStatus {
    std::string name;
    float value = 0;
    static void Reflect(TypeBuilder<AnimatorParameterStatus>& b);
};

class Animator : public Component {
    HC_TYPE(Animator)
  public:
    static void Reflect(TypeBuilder<Animator>& b);

    // Root motion moves and turns the transform (or goes to OnRootMotion) when on; default off.
    bool applyRootMotion = false;
    // Playback speed multiplier (1 = authored speed; 0 freezes states and root motion).
    float speed = 1;

    // --- controller
    const std::shared_ptr<const AnimatorController>& controller() const {
        return machine_.controller();
    }
    // Replaces the controller at once (null: nothing drives the body). States, parameters and
    // layer weights restart from the controller's defaults.
    void SetController(const std::shared_ptr<const AnimatorController>& c);
    // The controller by value (what scenes read and write as "controller").
    std::shared_ptr<const AnimatorController> runtimeAnimatorController() const {
        return machine_.controller();
    }
    bool hasController() const { return machine_.hasController(); }

    // --- parameters (unknown names change nothing and warn once per name; a getter of an
    // unknown name reads false / 0). Each Set has its Get; a trigger stays set until a
    // transition uses it or ResetTrigger.
    void SetBool(std::string_view name, bool value);
    void SetFloat(std::string_view name, float value);
    // Eases the value toward `value` with `dampTime` seconds over `frameTime` seconds.
    void SetFloat(std::string_view name, float value, float dampTime, float frameTime);
    void SetInteger(std::string_view name, int value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetBool(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool HasParameter(std::string_view name) const { return machine_.HasParameter(name); }

    // --- states and layers
    // Jumps to a state (full path, layer path, sub-state machine or short name) of `layer`
    // (-1: the first layer that has it) at `progress`. An unknown state warns once.
    void Play(std::string_view state, int layer = -1, float progress = 0);
    StatePlayback CurrentState(int layer) const { return machine_.GetCurrentStateInfo(layer); }
    StatePlayback NextState(int layer) const { return machine_.GetNextStateInfo(layer); }
    bool IsInTransition(int layer) const { return machine_.IsInTransition(layer); }
    int layerCount() const { return machine_.layerCount(); }
    int GetLayerIndex(std::string_view name) const { return machine_.GetLayerIndex(name); }
    // Weight 0..1 of an upper layer (clamped; unknown layers ignored / read 0).
    void SetLayerWeight(int layer, float weight) { machine_.SetLayerWeight(layer, weight); }
    float GetLayerWeight(int layer) const { return machine_.GetLayerWeight(layer); }

    // --- root motion of the last animator update
    // World-space displacement in metres.
    const Vec3& deltaPosition() const { return deltaPosition_; }
    // Turn about world up.
    const Quat& deltaRotation() const { return deltaRotation_; }
    // deltaPosition over the update's time in m/s (zero after an update of no time).
    Vec3 velocity() const;

    // --- humanoid
    // The child transform (anywhere below this object) named HumanBoneName(bone); null when none.
    // Cached; looked up again once the cached one is gone or, after any change of parents in
    // the world, no longer below this object.
    Transform* Bone(HumanBone bone);
    // Target of the look-at, world metres. Set it (and the weights) from OnSolveIK each frame:
    // the look-at is applied after the IK callbacks and its weight then drops back to 0.
    void SetLookTarget(const Vec3& worldPoint) { lookAtPosition_ = worldPoint; }
    // Weights in 0..1: overall, body share, head share, eyes, clamp (0.5 = at most 90 degrees).
    void SetLookWeights(float weight, float body = 0, float head = 1, float eyes = 0,
                        float clamp = 0.5f);
    // The pose written to the bones by the last update (rest pose before the first).
    const HumanoidPose& pose() const { return pose_; }

    // The running state machine (read-only, for tools and tests).
    const AnimatorStateMachine& machine() const { return machine_; }

    // Switched on: joins the world's animator step (while off, the machine and pose stay as
    // they are).
    void OnSwitchOn() override;

  private:
    friend class AnimatorSystem;
    // One animator step of the frame; `dt` is the scaled frame time. `pose` false leaves the
    // bones as they are (a body nobody sees), unless something solves IK or looks at a target
    // on them, or they were never posed.
    void Animate(float dt, bool pose = true);
    void DeliverEvents(const std::vector<FiredAnimationEvent>& fired);
    void ApplyRootMotion();
    void PoseBody();
    // Whether a live component of this object solves IK on the pose.
    bool HasLiveIKSolver() const;
    // Drops cached bones no longer below this object (checked once per change of parents).
    void ForgetMovedBones();
    // Bone `i` from the cache, looked up below the object when not cached.
    Transform* KnownBone(int i);
    void CheckParameter(bool ok, std::string_view name);
    // Logs "<problem> '<name>'" once per name for this animator.
    void WarnOnce(std::set<std::string, std::less<>>& seen, std::string_view name,
                  const char* problem);

    std::vector<AnimatorLayerStatus> layerStatus() const;
    void SetLayerStatus(const std::vector<AnimatorLayerStatus>& layers);
    std::vector<AnimatorParameterStatus> parameterStatus() const;
    void SetParameterStatus(const std::vector<AnimatorParameterStatus>& params);

    // Operations callable by name with one argument (designer events).
    void PlayByName(std::string_view state) { Play(state); }

    AnimatorStateMachine machine_;
    Vec3 deltaPosition_{0};
    Quat deltaRotation_ = math::kIdentity;
    float lastDelta_ = 0;
    Vec3 lookAtPosition_{0};
    LookAtWeights lookAt_;
    HumanoidPose pose_;
    std::vector<Ref<Transform>> bones_ = std::vector<Ref<Transform>>(kHumanBoneCount);
    uint64_t bonesCheckedAt_ = 0;  // the world's reparent count when bones_ was last checked
    bool posed_ = false;           // the bones have taken a pose of the machine
    // Kept between frames so that the per-frame list of the object's live components (for the
    // root motion and IK calls) needs no allocation.
    std::vector<Ref<Component>> live_;
    std::set<std::string, std::less<>> warnedEvents_, warnedParameters_, warnedStates_;
};

}  // namespace hc
