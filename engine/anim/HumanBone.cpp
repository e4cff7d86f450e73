/*
 * Holds two tables indexed by bone number, one of names and one of rest offsets, and the lookups
 * over them. Both follow the enum's order, so a bone added to or moved in the enum needs the same
 * change in each table. Names turn into bones by searching the table, and bones into names by
 * indexing it.
 */
#include "engine/anim/HumanBone.h"

namespace hc {
namespace {

// Matched by position, not by key: entry i names the bone whose enum value is i. HumanBoneFromName
// compares against these exact spellings, so changing one changes which child transforms are
// found.
constexpr std::array<std::string_view, kHumanBoneCount> kNames = {
    "Hips",
    "Spine",
    "Chest",
    "Neck",
    "Head",
    "LeftUpperArm",
    "LeftLowerArm",
    "LeftHand",
    "LeftIndexProximal",
    "LeftIndexIntermediate",
    "LeftIndexDistal",
    "RightUpperArm",
    "RightLowerArm",
    "RightHand",
    "RightIndexProximal",
    "RightIndexIntermediate",
    "RightIndexDistal",
    "LeftUpperLeg",
    "LeftLowerLeg",
    "LeftFoot",
    "LeftToes",
    "RightUpperLeg",
    "RightLowerLeg",
    "RightFoot",
    "RightToes",
};

using B = HumanBone;

// Arms hang down from the shoulders; the hips sit 0.95 m above the root.
const std::array<HumanBoneRest, kHumanBoneCount> kSkeleton = {{
    {B::Hips, B::Count, {0, 0.95f, 0}, 0.15f},
    {B::Spine, B::Hips, {0, 0.10f, 0}, 0.14f},
    {B::Chest, B::Spine, {0, 0.18f, 0}, 0.17f},
    {B::Neck, B::Chest, {0, 0.24f, 0}, 0.05f},
    {B::Head, B::Neck, {0, 0.10f, 0}, 0.11f},
    {B::LeftUpperArm, B::Chest, {-0.19f, 0.20f, 0}, 0.05f},
    {B::LeftLowerArm, B::LeftUpperArm, {0, -0.28f, 0}, 0.045f},
    {B::LeftHand, B::LeftLowerArm, {0, -0.25f, 0}, 0.04f},
    {B::LeftIndexProximal, B::LeftHand, {0, -0.09f, 0.02f}, 0.01f},
    {B::LeftIndexIntermediate, B::LeftIndexProximal, {0, -0.04f, 0}, 0.009f},
    {B::LeftIndexDistal, B::LeftIndexIntermediate, {0, -0.025f, 0}, 0.008f},
    {B::RightUpperArm, B::Chest, {0.19f, 0.20f, 0}, 0.05f},
    {B::RightLowerArm, B::RightUpperArm, {0, -0.28f, 0}, 0.045f},
    {B::RightHand, B::RightLowerArm, {0, -0.25f, 0}, 0.04f},
    {B::RightIndexProximal, B::RightHand, {0, -0.09f, 0.02f}, 0.01f},
    {B::RightIndexIntermediate, B::RightIndexProximal, {0, -0.04f, 0}, 0.009f},
    {B::RightIndexDistal, B::RightIndexIntermediate, {0, -0.025f, 0}, 0.008f},
    {B::LeftUpperLeg, B::Hips, {-0.10f, -0.06f, 0}, 0.075f},
    {B::LeftLowerLeg, B::LeftUpperLeg, {0, -0.42f, 0}, 0.06f},
    {B::LeftFoot, B::LeftLowerLeg, {0, -0.40f, 0}, 0.05f},
    {B::LeftToes, B::LeftFoot, {0, -0.05f, 0.13f}, 0.04f},
    {B::RightUpperLeg, B::Hips, {0.10f, -0.06f, 0}, 0.075f},
    {B::RightLowerLeg, B::RightUpperLeg, {0, -0.42f, 0}, 0.06f},
    {B::RightFoot, B::RightLowerLeg, {0, -0.40f, 0}, 0.05f},
    {B::RightToes, B::RightFoot, {0, -0.05f, 0.13f}, 0.04f},
}};

}  // namespace

std::string_view HumanBoneName(HumanBone bone) {
    // Count and values outside the enum give an empty view instead of reading past the table.
    int i = Index(bone);
    return i >= 0 && i < kHumanBoneCount ? kNames[i] : std::string_view{};
}

// Scans in enum order and casts the matching index back to a bone; case matters, so "head" finds
// nothing.
std::optional<HumanBone> HumanBoneFromName(std::string_view name) {
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (kNames[i] == name) return static_cast<HumanBone>(i);
    return std::nullopt;
}

// Offsets add up along the parent chain while nothing is rotated: the head joint rests at 0.95 +
// 0.10 + 0.18 + 0.24 + 0.10 = 1.57 m above the root.
const std::array<HumanBoneRest, kHumanBoneCount>& StandardHumanSkeleton() {
    return kSkeleton;
}

}  // namespace hc
