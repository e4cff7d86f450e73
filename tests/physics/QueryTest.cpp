/*
 * Checks what ray, segment, sphere-cast and overlap queries report about a physics world. The
 * fixture tests share a row of three static boxes and look at masks, trigger handling, ordering
 * and distances; the other tests build their own worlds for bodies, refused input, meshes, tiled
 * ground, capsules, bounds and layer collisions. Expected values come from the shapes' geometry,
 * so moving or resizing a shape means working them out again. Most queries run without a step
 * before them, so they also require that edits to colliders are visible at once.
 */
#include <gtest/gtest.h>

#include <random>

#include "tests/physics/PhysicsTestUtil.h"

namespace hc {
namespace {

using namespace hc::test;

// Three static boxes on the +X axis: a solid one on layer 1 at x=5, a trigger on layer 2 at
// x=10 and a solid one on layer 3 at x=15.
class QueryFilterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        near_ = world_.AddCollider(kNoId, Box({5, 0, 0}, Vec3(1), 1));
        trigger_ = world_.AddCollider(kNoId, Box({10, 0, 0}, Vec3(1), 2, true));
        far_ = world_.AddCollider(kNoId, Box({15, 0, 0}, Vec3(1), 3));
    }
    PhysicsWorld world_;
    // Filled by SetUp for each test; the tables refer to them as 1, 2 and 3 because the ids exist
    // only once the world is built.
    ColliderId near_ = 0, trigger_ = 0, far_ = 0;
};

TEST_F(QueryFilterTest, RaycastHonoursMaskAndTriggers) {
    struct Case {
        uint32_t mask;
        QueryTriggers triggers;
        int expected;  // 0 none, 1 near, 2 trigger, 3 far
        float distance;
    };
    // Each box reaches half a unit from its centre, so the faces towards the origin lie at 4.5,
    // 9.5 and 14.5. Clearing bit 1 drops the near box and leaves the trigger at 9.5; ignoring
    // triggers as well leaves the far box at 14.5. A mask with only bit 2 finds nothing under
    // Ignore, since a collider has to pass both filters.
    const Case cases[] = {
        {kAllLayers, QueryTriggers::Collide, 1, 4.5f},
        {kAllLayers & ~(1u << 1), QueryTriggers::Collide, 2, 9.5f},
        {kAllLayers & ~(1u << 1), QueryTriggers::Ignore, 3, 14.5f},
        {1u << 2, QueryTriggers::Ignore, 0, 0},
        {1u << 4, QueryTriggers::Collide, 0, 0},
        {0, QueryTriggers::Collide, 0, 0},
    };
    // Slot 0 holds kNoId so that the numbers in expected index this array directly.
    const ColliderId ids[] = {kNoId, near_, trigger_, far_};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << std::hex << c.mask);
        PhysicsHit hit;
        const bool got = world_.CastRay({0, 0, 0}, {1, 0, 0}, 100, &hit, c.mask, c.triggers);
        ASSERT_EQ(got, c.expected != 0);
        if (!got) continue;
        EXPECT_EQ(hit.collider, ids[c.expected]);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The ray starts at the origin and runs along +X, so the x of the hit point equals the
        // distance.
        EXPECT_NEAR(hit.point.x, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
        // These colliders were added without a body, and the hit has to say so.
        EXPECT_EQ(hit.body, kNoId);
    }
}

TEST_F(QueryFilterTest, RaycastAllSortedAndFiltered) {
    // Cast from the far end, so the order by distance (4.5, 9.5, 14.5) is the reverse of the order
    // in which the boxes were added; results left in insertion order would fail.
    auto all = world_.CastRayAll({20, 0, 0}, {-1, 0, 0}, 100);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider, far_);
    EXPECT_EQ(all[1].collider, trigger_);
    EXPECT_EQ(all[2].collider, near_);
    EXPECT_LT(all[0].distance, all[1].distance);
    auto solid = world_.CastRayAll({20, 0, 0}, {-1, 0, 0}, 100, kAllLayers, QueryTriggers::Ignore);
    ASSERT_EQ(solid.size(), 2u);
    EXPECT_EQ(solid[0].collider, far_);
    EXPECT_EQ(solid[1].collider, near_);
    // Too short to reach anything.
    EXPECT_TRUE(world_.CastRayAll({0, 0, 0}, {1, 0, 0}, 4.0f).empty());
}

TEST_F(QueryFilterTest, LinecastStopsAtItsEnd) {
    // The near face is at x = 4.5, so an end at 4.4 falls just short and one at 4.6 just reaches
    // it. The second argument is an end point, not a direction.
    EXPECT_FALSE(world_.CastSegment({0, 0, 0}, {4.4f, 0, 0}, nullptr));
    PhysicsHit hit;
    ASSERT_TRUE(world_.CastSegment({0, 0, 0}, {4.6f, 0, 0}, &hit));
    EXPECT_EQ(hit.collider, near_);
    // Backwards along the same line finds the far box first.
    ASSERT_TRUE(world_.CastSegment({20, 0, 0}, {0, 0, 0}, &hit));
    EXPECT_EQ(hit.collider, far_);
}

TEST_F(QueryFilterTest, OverlapAndCheckSphere) {
    struct Case {
        Vec3 center;
        float radius;
        uint32_t mask;
        QueryTriggers triggers;
        std::vector<int> expected;
    };
    // On the X axis the boxes cover 4.5 to 5.5, 9.5 to 10.5 and 14.5 to 15.5. A radius of 3 around
    // 7.5 spans 4.5 to 10.5 and meets the first two; the gap leaves 2 units on either side, so 1.9
    // meets neither.
    const Case cases[] = {
        {{7.5f, 0, 0}, 3.0f, kAllLayers, QueryTriggers::Collide, {1, 2}},
        {{7.5f, 0, 0}, 3.0f, kAllLayers, QueryTriggers::Ignore, {1}},
        {{7.5f, 0, 0}, 3.0f, 1u << 2, QueryTriggers::Collide, {2}},
        {{7.5f, 0, 0}, 1.9f, kAllLayers, QueryTriggers::Collide, {}},  // gap between boxes
        {{10, 0, 0}, 20.0f, kAllLayers, QueryTriggers::Collide, {1, 2, 3}},
        {{5, 0, 0}, 0.1f, kAllLayers, QueryTriggers::Collide, {1}},  // fully inside
    };
    const ColliderId ids[] = {kNoId, near_, trigger_, far_};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " at x " << c.center.x);
        std::vector<ColliderId> expected;
        for (int i : c.expected) expected.push_back(ids[i]);
        // Whole vectors are compared, so the ids must also come in the listed order: near,
        // trigger, far.
        EXPECT_EQ(world_.OverlapSphere(c.center, c.radius, c.mask, c.triggers), expected);
        // The yes-or-no query must agree with the list under the same filters.
        EXPECT_EQ(world_.AnyInSphere(c.center, c.radius, c.mask, c.triggers), !expected.empty());
    }
}

TEST_F(QueryFilterTest, SphereCastKeepsRadiusAndFilter) {
    PhysicsHit hit;
    ASSERT_TRUE(world_.CastSphere({0, 0, 0}, 0.5f, {1, 0, 0}, 100, &hit));
    EXPECT_EQ(hit.collider, near_);
    // Distance is how far the sphere's centre travels: the face at 4.5 less the radius 0.5 gives
    // 4.0, while the contact point stays on the face at 4.5.
    EXPECT_NEAR(hit.distance, 4.0f, 0.02f);
    EXPECT_NEAR(hit.point.x, 4.5f, 0.02f);
    // The mask removes the near box and Ignore removes the trigger, so both filters must act
    // during the sweep for the far box to be found.
    ASSERT_TRUE(world_.CastSphere({0, 0, 0}, 0.5f, {1, 0, 0}, 100, &hit, ~(1u << 1),
                                  QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider, far_);
    // Starting inside the near box: it is skipped, the trigger behind it is found.
    ASSERT_TRUE(world_.CastSphere({5, 0, 0}, 0.5f, {1, 0, 0}, 100, &hit));
    EXPECT_EQ(hit.collider, trigger_);
    // Measured from the start at x = 5: the centre stops at 9.5 - 0.5 = 9, having moved 4.
    EXPECT_NEAR(hit.distance, 4.0f, 0.02f);
    // Passing beside the boxes: a thin sphere misses, a fat one touches.
    EXPECT_FALSE(world_.CastSphere({0, 1.2f, 0}, 0.5f, {1, 0, 0}, 100, nullptr));
    // The box tops are at y = 0.5 and the path runs at y = 1.2, a gap of 0.7: a radius of 0.5
    // passes and 0.8 touches.
    EXPECT_TRUE(world_.CastSphere({0, 1.2f, 0}, 0.8f, {1, 0, 0}, 100, nullptr));
}

TEST(QueryTest, BodyCollidersResolveToTheirOwnIds) {
    PhysicsWorld world;
    BodyDesc bd = BodyAt({0, 10, 0});
    bd.useGravity = false;
    bd.user = 77;
    const BodyId body = world.CreateBody(bd);
    ColliderDesc left = Box({-2, 0, 0}, Vec3(1), 4);
    left.user = 1001;
    ColliderDesc right = Sphere({2, 0, 0}, 0.5f, 5);
    right.user = 1002;
    const ColliderId l = world.AddCollider(body, left);
    const ColliderId r = world.AddCollider(body, right);
    // Moving the centre of mass must not move the colliders: the rays below still expect them at x
    // = -2 and x = 2 around the body's position.
    world.SetCenterOfMass(body, {1, 0, 0});

    struct Case {
        float x;
        uint32_t mask;
        ColliderId expected;
        uint64_t user;
    };
    // Layer 4 belongs to the left box and layer 5 to the right sphere, so a ray over one with the
    // other's mask finds nothing, although both sit on the same body. The ray at x = 0 passes
    // between them, since they end at -1.5 and 1.5.
    const Case cases[] = {
        {-2, kAllLayers, l, 1001}, {2, kAllLayers, r, 1002},  {2, 1u << 4, kNoId, 0},
        {-2, 1u << 5, kNoId, 0},   {0, kAllLayers, kNoId, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        PhysicsHit hit;
        const bool got = world.CastRay({c.x, 20, 0}, {0, -1, 0}, 50, &hit, c.mask);
        ASSERT_EQ(got, c.expected != kNoId);
        if (!got) continue;
        EXPECT_EQ(hit.collider, c.expected);
        EXPECT_EQ(hit.colliderUser, c.user);
        EXPECT_EQ(hit.body, body);
        EXPECT_EQ(hit.bodyUser, 77u);
        // Both shapes top out at the same height: body at 10 plus half the box or the sphere's
        // radius, 0.5 either way.
        EXPECT_NEAR(hit.point.y, 10.5f, 1e-3f);
    }
    // Removing one collider rebuilds the compound; the other still resolves correctly.
    world.RemoveCollider(l);
    PhysicsHit hit;
    EXPECT_FALSE(world.CastRay({-2, 20, 0}, {0, -1, 0}, 50, &hit));
    ASSERT_TRUE(world.CastRay({2, 20, 0}, {0, -1, 0}, 50, &hit));
    EXPECT_EQ(hit.collider, r);
    // The removed collider must be gone from overlaps too, and the remaining one listed exactly
    // once.
    EXPECT_EQ(world.OverlapSphere({2, 10, 0}, 1.0f), std::vector<ColliderId>{r});
}

TEST(QueryTest, DisabledColliderIsInvisible) {
    PhysicsWorld world;
    const ColliderId box = world.AddCollider(kNoId, Box({0, 0, 5}, Vec3(1)));
    world.SetColliderEnabled(box, false);
    EXPECT_FALSE(world.CastRay({0, 0, 0}, {0, 0, 1}, 10, nullptr));
    EXPECT_FALSE(world.AnyInSphere({0, 0, 5}, 1.0f));
    // The id stays valid while the collider is disabled, so enabling it again brings the same box
    // back.
    world.SetColliderEnabled(box, true);
    EXPECT_TRUE(world.CastRay({0, 0, 0}, {0, 0, 1}, 10, nullptr));
}

bool IsFiniteVec(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST(QueryTest, BadArgumentsFindNothing) {
    PhysicsWorld world;
    world.AddCollider(kNoId, Box({0, 0, 0}, Vec3(10)));
    // A zero direction, a negative length, a zero radius and a negative radius each count as no
    // hit, even though the big box lies in the way or around the centre.
    EXPECT_FALSE(world.CastRay({0, 20, 0}, {0, 0, 0}, 100, nullptr));
    EXPECT_FALSE(world.CastRay({0, 20, 0}, {0, -1, 0}, -1, nullptr));
    EXPECT_TRUE(world.OverlapSphere({0, 0, 0}, 0.0f).empty());
    EXPECT_FALSE(world.CastSphere({0, 20, 0}, -1.0f, {0, -1, 0}, 100, nullptr));
    // An unbounded ray still works.
    EXPECT_TRUE(world.CastRay({0, 20, 0}, {0, -1, 0}, math::kInfinity, nullptr));
    // Layers are bits of a 32-bit mask, so 31 is the highest and 32 is refused with kNoId.
    EXPECT_EQ(world.AddCollider(kNoId, Box({0, 0, 0}, Vec3(1), 32)), kNoId);
    // An unknown body id is refused; the collider must not quietly become a static one.
    EXPECT_EQ(world.AddCollider(12345, Box({0, 0, 0}, Vec3(1))), kNoId);
    ColliderDesc mesh;
    mesh.shape = ColliderShape::Mesh;
    auto data = std::make_shared<CollisionMesh>();
    data->vertices = {{0, 0, 0}, {1, 0, 0}};
    data->indices = {0, 1, 2};  // index out of range
    mesh.mesh = data;
    EXPECT_EQ(world.AddCollider(kNoId, mesh), kNoId);
    // Non-finite numbers are refused rather than poisoning the broadphase.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(world.AddCollider(kNoId, Box({nan, 0, 0}, Vec3(1))), kNoId);
    EXPECT_EQ(world.AddCollider(kNoId, Box({0, 0, 0}, {1, math::kInfinity, 1})), kNoId);
    // Unlike a bad collider, a body with bad numbers is still created, with the position falling
    // back to zero and the mass to 1.
    BodyDesc bad = BodyAt({nan, 0, 0}, nan);
    const BodyId body = world.CreateBody(bad);
    EXPECT_EQ(world.GetPose(body).position, Vec3(0.0f));
    EXPECT_EQ(world.Mass(body), 1.0f);
    world.AddCollider(body, Sphere({0, 0, 0}, 0.5f));
    // Each call passes a NaN by a different route, pose, force and velocity; the step then carries
    // whatever was accepted into the simulation, where it would show up in the position.
    world.SetPose(body, Pose{{0, nan, 0}, math::kIdentity});
    world.AddForce(body, {nan, 0, 0}, ForceKind::Impulse);
    world.SetVelocity(body, {0, nan, 0});
    world.Step(test::kDt);
    EXPECT_TRUE(IsFiniteVec(world.GetPose(body).position));
    // Ordinary queries must still work after all the bad input above.
    EXPECT_TRUE(world.CastRay({0, 20, 0}, {0, -1, 0}, 100, nullptr));
    EXPECT_FALSE(world.CastRay({nan, 20, 0}, {0, -1, 0}, 100, nullptr));
    EXPECT_FALSE(world.CastRay({0, 20, 0}, {0, nan, 0}, 100, nullptr));
    EXPECT_TRUE(world.OverlapSphere({0, nan, 0}, 1.0f).empty());
}

TEST(QueryTest, MeshColliderIsHitOnItsTriangles) {
    PhysicsWorld world;
    auto data = std::make_shared<CollisionMesh>();
    data->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    // Both triangles are wound so that their cross product points up, towards the rays, and they
    // share the diagonal from vertex 0 to vertex 2.
    data->indices = {0, 2, 1, 0, 3, 2};
    ColliderDesc mesh;
    mesh.shape = ColliderShape::Mesh;
    mesh.mesh = data;
    mesh.center = {0, 1, 0};
    const ColliderId id = world.AddCollider(kNoId, mesh);
    ASSERT_NE(id, kNoId);
    PhysicsHit hit;
    // The point x = z = 2 lies exactly on the shared diagonal, so a crack between the triangles
    // would show here. The hit is at y = 1 because the collider's centre lifts the flat mesh.
    ASSERT_TRUE(world.CastRay({2, 5, 2}, {0, -1, 0}, 10, &hit));
    EXPECT_EQ(hit.collider, id);
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
    // The mesh ends at x = 5, so a ray at 6 passes it.
    EXPECT_FALSE(world.CastRay({6, 5, 0}, {0, -1, 0}, 10, nullptr));
}

// Short ground rays must hit a large ground everywhere: single-precision Bullet misses them on
// one huge box and, now and then, even on 100 m tiles.
TEST(QueryTest, ShortRaysAlwaysHitTiledGround) {
    PhysicsWorld world;
    const auto tiles = world.AddTiledGround({0, 0, 0}, 1000, 1000);
    // 400 tiles over 1000 by 1000 is 20 a side, each 50 wide.
    EXPECT_EQ(tiles.size(), 400u);
    for (float length : {0.1f, 0.2f, 0.6f, 0.9f}) {
        SCOPED_TRACE(length);
        // Seeded anew for each length, so all lengths try the same points and a failure can be
        // repeated.
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> u(-499.0f, 499.0f);
        int misses = 0;
        for (int i = 0; i < 1000; ++i) {
            // The ray starts half its length above the ground and ends as far below: a length of
            // 0.1 runs from 0.05 to -0.05.
            const Vec3 p(u(rng), length * 0.5f, u(rng));
            PhysicsHit hit;
            // Tile edges are rounded by the collision margin, hence the centimetre of slack.
            if (!world.CastRay(p, {0, -1, 0}, length, &hit) || std::fabs(hit.point.y) > 0.02f) {
                ++misses;
            }
        }
        EXPECT_EQ(misses, 0);
    }
}

TEST(QueryTest, CapsuleDirectionChangesWhatRaysHit) {
    PhysicsWorld world;
    ColliderDesc cap;
    cap.shape = ColliderShape::Capsule;
    cap.radius = 0.5f;
    // Height counts the round caps: standing upright, the capsule reaches y = 2, not 2.5.
    cap.height = 4.0f;
    cap.direction = CapsuleDirection::Y;
    const ColliderId id = world.AddCollider(kNoId, cap);
    struct Case {
        CapsuleDirection dir;
        Vec3 origin;
        bool hits;
        float topY;
    };
    // Lying along X, the straight part ends at x = 1.5 (half height 2 less radius 0.5), so a ray
    // there still meets the full radius and hits at y = 0.5. The same ray misses the upright
    // capsule, which is only 0.5 wide to each side.
    const Case cases[] = {
        {CapsuleDirection::Y, {0, 5, 0}, true, 2.0f},
        {CapsuleDirection::Y, {1.5f, 5, 0}, false, 0},
        {CapsuleDirection::X, {0, 5, 0}, true, 0.5f},
        {CapsuleDirection::X, {1.5f, 5, 0}, true, 0.5f},
        {CapsuleDirection::X, {0, 5, 1.5f}, false, 0},
        {CapsuleDirection::Z, {0, 5, 1.5f}, true, 0.5f},
        {CapsuleDirection::Y, {0, 5, 1.5f}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.dir) << " x " << c.origin.x << " z " << c.origin.z);
        // One collider is turned in place from case to case with no step between, so the ray must
        // see the new shape immediately and under the same id.
        world.SetCapsuleDirection(id, c.dir);
        PhysicsHit hit;
        ASSERT_EQ(world.CastRay(c.origin, {0, -1, 0}, 10, &hit), c.hits);
        if (c.hits) {
            EXPECT_NEAR(hit.point.y, c.topY, 1e-3f);
        }
    }
}

TEST(QueryTest, BoundsFollowRotationAndBody) {
    PhysicsWorld world;
    ColliderDesc box = Box({1, 2, 3}, {2, 2, 2});
    box.rotation = math::Euler(0, 45, 0);
    const ColliderId s = world.AddCollider(kNoId, box);
    Bounds b = world.ColliderBounds(s);
    // A square of side 2 turned by 45 degrees about Y spans its diagonal, 2 * sqrt(2), about 2.83,
    // in x. The height stays 2, and the centre stays put because the box turns about its own
    // centre.
    const float h = std::sqrt(2.0f);
    EXPECT_NEAR(b.Center().x, 1, 1e-3f);
    EXPECT_NEAR(b.Size().x, 2 * h, 0.1f);
    EXPECT_NEAR(b.Size().y, 2, 0.1f);

    BodyDesc bd = BodyAt({10, 0, 0});
    bd.useGravity = false;
    const BodyId body = world.CreateBody(bd);
    const ColliderId c = world.AddCollider(body, Box({0, 1, 0}, Vec3(1)));
    // The body moves after the collider is attached and no step follows, so the bounds must take
    // the new pose directly: x = 20 from the body, y = 1 from the collider's offset.
    world.SetPose(body, Pose{{20, 0, 0}, math::kIdentity});
    b = world.ColliderBounds(c);
    EXPECT_NEAR(b.Center().x, 20, 1e-3f);
    EXPECT_NEAR(b.Center().y, 1, 1e-3f);
}

TEST(QueryTest, LayerMatrixLetsBodiesFallThrough) {
    struct Case {
        bool collide;
        int settleFirst;  // steps before the matrix changes: existing pairs must be re-filtered
    };
    // Each setting is tried before the first step and after 50 steps, one simulated second, when
    // the ball and the ground may already be a pair.
    for (const Case c : {Case{true, 0}, Case{false, 0}, Case{false, 50}, Case{true, 50}}) {
        SCOPED_TRACE(testing::Message() << c.collide << " after " << c.settleFirst);
        PhysicsWorld world;
        world.AddCollider(kNoId, Box({0, -0.5f, 0}, {20, 1, 20}, 2));
        const BodyId ball = world.CreateBody(BodyAt({0, 1, 0}));
        world.AddCollider(ball, Sphere({0, 0, 0}, 0.5f, 1));
        StepN(world, c.settleFirst);
        world.SetLayerCollision(1, 2, c.collide);
        // Set as (1, 2) and read as (2, 1): the matrix is symmetric, and layer 1 against itself
        // stays as it was.
        EXPECT_EQ(world.LayersCollide(2, 1), c.collide);
        EXPECT_TRUE(world.LayersCollide(1, 1));
        StepN(world, 100);
        if (c.collide) {
            // The ground's top is at y = 0, so the resting ball's centre sits one radius above it.
            EXPECT_NEAR(world.GetPose(ball).position.y, 0.5f, 0.05f);
        } else {
            // Well below the ground's underside at y = -1, so the ball has really fallen through
            // and not just sunk in.
            EXPECT_LT(world.GetPose(ball).position.y, -5.0f);
        }
        // Queries ignore the matrix.
        EXPECT_TRUE(world.CastRay({0, 5, 0}, {0, -1, 0}, 10, nullptr, 1u << 2));
    }
}

}  // namespace
}  // namespace hc

namespace hc {
namespace {
// Tiled ground: short rays exactly on the seams and corners where tiles meet still hit.
TEST(TiledGround, ShortRaysOnSeamsAndCornersHit) {
    PhysicsWorld w;
    w.AddTiledGround({0, 0, 0}, 200, 200, 50);
    int misses = 0;
    // With 50-wide tiles the seams lie at multiples of 50. The 25 rays therefore hit 9 corners, 12
    // points on a single seam and 4 tile centres, and steps of 25 are exact in float, so none
    // drifts off its seam.
    for (float x = -50; x <= 50; x += 25)
        for (float z = -50; z <= 50; z += 25)
            if (!w.CastRay({x, 0.05f, z}, {0, -1, 0}, 0.1f, nullptr)) ++misses;
    EXPECT_EQ(misses, 0);
}
}  // namespace
}  // namespace hc
