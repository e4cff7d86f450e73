// Ray, sphere-overlap and sphere-sweep queries of PhysicsWorld.
#include <algorithm>
#include <set>

#include <xmmintrin.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/ShapeRays.h"

namespace hc {

namespace {

// Longest ray we hand to Bullet; "infinite" queries are clamped to this.
constexpr float kMaxQueryDistance = 20000.0f;
// Rays shorter than this (m) that go to Bullet (meshes) use its precise GJK cast.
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

// Slack on every broadphase box: the exact shape tests decide, the boxes only cull.
constexpr btScalar kBoxSlack = 1e-3f;

// Walks the broadphase trees along a segment (grown by `grow` on every side for sweeps), nearer
// boxes first, and hands each leaf's proxy to the visitor. The visitor's `limit` (the fraction
// past which nothing counts) shrinks as it finds hits and prunes the rest of the walk. Both trees
// (moving and resting proxies) are walked as one: their roots are the first two boxes.
class SegmentWalk {
  public:
    SegmentWalk(const btVector3& from, const btVector3& delta, btScalar grow) {
        const btScalar g = grow + kBoxSlack;
        alignas(16) float inv[4] = {0, 0, 0, 0}, lo[4] = {0, 0, 0, 0}, hi[4] = {0, 0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            // A huge factor instead of an infinite one for a segment parallel to a slab: no
            // 0 * inf, and a start outside the slab still lands far beyond any limit.
            inv[i] = delta[i] != 0 ? 1 / delta[i] : btScalar(1e30);
            // A box's faces, grown by g, are met at (lo - g - from) * inv and (hi + g - from) *
            // inv along the segment: the nearer of the two is the entry on that axis.
            lo[i] = from[i] + g;
            hi[i] = from[i] - g;
        }
        inv_ = _mm_load_ps(inv);
        loFrom_ = _mm_load_ps(lo);
        hiFrom_ = _mm_load_ps(hi);
    }

    template <class Visitor>
    void Run(const btDbvtBroadphase& broadphase, Visitor& v) const {
        const btDbvtNode* a = broadphase.m_sets[0].m_root;
        const btDbvtNode* b = broadphase.m_sets[1].m_root;
        btScalar ta = 0, tb = 0;
        const bool inA = a && Enter(a->volume, v.limit, ta);
        const bool inB = b && Enter(b->volume, v.limit, tb);
        if (inA && inB) {
            if (tb < ta) {
                std::swap(a, b);
                std::swap(ta, tb);
            }
            Walk(a, b, tb, v);
        } else if (inA || inB) {
            Walk(inA ? a : b, nullptr, 0, v);
        }
    }

  private:
    // Fraction at which the segment enters the box, if it does before `limit`: all three axes'
    // slabs at once. The fourth float of a box corner is unused: it is shuffled out of the way
    // before the axes are combined.
    bool Enter(const btDbvtVolume& box, btScalar limit, btScalar& t) const {
        const __m128 a = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(box.Mins().m_floats), loFrom_), inv_);
        const __m128 b = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(box.Maxs().m_floats), hiFrom_), inv_);
        // Lanes (start, x, y, z) for the entry and (limit, x, y, z) for the exit.
        __m128 t0 = _mm_min_ps(a, b), t1 = _mm_max_ps(a, b);
        t0 = _mm_move_ss(_mm_shuffle_ps(t0, t0, _MM_SHUFFLE(2, 1, 0, 3)), _mm_setzero_ps());
        t1 = _mm_move_ss(_mm_shuffle_ps(t1, t1, _MM_SHUFFLE(2, 1, 0, 3)), _mm_set_ss(limit));
        t0 = _mm_max_ps(t0, _mm_shuffle_ps(t0, t0, _MM_SHUFFLE(1, 0, 3, 2)));
        t0 = _mm_max_ps(t0, _mm_shuffle_ps(t0, t0, _MM_SHUFFLE(2, 3, 0, 1)));
        t1 = _mm_min_ps(t1, _mm_shuffle_ps(t1, t1, _MM_SHUFFLE(1, 0, 3, 2)));
        t1 = _mm_min_ps(t1, _mm_shuffle_ps(t1, t1, _MM_SHUFFLE(2, 3, 0, 1)));
        t = _mm_cvtss_f32(t0);
        return _mm_comile_ss(t0, t1);
    }

    // Walks `node` (entered already), then `other` (entered at `otherT`) if there is one and it
    // still comes before the limit. Farther boxes wait on a stack, nearest on top.
    template <class Visitor>
    void Walk(const btDbvtNode* node, const btDbvtNode* other, btScalar otherT, Visitor& v) const {
        constexpr int kDepth = 64;
        const btDbvtNode* later[kDepth];
        btScalar laterT[kDepth];
        int n = 0;
        if (other) {
            later[0] = other;
            laterT[0] = otherT;
            n = 1;
        }
        for (;;) {
            if (node->isleaf()) {
                v.Visit(static_cast<btBroadphaseProxy*>(node->data));
            } else if (v.limit > 0) {
                const btDbvtNode* c0 = node->childs[0];
                const btDbvtNode* c1 = node->childs[1];
                btScalar t0, t1;
                const bool in0 = Enter(c0->volume, v.limit, t0);
                const bool in1 = Enter(c1->volume, v.limit, t1);
                if (in0 && in1) {
                    if (t1 < t0) {
                        std::swap(c0, c1);
                        std::swap(t0, t1);
                    }
                    if (n < kDepth) {
                        later[n] = c1;
                        laterT[n] = t1;
                        ++n;
                    } else {
                        Walk(c1, nullptr, 0, v);  // a very deep tree: rare
                    }
                    node = c0;
                    continue;
                }
                if (in0 || in1) {
                    node = in0 ? c0 : c1;
                    continue;
                }
            }
            // Next the nearest box left that still comes before the limit.
            do {
                if (n == 0) return;
                --n;
            } while (laterT[n] > v.limit);
            node = later[n];
        }
    }

    __m128 inv_, loFrom_, hiFrom_;
};

// Segment in a shape's frame.
struct LocalSegment {
    LocalSegment(const btTransform& t, const btVector3& from, const btVector3& delta)
        : from(t.invXform(from)), delta(delta * t.getBasis()) {}
    btVector3 from, delta;
};

// Calls `test(shape, collider, transform)` for each part of the object the filter lets through,
// or returns false when some part is not a simple shape (the object then goes to Bullet whole).
template <class Test>
bool EachSimplePart(const QueryFilter& f, const btCollisionObject* o, Test&& test) {
    const btCollisionShape* shape = o->getCollisionShape();
    const btTransform& t = o->getWorldTransform();
    if (!shape->isCompound()) {
        if (!IsSimpleShape(*shape)) return false;
        if (const ColliderRec* c = f.Hit(o, -1)) test(*shape, *c, t);
        return true;
    }
    auto* compound = static_cast<const btCompoundShape*>(shape);
    const int n = compound->getNumChildShapes();
    for (int i = 0; i < n; ++i)
        if (!IsSimpleShape(*compound->getChildShape(i))) return false;
    for (int i = 0; i < n; ++i)
        if (const ColliderRec* c = f.Hit(o, i))
            test(*compound->getChildShape(i), *c, t * compound->getChildTransform(i));
    return true;
}

// Nearest (or every) ray hit, shape by shape as the broadphase walk finds them.
struct RayVisitor {
    RayVisitor(const QueryFilter& f, const btVector3& from, const btVector3& to, float length,
               std::vector<PhysicsHit>* all)
        : filter(f), from(from), to(to), delta(to - from), length(length), all(all) {}

    void Visit(btBroadphaseProxy* proxy) {
        if (!filter.Object(proxy)) return;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const bool simple = EachSimplePart(
            filter, o, [&](const btCollisionShape& s, const ColliderRec& c, const btTransform& t) {
                const LocalSegment seg(t, from, delta);
                ShapeEntry e;
                if (RayIntoShape(s, seg.from, seg.delta, limit, e) == ShapeTest::Hit)
                    Offer(c, e.fraction, t.getBasis() * e.normal);
            });
        if (!simple) AskBullet(o);
    }

    void Offer(const ColliderRec& c, btScalar fraction, const btVector3& normal) {
        if (!all && found && fraction >= limit) return;
        PhysicsHit h;
        filter.Fill(h, c);
        h.point = FromBt(from.lerp(to, fraction));
        h.normal = FromBt(normal);
        h.distance = fraction * length;
        if (all) {
            all->push_back(h);
            return;
        }
        best = h;
        found = true;
        limit = fraction;
    }

    // Meshes and anything else Bullet's own ray test knows.
    void AskBullet(btCollisionObject* o) {
        if (OriginInside(o, from)) return;
        RayCallback cb(filter, from, to, length, all);
        cb.m_closestHitFraction = limit;
        const btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
        btCollisionWorld::rayTestSingle(a, b, o, o->getCollisionShape(), o->getWorldTransform(),
                                        cb);
        if (all || !cb.hasHit()) return;
        best = cb.best;
        found = true;
        limit = cb.m_closestHitFraction;
    }

    const QueryFilter& filter;
    btVector3 from, to, delta;
    float length;
    std::vector<PhysicsHit>* all;
    btScalar limit = 1;
    bool found = false;
    PhysicsHit best;
};

// Nearest touch of a swept sphere.
struct SweepVisitor {
    SweepVisitor(const QueryFilter& f, btSphereShape& sphere, const btVector3& from,
                 const btVector3& to)
        : filter(f), sphere(sphere), from(from), to(to), delta(to - from) {}

    void Visit(btBroadphaseProxy* proxy) {
        if (!filter.Object(proxy)) return;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const btScalar r = sphere.getRadius();
        const bool simple = EachSimplePart(
            filter, o, [&](const btCollisionShape& s, const ColliderRec& c, const btTransform& t) {
                const LocalSegment seg(t, from, delta);
                ShapeEntry e;
                if (SweepIntoShape(s, r, seg.from, seg.delta, limit, e) != ShapeTest::Hit) return;
                if (fraction >= 0 && e.fraction >= limit) return;
                const btVector3 n = t.getBasis() * e.normal;
                filter.Fill(best, c);
                best.normal = FromBt(n);
                best.point = FromBt(from.lerp(to, e.fraction) - n * r);
                fraction = e.fraction;
                limit = e.fraction;
            });
        if (!simple) AskBullet(o);
    }

    void AskBullet(btCollisionObject* o) {
        SweepCallback cb(filter);
        cb.m_closestHitFraction = limit;
        const btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
        btCollisionWorld::objectQuerySingle(&sphere, a, b, o, o->getCollisionShape(),
                                            o->getWorldTransform(), cb, 0);
        if (cb.fraction < 0) return;
        best = cb.best;
        fraction = cb.fraction;
        limit = cb.fraction;
    }

    const QueryFilter& filter;
    btSphereShape& sphere;
    btVector3 from, to, delta;
    btScalar limit = 1;
    float fraction = -1.0f;
    PhysicsHit best;
};

// Colliders a sphere touches: the box walk of the broadphase trees, then exact tests.
class SphereOverlap {
  public:
    SphereOverlap(const PhysicsWorld::Impl& w, const QueryFilter& f, const btVector3& center,
                  btScalar radius, bool firstOnly)
        : w_(w), filter_(f), center_(center), radius_(radius), firstOnly_(firstOnly) {
        const btVector3 r(radius + kBoxSlack, radius + kBoxSlack, radius + kBoxSlack);
        lo_ = center - r;
        hi_ = center + r;
    }

    void Run(std::vector<ColliderId>& out) {
        out_ = &out;
        for (const btDbvt& tree : w_.broadphase->m_sets)
            if (tree.m_root) Walk(tree.m_root);
    }

  private:
    bool Touches(const btDbvtVolume& v) const {
        const btVector3& a = v.Mins();
        const btVector3& b = v.Maxs();
        return a.x() <= hi_.x() && b.x() >= lo_.x() && a.y() <= hi_.y() && b.y() >= lo_.y() &&
               a.z() <= hi_.z() && b.z() >= lo_.z();
    }

    bool Done() const { return firstOnly_ && !out_->empty(); }

    void Walk(const btDbvtNode* node) {
        if (Done() || !Touches(node->volume)) return;
        if (node->isleaf()) {
            Visit(static_cast<btBroadphaseProxy*>(node->data));
            return;
        }
        Walk(node->childs[0]);
        Walk(node->childs[1]);
    }

    void Visit(btBroadphaseProxy* proxy) {
        if (!filter_.Object(proxy)) return;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const bool simple = EachSimplePart(
            filter_, o, [&](const btCollisionShape& s, const ColliderRec& c, const btTransform& t) {
                if (SphereTouchesShape(s, t.invXform(center_), radius_) == ShapeTest::Hit)
                    out_->push_back(c.id);
            });
        if (!simple) AskBullet(o);
    }

    void AskBullet(btCollisionObject* o) {
        btSphereShape sphere(radius_);
        btCollisionObject probe;
        probe.setCollisionShape(&sphere);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), center_));
        OverlapCallback cb(filter_, &probe);
        w_.world->contactPairTest(&probe, o, cb);
        out_->insert(out_->end(), cb.found.begin(), cb.found.end());
    }

    const PhysicsWorld::Impl& w_;
    const QueryFilter& filter_;
    btVector3 center_;
    btScalar radius_;
    bool firstOnly_;
    btVector3 lo_, hi_;
    std::vector<ColliderId>* out_ = nullptr;
};

}  // namespace

bool PhysicsWorld::CastRay(const Vec3& origin, const Vec3& direction, float maxDistance,
                           PhysicsHit* hit, uint32_t layerMask, QueryTriggers triggers,
                           BodyId ignoreBody) const {
    Vec3 dir;
    if (!PrepareRay(origin, direction, maxDistance, dir)) return false;
    const QueryFilter f{*impl_, layerMask, triggers == QueryTriggers::Collide, ignoreBody};
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    RayVisitor v(f, from, to, maxDistance, nullptr);
    SegmentWalk(from, to - from, 0).Run(*impl_->broadphase, v);
    if (!v.found) return false;
    if (hit) *hit = v.best;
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
    RayVisitor v(f, from, to, maxDistance, &out);
    SegmentWalk(from, to - from, 0).Run(*impl_->broadphase, v);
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
    std::vector<ColliderId> out;
    if (!(radius > 0.0f) || !std::isfinite(radius) || !IsFinite(center)) return out;
    const QueryFilter f{*impl_, layerMask, triggers == QueryTriggers::Collide, ignoreBody};
    SphereOverlap(*impl_, f, ToBt(center), radius, false).Run(out);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool PhysicsWorld::AnyInSphere(const Vec3& center, float radius, uint32_t layerMask,
                               QueryTriggers triggers) const {
    if (!(radius > 0.0f) || !std::isfinite(radius) || !IsFinite(center)) return false;
    const QueryFilter f{*impl_, layerMask, triggers == QueryTriggers::Collide, kNoId};
    std::vector<ColliderId> found;
    SphereOverlap(*impl_, f, ToBt(center), radius, true).Run(found);
    return !found.empty();
}

bool PhysicsWorld::CastSphere(const Vec3& origin, float radius, const Vec3& direction,
                              float maxDistance, PhysicsHit* hit, uint32_t layerMask,
                              QueryTriggers triggers, BodyId ignoreBody) const {
    Vec3 dir;
    if (!PrepareRay(origin, direction, maxDistance, dir) || !(radius > 0.0f)) return false;
    const QueryFilter f{*impl_, layerMask, triggers == QueryTriggers::Collide, ignoreBody};
    btSphereShape sphere(radius);
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    SweepVisitor v(f, sphere, from, to);
    SegmentWalk(from, to - from, radius).Run(*impl_->broadphase, v);
    if (v.fraction < 0) return false;
    if (hit) {
        *hit = v.best;
        hit->distance = v.fraction * maxDistance;
    }
    return true;
}

}  // namespace hc
