#pragma once
// A set of jointed bodies that stay kinematic (following their poses, e.g. an animated skeleton)
// until Release makes them all dynamic at once. The bodies of one set never touch each other, and
// once released they fall asleep when they lie still.
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace hc {

class Ragdoll {
  public:
    // Adds a body to the set; it is made kinematic unless the ragdoll is already released.
    void AddBody(PhysicsWorld& world, BodyId body);
    // Joins two bodies of the set with a cone-twist joint at a world pivot (degrees).
    JointId AddConeTwist(PhysicsWorld& world, BodyId a, BodyId b, const Vec3& pivot,
                         const Vec3& twistAxis, float swing1, float swing2, float twist);
    // Joins two bodies of the set with a hinge at a world pivot (degrees).
    JointId AddHinge(PhysicsWorld& world, BodyId a, BodyId b, const Vec3& pivot, const Vec3& axis,
                     float minAngle, float maxAngle);
    // Makes every body dynamic, keeping the velocities they had from their kinematic motion.
    void Release(PhysicsWorld& world);
    bool Released() const { return released_; }
    // Released and every body asleep.
    bool AtRest(const PhysicsWorld& world) const;
    // Called once a frame after release. A set whose parts have all moved slower than
    // kRagdollQuietSpeed and turned slower than kRagdollQuietSpin for kRagdollQuietTime has come
    // to rest and is put to sleep; a set whose middle has stayed within kRagdollSettleDrift for
    // kRagdollSettleTime is put (back) to sleep too, as limbs of bodies lying on each other can
    // twitch for ever without ever getting still enough to sleep by themselves.
    void Settle(PhysicsWorld& world, float dt);
    const std::vector<BodyId>& Bodies() const { return bodies_; }
    const std::vector<JointId>& Joints() const { return joints_; }

  private:
    std::vector<BodyId> bodies_;
    std::vector<JointId> joints_;
    bool released_ = false;
    Vec3 stillAt_{0};     // middle of the set when it last moved
    float stillFor_ = 0;  // seconds since then
    float quietFor_ = 0;  // seconds every part has been slower than the quiet speeds
};

// Below these speeds (m/s, rad/s) a released part counts as still. Limbs resting on each other
// keep a slight jitter, so the world's default for single bodies would keep them awake forever.
inline constexpr float kRagdollRestSpeed = 0.5f;
inline constexpr float kRagdollRestSpin = 1.5f;
inline constexpr float kRagdollSettleDrift = 0.3f;
inline constexpr float kRagdollRollingFriction = 0.05f;
inline constexpr float kRagdollSettleTime = 3.0f;
// A body lying on the ground keeps only a slight jitter: once every part has been this slow (m/s
// at its middle, rad/s) for this long (seconds), the set sleeps without waiting for the world's
// own, much longer, wait for single bodies.
inline constexpr float kRagdollQuietSpeed = 0.15f;
inline constexpr float kRagdollQuietSpin = 0.8f;
inline constexpr float kRagdollQuietTime = 0.5f;

}  // namespace hc
