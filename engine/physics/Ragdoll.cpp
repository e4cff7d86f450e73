#include "engine/physics/Ragdoll.h"

namespace hc {

void Ragdoll::AddBody(PhysicsWorld& world, BodyId body) {
    if (!world.HasBody(body)) return;
    bodies_.push_back(body);
    // One group for the whole ragdoll, so its parts never touch each other: the group its owner
    // gave the first part (shared with the owner's capsule), else one of its own.
    int group = world.CollisionGroup(bodies_.front());
    if (group == 0) group = static_cast<int>(bodies_.front()) + 1;
    if (world.CollisionGroup(body) != group) world.SetCollisionGroup(body, group);
    world.SetKinematic(body, !released_);
}

JointId Ragdoll::AddConeTwist(PhysicsWorld& world, BodyId a, BodyId b, const Vec3& pivot,
                              const Vec3& twistAxis, float swing1, float swing2, float twist) {
    const JointId j = world.AddConeTwistJoint(a, b, pivot, twistAxis, swing1, swing2, twist);
    if (j != kNoId) joints_.push_back(j);
    return j;
}

JointId Ragdoll::AddHinge(PhysicsWorld& world, BodyId a, BodyId b, const Vec3& pivot,
                          const Vec3& axis, float minAngle, float maxAngle) {
    const JointId j = world.AddHingeJoint(a, b, pivot, axis, minAngle, maxAngle);
    if (j != kNoId) joints_.push_back(j);
    return j;
}

void Ragdoll::Release(PhysicsWorld& world) {
    if (released_) return;
    released_ = true;
    for (BodyId b : bodies_) {
        if (!world.HasBody(b)) continue;
        // Carry the motion the animation gave it, so a falling ragdoll does not freeze first.
        const Vec3 v = world.Velocity(b), w = world.AngularVelocity(b);
        world.SetKinematic(b, false);
        world.SetRestSpeeds(b, kRagdollRestSpeed, kRagdollRestSpin);
        world.SetRollingFriction(b, kRagdollRollingFriction);
        world.SetVelocity(b, v);
        world.SetAngularVelocity(b, w);
    }
}

bool Ragdoll::AtRest(const PhysicsWorld& world) const {
    if (!released_) return false;
    for (BodyId b : bodies_)
        if (world.HasBody(b) && !world.IsSleeping(b)) return false;
    return true;
}

void Ragdoll::Settle(PhysicsWorld& world, float dt) {
    if (!released_) return;
    Vec3 centre{0};
    int count = 0;
    bool awake = false, quiet = true;
    for (BodyId b : bodies_) {
        if (!world.HasBody(b)) continue;
        centre += world.GetPose(b).position;
        ++count;
        if (world.IsSleeping(b)) continue;
        awake = true;
        quiet = quiet && math::Magnitude(world.Velocity(b)) < kRagdollQuietSpeed &&
                math::Magnitude(world.AngularVelocity(b)) < kRagdollQuietSpin;
    }
    if (count == 0) return;
    centre /= static_cast<float>(count);
    quietFor_ = awake && quiet ? quietFor_ + dt : 0;
    if (quietFor_ >= kRagdollQuietTime) {
        quietFor_ = 0;
        for (BodyId b : bodies_)
            if (world.HasBody(b)) world.PutToSleep(b);
        return;
    }
    // Twitching limbs leave the middle of the set where it is; falling, sliding or tipping over
    // moves it.
    if (math::Distance(centre, stillAt_) > kRagdollSettleDrift) {
        stillAt_ = centre;
        stillFor_ = 0;
        return;
    }
    // Kept while still: a settled set that a twitching neighbour wakes goes straight back to
    // sleep, so that piles of bodies come to rest together.
    stillFor_ += dt;
    if (!awake || stillFor_ < kRagdollSettleTime) return;
    for (BodyId b : bodies_)
        if (world.HasBody(b)) world.PutToSleep(b);
}

}  // namespace hc
