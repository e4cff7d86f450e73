/*
 * Turns the upper body toward a point by measuring the yaw and pitch between the head's facing and
 * the target, limiting and weighting that turn, then spreading it over four bones. The bones are
 * turned from spine to head, each step reading the pose the previous one left. Targets must
 * already be in the root frame, which ToRootSpace provides.
 */
#include "engine/anim/LookAtIK.h"

#include <cmath>

namespace hc {
namespace {

// Yaw (about up) and pitch (positive = down) of a direction, degrees.
void YawPitch(const Vec3& d, float& yaw, float& pitch) {
    yaw = math::Yaw(d);
    // The clamp keeps asin in its domain when rounding pushes y just past 1; y = 0.5 gives -30,
    // looking up.
    pitch = -std::asin(math::Clamp(d.y, -1.0f, 1.0f)) * math::kRad2Deg;
}

// Applies a root-frame rotation `r` to one bone, keeping its parent.
void RotateInRootSpace(HumanoidPose& pose, HumanBone bone, const Quat& r) {
    const auto space = ComputeRootSpace(pose);
    const HumanBone parent = StandardHumanSkeleton()[Index(bone)].parent;
    const Quat parentRot =
        parent == HumanBone::Count ? math::kIdentity : space[Index(parent)].rotation;
    const Quat model = space[Index(bone)].rotation;
    // Solves parentRot * local = r * model for the local rotation. Child bones keep their local
    // rotations and so swing along with this one.
    pose[bone] = glm::normalize(math::Inverse(parentRot) * r * model);
}

}  // namespace

float LookAtLimitDegrees(float clamp) {
    return 180.0f * (1.0f - math::Saturate(clamp));
}

Vec3 ToRootSpace(const Vec3& rootPosition, const Quat& rootRotation, const Vec3& worldPoint) {
    return math::Inverse(rootRotation) * (worldPoint - rootPosition);
}

void ApplyLookAt(HumanoidPose& pose, const Vec3& target, const LookAtWeights& w) {
    const float weight = math::Saturate(w.weight);
    // The sum is non-finite if any coordinate is, so one test covers all three.
    if (weight <= 0 || !std::isfinite(target.x + target.y + target.z)) return;
    const auto space = ComputeRootSpace(pose);
    const BoneTransform& headBone = space[Index(HumanBone::Head)];
    const Vec3 to = math::Normalize(target - headBone.position);
    if (math::SqrMagnitude(to) == 0) return;
    const Vec3 facing = headBone.rotation * math::kForward;

    float yawNow, pitchNow, yawTo, pitchTo;
    YawPitch(facing, yawNow, pitchNow);
    YawPitch(to, yawTo, pitchTo);
    float dYaw = math::AngleDiff(yawNow, yawTo);
    float dPitch = pitchTo - pitchNow;
    const float limit = LookAtLimitDegrees(w.clamp);
    const float angle = std::sqrt(dYaw * dYaw + dPitch * dPitch);
    if (angle > limit) {
        // Scales both angles alike to keep the turn's direction: with a limit of 90, a yaw of 120
        // and no pitch give k = 0.75 and a yaw of 90.
        const float k = angle > 0 ? limit / angle : 0.0f;
        dYaw *= k;
        dPitch *= k;
    }
    dYaw *= weight;
    dPitch *= weight;

    // The body takes its share first, then neck and head split what is left.
    const float body = math::Saturate(w.body) * 0.5f;
    const float head = math::Saturate(w.head);
    struct Share {
        HumanBone bone;
        float part;
    };
    // With body and head both 1 the parts are 0.2, 0.3, 0.15 and 0.35, which sum to the whole
    // turn.
    const Share shares[] = {{HumanBone::Spine, body * 0.4f},
                            {HumanBone::Chest, body * 0.6f},
                            {HumanBone::Neck, (1 - body) * head * 0.3f},
                            {HumanBone::Head, (1 - body) * head * 0.7f}};
    for (const Share& s : shares) {
        if (s.part <= 0) continue;
        // Yaw about the root's up, pitch about the turned right axis.
        const Quat yaw = math::AngleAxis(dYaw * s.part, math::kUp);
        const Vec3 right = yaw * math::AngleAxis(yawNow, math::kUp) * math::kRight;
        const Quat pitch = math::AngleAxis(dPitch * s.part, right);
        RotateInRootSpace(pose, s.bone, pitch * yaw);
    }
}

}  // namespace hc
