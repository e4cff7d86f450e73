/*
 * Chains local bone rotations into root-frame transforms, blends two poses bone by bone, and keeps
 * the process-wide function pointer that poses bodies.
 */
#include "engine/anim/HumanoidPose.h"

#include <cmath>

namespace hc {

std::array<BoneTransform, kHumanBoneCount> ComputeRootSpace(const HumanoidPose& pose) {
    std::array<BoneTransform, kHumanBoneCount> out{};
    const auto& skel = StandardHumanSkeleton();
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const HumanBoneRest& r = skel[i];
        if (r.parent == HumanBone::Count) {
            out[i].position = r.offset + pose.hipsOffset;
            out[i].rotation = pose.rotations[i];
        } else {
            // Already final, because parents have lower indices than their children; one forward
            // pass is enough.
            const BoneTransform& p = out[Index(r.parent)];
            out[i].position = p.position + p.rotation * r.offset;
            out[i].rotation = p.rotation * pose.rotations[i];
        }
    }
    return out;
}

HumanoidPose BlendPoses(const HumanoidPose& a, const HumanoidPose& b, float t) {
    t = math::Saturate(t);
    // At either end the input pose is returned unchanged, with no interpolation rounding.
    if (t <= 0) return a;
    if (t >= 1) return b;
    HumanoidPose out;
    for (int i = 0; i < kHumanBoneCount; ++i)
        out.rotations[i] = math::Slerp(a.rotations[i], b.rotations[i], t);
    out.hipsOffset = math::Lerp(a.hipsOffset, b.hipsOffset, t);
    return out;
}

}  // namespace hc

namespace hc {
namespace {
// Stays null until SetBodyPoser is called, so callers of CurrentBodyPoser must check for null.
BodyPoser gBodyPoser = nullptr;
}  // namespace

void SetBodyPoser(BodyPoser poser) {
    gBodyPoser = poser;
}
BodyPoser CurrentBodyPoser() {
    return gBodyPoser;
}

}  // namespace hc
