// Ray, sphere-overlap and sphere-sweep queries of PhysicsWorld.
#include <algorithm>
#include <set>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace hc {

namespace {

// Longest ray we hand to Bullet; "infinite" queries are clamped to this.
constexpr float kMaxQueryDistance = 20000.0f;
// Rays shorter than this (m) use the precise GJK cast.
constexpr float kShortRay = 0.5f;

struct QueryFilter {
    QueryFilter(const PhysicsWorld::Impl& w, uint32_t layerMask, bool hitTriggers,
                BodyId ignoreBody)
        : w(w), layerMask(layerMask), hitTriggers(hitTriggers), ignoreBody(ignoreBody) {
        const BodyRec* b = w.Body(ignoreBody);
        ignoredGroup = b ? b->rb->getUserIndex3() : 0;
    }
    const PhysicsWorld::Impl& w;
    uint32_t layerMask;
    bool hitTriggers;
    BodyId ignoreBody;
    int ignoredGroup = 0;  // the caster's collision group goes with it (its ragdoll parts)

    bool Object(const btBroadphaseProxy* proxy) const {
        if (!(static_cast<uint32_t>(proxy->m_collisionFilterGroup) & layerMask)) return false;
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (ignoreBody != kNoId) {
            if (o->getUserIndex2() == static_cast<int>(ignoreBody)) return false;
            const int group = o->getUserIndex3();
            if (group > 0 && group == ignoredGroup) return false;
        }
        if (!hitTriggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
            return false;
        return true;
    }
    // The collider behind a hit if it passes the filter.
    const ColliderRec* Hit(const btCollisionObject* o, int childIndex) const {
        const ColliderRec* c = w.Resolve(o, childIndex);
        if (!c || !(layerMask >> c->desc.layer & 1u)) return nullptr;
        if (!hitTriggers && c->desc.isTrigger) return nullptr;
        return c;
    }
    void Fill(PhysicsHit& h, const ColliderRec& c) const {
        h.collider = c.id;
        h.colliderUser = c.desc.user;
        h.body = c.body;
        const BodyRec* b = w.Body(c.body);
        h.bodyUser = b ? b->desc.user : 0;
    }
};

int ChildIndex(const btCollisionWorld::LocalShapeInfo* info) {
    return info ? info->m_triangleIndex : -1;
}

// Whether `p` lies inside the object's shape, for single-shape objects of the simple kinds. A ray
// never reports a shape it starts inside; this tells so before the costly narrow phase.
bool OriginInside(const btCollisionObject* obj, const btVector3& p) {
    const btCollisionShape* shape = obj->getCollisionShape();
    btTransform t = obj->getWorldTransform();
    if (shape->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        if (compound->getNumChildShapes() != 1) return false;
        t = t * compound->getChildTransform(0);
        shape = compound->getChildShape(0);
    }
    const btVector3 local = t.invXform(p);
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            return std::fabs(local.x()) < h.x() && std::fabs(local.y()) < h.y() &&
                   std::fabs(local.z()) < h.z();
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
            return local.length2() < r * r;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* cap = static_cast<const btCapsuleShape*>(shape);
            const int axis = cap->getUpAxis();
            btVector3 q = local;
            q[axis] -= btClamped(local[axis], -cap->getHalfHeight(), cap->getHalfHeight());
            return q.length2() < cap->getRadius() * cap->getRadius();
        }
        default:
            return false;
    }
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(const QueryFilter& f, const btVector3& from, const btVector3& to, float length,
                std::vector<PhysicsHit>* all)
        : filter(f), from(from), to(to), length(length), all(all) {
        // Bullet's default sub-simplex cast loses short rays against large boxes in single
        // precision; the GJK cast does not, but costs about a third more, so only short rays
        // take it.
        if (length < kShortRay) m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Object(proxy) &&
               !OriginInside(static_cast<const btCollisionObject*>(proxy->m_clientObject), from);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const ColliderRec* c = filter.Hit(r.m_collisionObject, ChildIndex(r.m_localShapeInfo));
        if (!c) return m_closestHitFraction;
        PhysicsHit h;
        filter.Fill(h, *c);
        h.point = FromBt(from.lerp(to, r.m_hitFraction));
        h.normal = FromBt(normalInWorld ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() *
                                              r.m_hitNormalLocal);
        h.distance = r.m_hitFraction * length;
        m_collisionObject = r.m_collisionObject;
        if (all) {
            all->push_back(h);
            return m_closestHitFraction;
        }
        best = h;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }

    const QueryFilter& filter;
    btVector3 from, to;
    float length;
    std::vector<PhysicsHit>* all;
    PhysicsHit best;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const QueryFilter& f, const btCollisionObject* self) : filter(f), self(self) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Object(proxy); }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        if (cp.getDistance() > 0) return 0;
        const bool selfFirst = w0->getCollisionObject() == self;
        const ColliderRec* c = selfFirst ? filter.Hit(w1->getCollisionObject(), i1)
                                         : filter.Hit(w0->getCollisionObject(), i0);
        if (c) found.insert(c->id);
        return 0;
    }

    const QueryFilter& filter;
    const btCollisionObject* self;
    std::set<ColliderId> found;
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    explicit SweepCallback(const QueryFilter& f) : filter(f) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Object(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        if (r.m_hitFraction <= 0) return m_closestHitFraction;  // started inside it
        const ColliderRec* c = filter.Hit(r.m_hitCollisionObject, ChildIndex(r.m_localShapeInfo));
        if (!c) return m_closestHitFraction;
        filter.Fill(best, *c);
        best.point = FromBt(r.m_hitPointLocal);
        best.normal =
            FromBt(normalInWorld ? r.m_hitNormalLocal
                                 : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                       r.m_hitNormalLocal);
        fraction = r.m_hitFraction;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }

    const QueryFilter& filter;
    PhysicsHit best;
    float fraction = -1.0f;
};

bool PrepareRay(const Vec3& origin, const Vec3& direction, float& maxDistance, Vec3& unit) {
    unit = math::Normalize(direction);
    if (!IsFinite(origin) || !IsFinite(unit) || unit == Vec3(0.0f) || !(maxDistance > 0.0f))
        return false;
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    return true;
}

}  // namespace

bool PhysicsWorld::CastRay(const Vec3& origin, const Vec3& direction, float maxDistance,
                           PhysicsHit* hit, uint32_t layerMask, QueryTriggers triggers,
                           BodyId ignoreBody) const {
    Vec3 dir;
    if (!PrepareRay(origin, direction, maxDistance, dir)) return false;
    const QueryFilter f{*impl_, layerMask, triggers == QueryTriggers::Collide, ignoreBody};
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    RayCallback cb(f, from, to, maxDistance, nullptr);
    impl_->world->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    if (hit) *hit = cb.best;
    return true;
}

std::vector<PhysicsHit> PhysicsWorld::CastRayAll(const Vec3& origin, const Vec3& direction,
                                                 float maxDistance, uint32_t layerMask,
                                                 QueryTriggers triggers) const {
    std::vector<PhysicsHit> out;
    Vec3 dir;
    if (!PrepareRay(origin, direction, maxDistance, dir)) return out;
    const QueryFilter f{*impl_, layerMask, triggers == QueryTriggers::Collide, kNoId};
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    RayCallback cb(f, from, to, maxDistance, &out);
    impl_->world->rayTest(from, to, cb);
    std::sort(out.begin(), out.end(),
              [](const PhysicsHit& a, const PhysicsHit& b) { return a.distance < b.distance; });
    return out;
}

bool PhysicsWorld::CastSegment(const Vec3& from, const Vec3& to, PhysicsHit* hit,
                               uint32_t layerMask, QueryTriggers triggers) const {
    return CastRay(from, to - from, glm::length(to - from), hit, layerMask, triggers);
}

std::vector<ColliderId> PhysicsWorld::OverlapSphere(const Vec3& center, float radius,
                                                    uint32_t layerMask, QueryTriggers triggers,
                                                    BodyId ignoreBody) const {
    if (!(radius > 0.0f) || !std::isfinite(radius) || !IsFinite(center)) return {};
    const QueryFilter f{*impl_, layerMask, triggers == QueryTriggers::Collide, ignoreBody};
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCallback cb(f, &probe);
    impl_->world->contactTest(&probe, cb);
    return {cb.found.begin(), cb.found.end()};
}

bool PhysicsWorld::AnyInSphere(const Vec3& center, float radius, uint32_t layerMask,
                               QueryTriggers triggers) const {
    return !OverlapSphere(center, radius, layerMask, triggers).empty();
}

bool PhysicsWorld::CastSphere(const Vec3& origin, float radius, const Vec3& direction,
                              float maxDistance, PhysicsHit* hit, uint32_t layerMask,
                              QueryTriggers triggers, BodyId ignoreBody) const {
    Vec3 dir;
    if (!PrepareRay(origin, direction, maxDistance, dir) || !(radius > 0.0f)) return false;
    const QueryFilter f{*impl_, layerMask, triggers == QueryTriggers::Collide, ignoreBody};
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * maxDistance));
    SweepCallback cb(f);
    impl_->world->convexSweepTest(&sphere, from, to, cb);
    if (cb.fraction < 0) return false;
    if (hit) {
        *hit = cb.best;
        hit->distance = cb.fraction * maxDistance;
    }
    return true;
}

}  // namespace hc
