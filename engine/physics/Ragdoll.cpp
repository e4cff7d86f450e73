#include "engine/physics/Ragdoll.h"

namespace hc {

void Ragdoll::AddBody(PhysicsWorld& world, BodyId body) {
    if (!world.HasBody(body)) return;
    bodies_.push_back(body);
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
        world.SetVelocity(b, v);
        world.SetAngularVelocity(b, w);
    }
}

}  // namespace hc
