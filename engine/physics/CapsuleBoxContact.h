#pragma once
// Contact between a capsule and a box in closed form, for Bullet's dispatcher: the nearest points
// of the capsule's core segment and the box's core (the box shrunk by its margin), as Bullet's
// generic convex test finds them, without its iterations. A core segment inside the core box
// (very deep contact) goes to the generic test.
#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>

namespace hc {

// Nearest points of a capsule and a box, or none when their cores overlap.
struct CapsuleBoxPoints {
    btVector3 normal;     // world, from the box toward the capsule
    btVector3 onBox;      // world, on the box surface
    btVector3 onCapsule;  // world, on the capsule surface
    btScalar distance;    // negative when they overlap
};
bool NearestCapsuleBox(const btCapsuleShape& capsule, const btTransform& capsulePose,
                       const btBoxShape& box, const btTransform& boxPose, CapsuleBoxPoints& out);

// Registers the closed form for capsule-box pairs (both orders) on `dispatcher`. `create` must
// outlive the dispatcher's use of it.
class CapsuleBoxCreateFunc : public btCollisionAlgorithmCreateFunc {
  public:
    explicit CapsuleBoxCreateFunc(btConvexPenetrationDepthSolver* deep) : deep_(deep) {}
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;
    void Register(btCollisionDispatcher& dispatcher);

  private:
    btConvexPenetrationDepthSolver* deep_;
};

}  // namespace hc
