#pragma once
// The animator parameters the hero's and the street agents' powers share as their blackboard.
namespace hc::anim_param {

inline constexpr const char* kOnGround = "OnGround";
inline constexpr const char* kForward = "Forward";
inline constexpr const char* kTurn = "Turn";
inline constexpr const char* kJump = "Jump";
inline constexpr const char* kJumpLeg = "JumpLeg";
inline constexpr const char* kFlip = "flip";
inline constexpr const char* kCrouch = "Crouch";
inline constexpr const char* kIsSprinting = "isSprinting";
inline constexpr const char* kGrapple = "grapple";
inline constexpr const char* kIsCrawling = "isCrawling";
inline constexpr const char* kIsGliding = "isGliding";
inline constexpr const char* kIsHoldingWeapon = "isHoldingWeapon";
inline constexpr const char* kIsReloading = "isReloading";
inline constexpr const char* kDriveCar = "DriveCar";
inline constexpr const char* kDriveBike = "DriveBike";
inline constexpr const char* kCarStatus = "CarStatus";
inline constexpr const char* kBikeStatus = "BikeStatus";
inline constexpr const char* kMeleeAttack = "meleeAttack";
// A state, played rather than set.
inline constexpr const char* kHitReaction = "HitReaction";

}  // namespace hc::anim_param
