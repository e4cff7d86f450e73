#pragma once
// The humanoid bone set, the names the component layer looks up among an object's child
// transforms, and the rest skeleton (local offsets in metres, character facing +Z, root between
// the feet on the ground) that the model builder puts body parts on.
#include "engine/math/Math.h"

#include <array>
#include <optional>
#include <string_view>

namespace hc {

// Parents come before their children in this order.
enum class HumanBone : int {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    LeftIndexProximal,
    LeftIndexIntermediate,
    LeftIndexDistal,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    RightIndexProximal,
    RightIndexIntermediate,
    RightIndexDistal,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    LeftToes,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    RightToes,
    Count
};

inline constexpr int kHumanBoneCount = static_cast<int>(HumanBone::Count);

inline constexpr int Index(HumanBone b) {
    return static_cast<int>(b);
}

// The bone's name as child transforms carry it, e.g. "Head", "RightIndexIntermediate".
std::string_view HumanBoneName(HumanBone bone);
// The bone with that exact name, if any.
std::optional<HumanBone> HumanBoneFromName(std::string_view name);

// One bone of the rest skeleton: parent (Count for the hips, whose offset is from the root),
// offset from the parent in the parent's frame, and a body-part radius for the model builder.
struct HumanBoneRest {
    HumanBone bone;
    HumanBone parent;
    Vec3 offset;
    float radius;
};

// The standard proportioned skeleton (1.8 m tall), indexed by HumanBone.
const std::array<HumanBoneRest, kHumanBoneCount>& StandardHumanSkeleton();

}  // namespace hc
