#pragma once
// Look-at IK: turns the spine, chest, neck and head of a humanoid pose toward a target point.
#include "engine/anim/HumanoidPose.h"

namespace hc {

// Weights in 0..1, as an animator's look-at call sets them.
struct LookAtWeights {
    float weight = 0;    // overall; 0 leaves the pose untouched
    float body = 0;      // share of the turn taken by spine and chest
    float head = 1;      // share of the rest taken by neck and head
    float eyes = 0;      // kept for callers; the procedural body has no eyes
    float clamp = 0.5f;  // 0 = free, 0.5 = at most 90 degrees away from the pose, 1 = no turn
};

// Largest turn (degrees) the clamp weight allows.
float LookAtLimitDegrees(float clamp);

// A world point in the character's root frame, given the root's world position and rotation.
Vec3 ToRootSpace(const Vec3& rootPosition, const Quat& rootRotation, const Vec3& worldPoint);

// Rotates the pose's spine, chest, neck and head so that the head's forward turns toward
// `targetRootSpace` (root-frame metres), limited by the clamp weight and scaled by the weights.
void ApplyLookAt(HumanoidPose& pose, const Vec3& targetRootSpace, const LookAtWeights& weights);

}  // namespace hc
