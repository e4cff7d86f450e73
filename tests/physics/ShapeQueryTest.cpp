// The world's ray, sweep and overlap queries against Bullet's own generic queries on the same
// shapes: a plain btCollisionWorld mirrors every collider, and random queries must agree.
#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

#include "tests/physics/PhysicsTestUtil.h"

namespace hc {
namespace {

using namespace hc::test;

btVector3 Bt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
Vec3 Hc(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btTransform Bt(const Vec3& p, const Quat& q) {
    // btQuaternion takes w last, so the components are passed by name rather than relying on the
    // order in which Quat is constructed.
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(p));
}

// Builds only the bare shape: centre and rotation are left out, and the caller has to put them
// into the object's or the compound child's transform. A mesh gives null, which does not arise
// here because the town is made of boxes, spheres and capsules.
std::unique_ptr<btCollisionShape> MirrorShape(const ColliderDesc& d) {
    switch (d.shape) {
        case ColliderShape::Box:
            // Bullet wants half extents, while the collider's size is the full edge length.
            return std::make_unique<btBoxShape>(Bt(d.size * 0.5f));
        case ColliderShape::Sphere:
            return std::make_unique<btSphereShape>(d.radius);
        case ColliderShape::Capsule: {
            // The collider's height includes both round caps, Bullet's only the straight part
            // between them: height 3 with radius 0.5 becomes 2. It stays at zero or above because
            // the town's capsules are never shorter than their diameter.
            const float h = d.height - 2 * d.radius;
            if (d.direction == CapsuleDirection::X)
                return std::make_unique<btCapsuleShapeX>(d.radius, h);
            if (d.direction == CapsuleDirection::Z)
                return std::make_unique<btCapsuleShapeZ>(d.radius, h);
            return std::make_unique<btCapsuleShape>(d.radius, h);
        }
        case ColliderShape::Mesh:
            break;
    }
    return nullptr;
}

// A random town: a kilometre-wide ground box, boxes, spheres and capsules turned every way, and
// still bodies made of two to four parts. Each collider also lives in a bare Bullet world.
class MirroredTown : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fixed seed, so a given build gets the same town for each test and each run, and a
        // failing query can be repeated.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        auto in = [&](float a, float b) { return a + (b - a) * u(rng); };
        auto turn = [&] {
            return glm::normalize(Quat(in(-1, 1), in(-1, 1), in(-1, 1), in(-1, 1)));
        };
        // Fills in the fields of all three shapes whichever one is picked, so the kind only
        // decides which of them count. The height is the diameter plus up to 4, which keeps the
        // capsules valid.
        auto part = [&](const Vec3& center) {
            ColliderDesc d;
            const int kind = static_cast<int>(in(0, 3));
            d.shape = kind == 0   ? ColliderShape::Box
                      : kind == 1 ? ColliderShape::Sphere
                                  : ColliderShape::Capsule;
            d.center = center;
            d.rotation = turn();
            d.size = Vec3(in(0.2f, 6), in(0.2f, 6), in(0.2f, 6));
            d.radius = in(0.1f, 2);
            d.height = 2 * d.radius + in(0, 4);
            d.direction = static_cast<CapsuleDirection>(static_cast<int>(in(0, 3)));
            d.layer = static_cast<int>(in(0, 4));
            return d;
        };
        // One metre thick and centred at -0.5, so the top face lies exactly at y = 0. The ray test
        // relies on that to work out the true distance.
        AddStatic(Box({0, -0.5f, 0}, {1000, 1, 1000}));
        ground_ = ids_.back();
        for (int i = 0; i < 60; ++i) {
            AddStatic(part({in(-30, 30), in(0, 12), in(-30, 30)}));
            partCenters_.push_back(Hc(objects_.back()->getWorldTransform().getOrigin()));
        }
        // These bodies have gravity off and the world is never stepped in the tests on this
        // fixture, so they stay where the mirror has them.
        for (int i = 0; i < 15; ++i) {
            BodyDesc bd = BodyAt({in(-30, 30), in(1, 12), in(-30, 30)});
            bd.pose.rotation = turn();
            bd.useGravity = false;
            const BodyId body = world_.CreateBody(bd);
            auto compound = std::make_unique<btCompoundShape>();
            const int parts = static_cast<int>(in(2, 5));
            // Filled in the same order as the compound's children, so that the child index Bullet
            // reports is also the index into this list. Adding to one without the other would
            // match hits to the wrong collider.
            std::vector<ColliderId> children;
            for (int k = 0; k < parts; ++k) {
                const ColliderDesc d = part({in(-2, 2), in(-2, 2), in(-2, 2)});
                children.push_back(world_.AddCollider(body, d));
                shapes_.push_back(MirrorShape(d));
                // The child's transform is relative to the body, whose own pose goes onto the
                // collision object below, just as the collider's centre and rotation are relative
                // to the body in the tested world.
                compound->addChildShape(Bt(d.center, d.rotation), shapes_.back().get());
            }
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(compound.get());
            o->setWorldTransform(Bt(bd.pose.position, bd.pose.rotation));
            mirror_.addCollisionObject(o.get());
            childrenOf_[o.get()] = children;
            shapes_.push_back(std::move(compound));
            objects_.push_back(std::move(o));
        }
    }

    void AddStatic(const ColliderDesc& d) {
        ids_.push_back(world_.AddCollider(kNoId, d));
        shapes_.push_back(MirrorShape(d));
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shapes_.back().get());
        o->setWorldTransform(Bt(d.center, d.rotation));
        mirror_.addCollisionObject(o.get());
        childrenOf_[o.get()] = {ids_.back()};
        objects_.push_back(std::move(o));
    }

  public:
    // Turns a Bullet hit into the tested world's collider id. An object with one collider ignores
    // the child index, which may be -1 there; a compound has at least two and needs a valid one,
    // or at() throws. It is public because callback structs inside the tests call it through a
    // MirroredTown reference.
    ColliderId IdOf(const btCollisionObject* o, int child) const {
        const auto& ids = childrenOf_.at(o);
        return ids.size() == 1 ? ids[0] : ids.at(child);
    }

  protected:
    // Whether a point lies in some shape, by Bullet's own contact test.
    bool InsideAnything(const Vec3& p) {
        struct Any : btCollisionWorld::ContactResultCallback {
            bool any = false;
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                // Bullet also reports pairs that are close but still apart, with a positive
                // distance, so only touching or overlapping ones count.
                if (cp.getDistance() <= 0) any = true;
                return 0;
            }
        } cb;
        // The probe is a ball of 1 cm, not a true point, so a place less than that from a surface
        // counts as inside too.
        btSphereShape dot(0.01f);
        btCollisionObject probe;
        probe.setCollisionShape(&dot);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(p)));
        mirror_.contactTest(&probe, cb);
        return cb.any;
    }

    PhysicsWorld world_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btCollisionWorld mirror_{&dispatcher_, &broadphase_, &config_};
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    // Links each mirrored object to its collider ids: one for a static part, two to four for a
    // body, in child order.
    std::map<const btCollisionObject*, std::vector<ColliderId>> childrenOf_;
    std::vector<ColliderId> ids_;
    // Centres of the 60 static parts, without the ground, for the rays that are to start near
    // something.
    std::vector<Vec3> partCenters_;
    ColliderId ground_ = kNoId;
};

// Bullet's nearest ray hit, with the compound part it was on.
struct NearestRay : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a compound Bullet puts the child's index into m_triangleIndex. A lone shape may
        // bring no local info at all and gets -1.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    int child = -1;
};

// One family of random rays, with limits for length, start height and slope. The families are kept
// apart because Bullet's accuracy depends on the length and on how near the ground a ray starts.
struct RayCase {
    const char* name;
    float minLength, maxLength;
    float maxHeight;          // starts between 1 cm and this above the kilometre box
    float lowestY, highestY;  // the direction's y before normalising (x and z within ±1)
    // The least number of rays that must land on the kilometre box. It is 0 where that does not
    // matter; the wheel rays need 1000 so that the case really tests what it is for.
    int minGroundHits;
    bool besideParts;  // starts within 3 m of a random still part's centre instead, facing it
};

TEST_F(MirroredTown, RaysAgreeWithBulletsGenericTest) {
    // Wheel and ground-check rays are short and start just above the ground: exactly where
    // Bullet's casts lose the kilometre box.
    const RayCase cases[] = {{"wheel and ground checks", 0.02f, 0.9f, 0.3f, -3, -1, 1000, false},
                             {"short, beside the parts", 0.02f, 0.99f, 0, -1, 1, 0, true},
                             {"short", 0.05f, 0.99f, 14, -1, 0.6f, 0, false},
                             {"medium", 1, 10, 14, -1, 0.6f, 0, false},
                             {"long", 10, 120, 14, -1, 0.6f, 0, false}};
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeded anew for each case, so adding or changing one case leaves the rays of the others
        // as they are.
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        auto in = [&](float a, float b) { return a + (b - a) * u(rng); };
        int compared = 0, hits = 0, bulletOff = 0, groundOff = 0, groundHits = 0;
        for (int i = 0; i < 3000; ++i) {
            Vec3 from(in(-35, 35), in(0.01f, c.maxHeight), in(-35, 35));
            // For the wheel rays y is -1 or lower while x and z stay within 1, so the normalised y
            // is at most about -0.58. From the greatest height of 0.3 the ground is then no more
            // than 0.52 m away, within reach of many of the lengths up to 0.9.
            Vec3 dir = glm::normalize(Vec3(in(-1, 1), in(c.lowestY, c.highestY), in(-1, 1)));
            if (c.besideParts) {
                // Near a part and roughly toward its centre, so that most rays meet its surface.
                const Vec3 centre =
                    partCenters_[static_cast<size_t>(in(0, 0.999f) * partCenters_.size())];
                from = centre + Vec3(in(-3, 3), in(-3, 3), in(-3, 3));
                from.y = std::max(from.y, 0.01f);  // above the kilometre box
                // The random unit direction drawn above now only serves to jitter the aim, so that
                // rays do not all run exactly through the centre.
                dir = glm::normalize(centre - from + dir);
            }
            // Starts inside a part are left to StartInsideSkipsOnlyThatPart below. Such rays are
            // not counted in compared either.
            if (InsideAnything(from)) continue;
            const float length = in(c.minLength, c.maxLength);
            const Vec3 to = from + dir * length;
            // Bullet's own casts: its finer GJK one for short rays, sub-simplex for others.
            NearestRay ref(Bt(from), Bt(to));
            // The lengths of the short cases end below 1 and the medium one begins there, so each
            // case uses a single kind of Bullet cast throughout.
            if (length < 1) ref.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            mirror_.rayTest(Bt(from), Bt(to), ref);
            PhysicsHit hit;
            const bool got = world_.CastRay(from, dir, length, &hit);
            ++compared;
            hits += got;
            SCOPED_TRACE(testing::Message() << "ray " << i << " length " << length);
            // A millimetre for rays up to 1 m, then a millimetre per metre: 1 cm at 10 m, 12 cm at
            // 120 m.
            const float tol = 1e-3f * std::max(1.0f, length);
            if (got) {
                EXPECT_LT(glm::dot(hit.normal, dir), 0.0f);
                EXPECT_NEAR(glm::length(hit.normal), 1.0f, 1e-3f);
                EXPECT_LT(glm::length(from + dir * hit.distance - hit.point), tol);
                // The kilometre box is hit exactly on its top face.
                if (hit.collider == ground_) {
                    EXPECT_NEAR(hit.point.y, 0.0f, 1e-5f);
                    // Checked against plain geometry instead of Bullet: from a height of 0.3 with
                    // a direction y of -0.6 the distance is 0.5. The tolerance is a hundred times
                    // tighter than tol.
                    EXPECT_NEAR(hit.distance, -from.y / dir.y, 1e-5f * std::max(1.0f, length));
                    ++groundHits;
                }
            }
            const ColliderId theirs = ref.hasHit() ? IdOf(ref.m_collisionObject, ref.child) : 0;
            const float theirDistance = ref.m_closestHitFraction * length;
            // Bullet's single-precision casts are off now and then: short rays on the kilometre
            // box, rays grazing a box's edge at a steep angle. Those few may differ.
            const bool differ =
                got != ref.hasHit() || (got && std::fabs(hit.distance - theirDistance) > tol);
            // When the two disagree and either names the kilometre box, the tested world has to be
            // the one reporting it. Its distance has passed the exact check above, so these cases
            // are counted for the printout but not limited.
            if (differ && ((got && hit.collider == ground_) || theirs == ground_)) {
                ASSERT_TRUE(got);
                EXPECT_EQ(hit.collider, ground_);
                ++groundOff;
                continue;
            }
            // On an edge either face's normal will do.
            if (differ || (got && glm::dot(hit.normal, Hc(ref.m_hitNormalWorld)) < 0.99f)) {
                ++bulletOff;
                continue;
            }
            if (!got) continue;
            EXPECT_EQ(hit.collider, theirs);
            EXPECT_NEAR(hit.distance, theirDistance, tol);
        }
        // Guards against an empty success: with too many starts skipped or hardly any hits, the
        // comparisons above would pass without testing much.
        EXPECT_GT(compared, 2500);
        EXPECT_GT(hits, 20);
        EXPECT_LT(bulletOff, compared / 100);
        EXPECT_GE(groundHits, c.minGroundHits);
        std::printf(
            "%s rays: %d compared, %d hits (%d on the kilometre box), %d off it in Bullet, %d "
            "elsewhere\n",
            c.name, compared, hits, groundHits, groundOff, bulletOff);
    }
}

// Bullet's nearest sweep hit that did not start inside, with the compound part it was on.
struct NearestSweep : btCollisionWorld::ConvexResultCallback {
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        // A fraction of zero means the ball already touched this part at the start. Returning the
        // old closest fraction leaves the search range as it was, so parts farther along are still
        // found.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        object = r.m_hitCollisionObject;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        // Narrows the rest of the sweep to nearer hits, so the last one stored is the nearest.
        m_closestHitFraction = r.m_hitFraction;
        // In spite of its name, Bullet gives this point in world space for a convex sweep, so it
        // can be compared directly with hit.point.
        point = Hc(r.m_hitPointLocal);
        return r.m_hitFraction;
    }
    const btCollisionObject* object = nullptr;
    int child = -1;
    Vec3 point{0.0f};
};

TEST_F(MirroredTown, SweepsAndOverlapsAgreeWithBullet) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    auto in = [&](float a, float b) { return a + (b - a) * u(rng); };
    int sweeps = 0, sweepHits = 0, sweepOff = 0, overlaps = 0, overlapHits = 0, overlapOff = 0;
    for (int i = 0; i < 2000; ++i) {
        SCOPED_TRACE(testing::Message() << "query " << i);
        // Unlike the rays, balls that start inside something are kept, as both sides pass over the
        // parts they start in.
        const Vec3 from(in(-35, 35), in(0.3f, 14), in(-35, 35));
        const float radius = in(0.05f, 1.0f);
        const Vec3 dir = glm::normalize(Vec3(in(-1, 1), in(-1, 0.6f), in(-1, 1)));
        const float length = in(0.2f, 30);

        btSphereShape ball(radius);
        NearestSweep ref;
        mirror_.convexSweepTest(&ball, btTransform(btQuaternion::getIdentity(), Bt(from)),
                                btTransform(btQuaternion::getIdentity(), Bt(from + dir * length)),
                                ref);
        PhysicsHit hit;
        const bool got = world_.CastSphere(from, radius, dir, length, &hit);
        ++sweeps;
        sweepHits += got;
        if (got) {
            // The touch point is one radius from the sphere's centre at the hit, along the normal.
            const Vec3 centre = from + dir * hit.distance;
            EXPECT_NEAR(glm::length(hit.point - centre), radius, 1e-3f);
            EXPECT_LT(glm::length(centre - hit.normal * radius - hit.point), 1e-3f);
        }
        const bool refHit = ref.object != nullptr;
        // Differences are counted here, not failed one by one. Hit against miss is tested first,
        // so by the time IdOf is called both sides have a hit and ref.object is not null.
        if (got != refHit ||
            (got && (std::fabs(hit.distance - ref.m_closestHitFraction * length) > 0.01f ||
                     hit.collider != IdOf(ref.object, ref.child) ||
                     glm::length(hit.point - ref.point) > 0.02f))) {
            ++sweepOff;
        }

        struct Touching : btCollisionWorld::ContactResultCallback {
            explicit Touching(const MirroredTown& t) : town(t) {}
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int,
                                     int ia, const btCollisionObjectWrapper* b, int,
                                     int ib) override {
                if (cp.getDistance() > 0) return 0;
                // Bullet may hand over the pair in either order, so the town's object is whichever
                // side is not the probe, together with that side's child index.
                const bool probeFirst = a->getCollisionObject() == probe;
                found.push_back(probeFirst ? town.IdOf(b->getCollisionObject(), ib)
                                           : town.IdOf(a->getCollisionObject(), ia));
                return 0;
            }
            const MirroredTown& town;
            const btCollisionObject* probe = nullptr;
            std::vector<ColliderId> found;
        } touching(*this);
        btCollisionObject probe;
        probe.setCollisionShape(&ball);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(from)));
        // Has to be set before contactTest; otherwise the callback could look up the probe itself
        // in the town, where IdOf would throw.
        touching.probe = &probe;
        mirror_.contactTest(&probe, touching);
        // One pair can yield several contact points. Sorted and without repeats, the list can be
        // compared directly with the result of OverlapSphere, which must be in ascending order.
        std::sort(touching.found.begin(), touching.found.end());
        touching.found.erase(std::unique(touching.found.begin(), touching.found.end()),
                             touching.found.end());
        const std::vector<ColliderId> ours = world_.OverlapSphere(from, radius);
        ++overlaps;
        overlapHits += !ours.empty();
        EXPECT_TRUE(std::is_sorted(ours.begin(), ours.end()));
        // No differences are tolerated here, since both answers come from the tested world and
        // must agree even for a grazing touch.
        EXPECT_EQ(world_.AnyInSphere(from, radius), !ours.empty());
        if (ours != touching.found) ++overlapOff;
    }
    // Bullet's convex casts stop within millimetres of the touch and see shapes grazed by a
    // hair's breadth either way; only such few may differ.
    EXPECT_GT(sweepHits, 200);
    EXPECT_GT(overlapHits, 50);
    // With 2000 queries this allows fewer than 40 differing sweeps, and the next line fewer than
    // 20 differing overlaps.
    EXPECT_LT(sweepOff, sweeps / 50);
    EXPECT_LT(overlapOff, overlaps / 100);
    std::printf("sweeps: %d, %d hits, %d differ; overlaps: %d, %d touching, %d differ\n", sweeps,
                sweepHits, sweepOff, overlaps, overlapHits, overlapOff);
}

// A ray or sweep never reports the part it starts in; parts beyond it still count.
TEST(ShapeQueryTest, StartInsideSkipsOnlyThatPart) {
    PhysicsWorld world;
    BodyDesc bd = BodyAt({0, 0, 0});
    bd.useGravity = false;
    const BodyId body = world.CreateBody(bd);
    const ColliderId first = world.AddCollider(body, Box({0, 0, 0}, Vec3(2)));
    // On the same body as the box, so a query that starts in the box and still finds the sphere
    // proves that parts are skipped one by one, not the whole body.
    const ColliderId second = world.AddCollider(body, Sphere({5, 0, 0}, 1));
    const ColliderId wall = world.AddCollider(kNoId, Box({12, 0, 0}, {2, 4, 4}));
    struct Case {
        float startX, length;
        bool sweep;
        ColliderId expected;
        float distance;
    };
    // Along x the box spans -1 to 1, the sphere about 4 to 6, and the wall starts at 11. At height
    // 0.2 a ray meets the sphere at 5 - sqrt(1 - 0.04) = 4.02, which is 3.52 from 0.5. The swept
    // ball touches when the centres are 1.2 apart, at 5 - sqrt(1.44 - 0.04) = 3.817, hence 3.317.
    // The lengths 3 and 0.3 end before the sphere, and the far side of the box must not be
    // reported either.
    const Case cases[] = {
        {0.5f, 10, false, second, 3.52f}, {0.5f, 3, false, kNoId, 0},
        {0.5f, 0.3f, false, kNoId, 0},    {5, 10, false, wall, 6},
        {-3, 10, false, first, 2},        {0.5f, 10, true, second, 3.317f},
        {5.2f, 10, true, wall, 5.6f},     {-3, 10, true, first, 1.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from x " << c.startX << " length " << c.length
                                        << (c.sweep ? " sweep" : " ray"));
        PhysicsHit hit;
        const Vec3 from(c.startX, 0.2f, 0);
        const bool got = c.sweep ? world.CastSphere(from, 0.2f, {1, 0, 0}, c.length, &hit)
                                 : world.CastRay(from, {1, 0, 0}, c.length, &hit);
        ASSERT_EQ(got, c.expected != kNoId);
        if (!got) continue;
        EXPECT_EQ(hit.collider, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 0.02f);
    }
}

}  // namespace
}  // namespace hc
