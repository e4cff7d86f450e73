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

// Turns a running state machine (states, times, blends, weights, parameters) into a body pose.
// The game supplies the one function that knows its state names (SetBodyPoser); without one,
// bodies keep their rest pose.
using BodyPoser = HumanoidPose (*)(const AnimatorStateMachine& machine);
// Process-wide, set once at start-up before any world runs (like the type registry).
void SetBodyPoser(BodyPoser poser);
BodyPoser CurrentBodyPoser();

}  // namespace hc
