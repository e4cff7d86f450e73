#pragma once
// A set of jointed bodies that stay kinematic (following their poses, e.g. an animated skeleton)
// until Release makes them all dynamic at once.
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
    const std::vector<BodyId>& Bodies() const { return bodies_; }
    const std::vector<JointId>& Joints() const { return joints_; }

  private:
    std::vector<BodyId> bodies_;
    std::vector<JointId> joints_;
    bool released_ = false;
};

}  // namespace hc
