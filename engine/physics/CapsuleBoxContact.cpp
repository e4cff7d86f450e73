#include "engine/physics/CapsuleBoxContact.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>

namespace hc {

namespace {

// Cores closer than this count as overlapping: the generic test's penetration solver takes them.
constexpr btScalar kCoreTouch = btScalar(1e-4);

// Squared distance from local point x to the box [-h, h].
btScalar OutsideSq(const btVector3& x, const btVector3& h) {
    btScalar s = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar e = std::max(std::fabs(x[i]) - h[i], btScalar(0));
        s += e * e;
    }
    return s;
}

// The parameter t in [0, 1] of the point of segment a + t d nearest to the box [-h, h]. The
// squared distance is convex in t and quadratic between the points where the segment crosses a
// face plane, so each piece is solved exactly and the least value kept.
btScalar NearestOnSegment(const btVector3& a, const btVector3& d, const btVector3& h) {
    btScalar ts[8];
    int n = 0;
    ts[n++] = 0;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (const btScalar side : {-h[i], h[i]}) {
            const btScalar t = (side - a[i]) / d[i];
            if (!(t > 0 && t < 1)) continue;
            int k = n++;  // insertion keeps the few points in order
            for (; k > 0 && ts[k - 1] > t; --k) ts[k] = ts[k - 1];
            ts[k] = t;
        }
    }
    ts[n++] = 1;
    btScalar bestT = 0, best = BT_LARGE_FLOAT;
    for (int k = 0; k + 1 < n; ++k) {
        const btScalar lo = ts[k], hi = ts[k + 1];
        const btVector3 mid = a + d * ((lo + hi) * btScalar(0.5));
        btScalar num = 0, den = 0;
        for (int i = 0; i < 3; ++i) {
            if (mid[i] > h[i]) {
                num += d[i] * (a[i] - h[i]);
                den += d[i] * d[i];
            } else if (mid[i] < -h[i]) {
                num += d[i] * (a[i] + h[i]);
                den += d[i] * d[i];
            }
        }
        // Level piece (the segment runs along a face): its middle, which does not jump from end
        // to end as the capsule turns a little.
        const btScalar t = den > 0 ? btClamped(-num / den, lo, hi) : (lo + hi) * btScalar(0.5);
        const btScalar f = OutsideSq(a + d * t, h);
        if (f < best || (den == 0 && f <= best)) best = f, bestT = t;
    }
    return bestT;
}

// A capsule-box pair: the closed form while the cores are apart, Bullet's generic convex test
// (on the same contact points) when they overlap.
class CapsuleBoxAlgorithm : public btActivatingCollisionAlgorithm {
  public:
    CapsuleBoxAlgorithm(btPersistentManifold* manifold,
                        const btCollisionAlgorithmConstructionInfo& ci,
                        const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, btConvexPenetrationDepthSolver* deep)
        : btActivatingCollisionAlgorithm(ci, body0, body1), manifold_(manifold), deep_(deep) {}

    ~CapsuleBoxAlgorithm() override {
        if (generic_) {
            generic_->~btCollisionAlgorithm();
            m_dispatcher->freeCollisionAlgorithm(generic_);
        }
        if (own_ && manifold_) m_dispatcher->releaseManifold(manifold_);
    }

    void processCollision(const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                          btManifoldResult* result) override {
        if (!manifold_) {
            manifold_ = m_dispatcher->getNewManifold(body0->getCollisionObject(),
                                                     body1->getCollisionObject());
            own_ = true;
        }
        result->setPersistentManifold(manifold_);
        const bool capsuleFirst =
            body0->getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE;
        const btCollisionObjectWrapper* cw = capsuleFirst ? body0 : body1;
        const btCollisionObjectWrapper* bw = capsuleFirst ? body1 : body0;
        const auto& capsule = *static_cast<const btCapsuleShape*>(cw->getCollisionShape());
        const auto& box = *static_cast<const btBoxShape*>(bw->getCollisionShape());
        CapsuleBoxPoints p;
        if (!NearestCapsuleBox(capsule, cw->getWorldTransform(), box, bw->getWorldTransform(), p)) {
            Generic(body0, body1)->processCollision(body0, body1, info, result);
        } else if (p.distance < capsule.getRadius() + box.getMargin() +
                                    manifold_->getContactBreakingThreshold() +
                                    result->m_closestPointDistanceThreshold) {
            // Bullet's convention: the normal points from body 1 toward body 0, the point lies on
            // body 1.
            if (capsuleFirst)
                result->addContactPoint(p.normal, p.onBox, p.distance);
            else
                result->addContactPoint(-p.normal, p.onCapsule, p.distance);
        }
        if (own_) result->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;  // no swept contacts in this world
    }

    void getAllContactManifolds(btManifoldArray& out) override {
        if (manifold_ && own_) out.push_back(manifold_);
    }

  private:
    btCollisionAlgorithm* Generic(const btCollisionObjectWrapper* body0,
                                  const btCollisionObjectWrapper* body1) {
        if (!generic_) {
            btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 1);
            ci.m_manifold = manifold_;
            void* mem = m_dispatcher->allocateCollisionAlgorithm(sizeof(btConvexConvexAlgorithm));
            generic_ = new (mem) btConvexConvexAlgorithm(manifold_, ci, body0, body1, deep_, 0, 3);
        }
        return generic_;
    }

    btPersistentManifold* manifold_;
    bool own_ = false;
    btConvexPenetrationDepthSolver* deep_;
    btCollisionAlgorithm* generic_ = nullptr;
};

}  // namespace

bool NearestCapsuleBox(const btCapsuleShape& capsule, const btTransform& capsulePose,
                       const btBoxShape& box, const btTransform& boxPose, CapsuleBoxPoints& out) {
    const btVector3 h = box.getHalfExtentsWithoutMargin();
    if (!(h.x() >= 0 && h.y() >= 0 && h.z() >= 0)) return false;
    const btVector3 axis =
        capsulePose.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
    const btVector3 a = boxPose.invXform(capsulePose.getOrigin() - axis);
    const btVector3 d = boxPose.invXform(capsulePose.getOrigin() + axis) - a;
    const btVector3 s = a + d * NearestOnSegment(a, d, h);
    const btVector3 onCore(btClamped(s.x(), -h.x(), h.x()), btClamped(s.y(), -h.y(), h.y()),
                           btClamped(s.z(), -h.z(), h.z()));
    const btVector3 gap = s - onCore;
    const btScalar len = gap.length();
    if (!(len > kCoreTouch)) return false;
    const btVector3 n = gap / len;
    out.normal = boxPose.getBasis() * n;
    out.onBox = boxPose * (onCore + n * box.getMargin());
    out.onCapsule = boxPose * (s - n * capsule.getRadius());
    out.distance = len - capsule.getRadius() - box.getMargin();
    return true;
}

btCollisionAlgorithm* CapsuleBoxCreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
    return new (mem) CapsuleBoxAlgorithm(ci.m_manifold, ci, body0, body1, deep_);
}

void CapsuleBoxCreateFunc::Register(btCollisionDispatcher& dispatcher) {
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, this);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, this);
}

}  // namespace hc
