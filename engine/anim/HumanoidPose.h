#pragma once
// Procedural posing of the standard humanoid: turns the animator's layer states, times, blends
// and parameters into local bone rotations, so characters move without authored clips.
#include "engine/anim/HumanBone.h"

#include <array>
#include <string>
#include <vector>

namespace hc {

class AnimatorStateMachine;

// Local rotations of every bone (relative to its parent, identity = rest) and the hips' offset
// from their rest position, in the character's root frame (metres).
struct HumanoidPose {
    std::array<Quat, kHumanBoneCount> rotations;
    Vec3 hipsOffset{0};

    HumanoidPose() { rotations.fill(math::kIdentity); }
    Quat& operator[](HumanBone b) { return rotations[Index(b)]; }
    const Quat& operator[](HumanBone b) const { return rotations[Index(b)]; }
};

// A bone placed in the character's root frame.
struct BoneTransform {
    Vec3 position{0};
    Quat rotation = math::kIdentity;
};

// Root-frame transforms of every bone of the standard skeleton in `pose`.
std::array<BoneTransform, kHumanBoneCount> ComputeRootSpace(const HumanoidPose& pose);

// Per-bone slerp (and hips offset lerp) from a to b by t in 0..1.
HumanoidPose BlendPoses(const HumanoidPose& a, const HumanoidPose& b, float t);

// One animator layer as the poser sees it. States are layer paths ("Grounded",
// "Drive Car.OpenDoor"); times are normalised and unwrapped.
struct HumanoidLayerPose {
    std::string state;
    float time = 0;
    std::string nextState;  // empty when not blending
    float nextTime = 0;
    float blend = 0;   // 0 = all `state`, 1 = all `nextState`
    float weight = 1;  // layers above 0 override the upper body by this much
};

// The animator parameters the poses read.
struct HumanoidPoseParams {
    float forward = 0;  // 0 idle, 0.5 walk, 1 run, 2 sprint
    float turn = 0;     // radians
    float jump = 0;     // vertical speed in the air, m/s
    float jumpLeg = 0;  // leading leg, -1..1
    int flip = 0;       // air pose variant 0..3
};

struct HumanoidPoseInput {
    std::vector<HumanoidLayerPose> layers;  // index = animator layer
    HumanoidPoseParams params;
};

// Reads states, times, blends, weights and the named parameters from a running machine.
HumanoidPoseInput PoseInputFrom(const AnimatorStateMachine& machine);

// The pose of one state at normalised time `time` (unknown states give the idle stance).
HumanoidPose StatePose(const std::string& state, float time, const HumanoidPoseParams& params);

// The full pose: layer 0 with its blend, then each upper layer over the chest, neck, head and
// arms by its weight.
HumanoidPose EvaluateHumanoidPose(const HumanoidPoseInput& input);

}  // namespace hc
