/*
 * Puts single bodies in a PhysicsWorld through pushes, explosions, kinematic moves, frozen axes,
 * property changes, sleeping and destruction, and compares the result with numbers worked out by
 * hand. Each test builds its own world, so nothing carries over from one test to the next. Where a
 * velocity is read straight after a call, the change must be immediate; where StepN or Step comes
 * first, the effect is one that the simulation has to produce over time. Expected heights and
 * distances follow from the collider sizes given in the test, such as a unit cube whose centre
 * rests 0.5 above the ground.
 */
#include <gtest/gtest.h>

#include "tests/physics/PhysicsTestUtil.h"

namespace hc {
namespace {

using namespace hc::test;

// A unit cube with gravity off, so that any velocity it shows comes from the test's own calls. Its
// faces lie 0.5 from the position passed in, which the explosion tests count on when they give
// surface distances.
BodyId FloatingBody(PhysicsWorld& w, const Vec3& p, float mass) {
    BodyDesc d = BodyAt(p, mass);
    d.useGravity = false;
    const BodyId b = w.CreateBody(d);
    w.AddCollider(b, Box({0, 0, 0}, Vec3(1)));
    return b;
}

TEST(ForceModeTest, EachModeGivesItsVelocityChange) {
    struct Case {
        ForceKind mode;
        float mass;
        float expectedDv;  // for a push of 8 along X over one 0.02 s step
    };
    // Force and Impulse are divided by the mass, Acceleration and VelocityChange are not; Force
    // and Acceleration are also multiplied by the step time. For mass 4 the same push of 8 gives
    // 0.04, 0.16, 2 and 8 in the order listed.
    const Case cases[] = {
        {ForceKind::Force, 4, 8.0f / 4 * kDt}, {ForceKind::Force, 1, 8.0f * kDt},
        {ForceKind::Acceleration, 4, 8 * kDt}, {ForceKind::Acceleration, 1, 8 * kDt},
        {ForceKind::Impulse, 4, 2.0f},         {ForceKind::Impulse, 1, 8.0f},
        {ForceKind::VelocityChange, 4, 8.0f},  {ForceKind::VelocityChange, 1, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " mass " << c.mass);
        PhysicsWorld world;
        const BodyId b = FloatingBody(world, {0, 0, 0}, c.mass);
        world.AddForce(b, {8, 0, 0}, c.mode);
        world.Step(kDt);
        EXPECT_NEAR(world.Velocity(b).x, c.expectedDv, 1e-4f);
        EXPECT_NEAR(world.Velocity(b).y, 0.0f, 1e-6f);
        // A force lasts one step only.
        world.Step(kDt);
        EXPECT_NEAR(world.Velocity(b).x, c.expectedDv, 1e-4f);
    }
}

// Pushes two equal cubes at the same offset from their own centres. The impulse dv * 7.5 divided
// by the mass 7.5 gives dv again, so both the velocity and the spin must match the body that was
// given dv directly.
TEST(ForceModeTest, ImpulseOfMassTimesDvEqualsVelocityChange) {
    PhysicsWorld world;
    const BodyId a = FloatingBody(world, {0, 0, 0}, 7.5f);
    const BodyId b = FloatingBody(world, {10, 0, 0}, 7.5f);
    const Vec3 dv(1.5f, -2.0f, 0.5f);
    const Vec3 at(0.3f, 0.4f, 0.1f);
    world.AddForceAtPosition(a, dv * 7.5f, at, ForceKind::Impulse);
    world.AddForceAtPosition(b, dv, at + Vec3(10, 0, 0), ForceKind::VelocityChange);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(world.Velocity(a)[i], world.Velocity(b)[i], 1e-5f);
        EXPECT_NEAR(world.AngularVelocity(a)[i], world.AngularVelocity(b)[i], 1e-5f);
    }
    EXPECT_GT(glm::length(world.AngularVelocity(a)), 0.1f);  // off-centre push spins it
}

TEST(ForceModeTest, PushAtCentreOfMassDoesNotSpin) {
    PhysicsWorld world;
    const BodyId b = FloatingBody(world, {0, 0, 0}, 2.0f);
    // Shifts the centre 0.4 up from the body's origin, so the two pushes below can tell whether
    // the lever arm is measured from the centre of mass or from the origin.
    world.SetCenterOfMass(b, {0, 0.4f, 0});
    EXPECT_NEAR(world.GetPose(b).position.y, 0.0f, 1e-6f);  // the origin does not move
    world.AddForceAtPosition(b, {0, 0, 5}, {0, 0.4f, 0}, ForceKind::Impulse);
    EXPECT_NEAR(glm::length(world.AngularVelocity(b)), 0.0f, 1e-5f);
    // Passes 0.4 from the centre of mass, so it has a lever arm, although it goes right through
    // the body's origin.
    world.AddForceAtPosition(b, {0, 0, 5}, {0, 0, 0}, ForceKind::Impulse);  // below the centre
    EXPECT_GT(glm::length(world.AngularVelocity(b)), 0.1f);
}

// The push fades linearly with the distance to the nearest surface, not to the body's centre. The
// close box at x = 2 has its face at 1.5 and gets 10 * 0.85 = 8.5; the middle one gets 10 * 0.55 =
// 5.5.
TEST(ExplosionTest, FallsOffWithDistanceAndStopsAtRadius) {
    PhysicsWorld world;
    // Box surfaces at 1.5, 4.5 and 11.5 m from the explosion at the origin.
    const BodyId close = FloatingBody(world, {2, 0, 0}, 1);
    const BodyId mid = FloatingBody(world, {0, 0, -5}, 1);
    const BodyId outside = FloatingBody(world, {12, 0, 0}, 1);
    for (BodyId b : {close, mid, outside})
        world.ApplyExplosion(b, 10, {0, 0, 0}, 10, 0, ForceKind::VelocityChange);
    EXPECT_NEAR(glm::length(world.Velocity(close)), 10 * (1 - 1.5f / 10), 0.01f);
    EXPECT_NEAR(glm::length(world.Velocity(mid)), 10 * (1 - 4.5f / 10), 0.01f);
    // Compared exactly, since a body beyond the radius must get no push at all rather than a tiny
    // one.
    EXPECT_EQ(world.Velocity(outside), Vec3(0.0f));
    EXPECT_GT(world.Velocity(close).x, 0.0f);  // away from the centre
    EXPECT_LT(world.Velocity(mid).z, 0.0f);
    EXPECT_NEAR(world.Velocity(mid).y, 0.0f, 1e-4f);
}

TEST(ExplosionTest, UpwardsModifierLiftsAndMassMatters) {
    PhysicsWorld world;
    const BodyId flat = FloatingBody(world, {3, 0, 0}, 10);
    const BodyId lifted = FloatingBody(world, {0, 0, 3}, 10);
    world.ApplyExplosion(flat, 100, {0, 0, 0}, 10, 0, ForceKind::Impulse);
    // The modifier of 3 changes the direction only: it is taken from 3 m below the explosion,
    // while the strength still uses the 2.5 m from the real centre to the surface. That gives 100
    // * 0.75 / 10 = 7.5 in speed, about 5.3 of it upward and 5.3 along z.
    world.ApplyExplosion(lifted, 100, {0, 0, 0}, 10, 3, ForceKind::Impulse);
    EXPECT_NEAR(world.Velocity(flat).y, 0.0f, 1e-4f);
    // Direction from 3 m below: 45 degrees up.
    EXPECT_NEAR(world.Velocity(lifted).y, world.Velocity(lifted).z, 1e-3f);
    EXPECT_NEAR(glm::length(world.Velocity(lifted)), 100 * (1 - 2.5f / 10) / 10, 0.01f);
    // Inside the body: full strength.
    const BodyId inside = FloatingBody(world, {20, 0, 0}, 1);
    // The box spans x from 19.5 to 20.5, so the explosion at 20.2 has a surface distance of zero
    // and nothing is taken off the 4.
    world.ApplyExplosion(inside, 4, {20.2f, 0, 0}, 1, 0, ForceKind::VelocityChange);
    EXPECT_NEAR(glm::length(world.Velocity(inside)), 4.0f, 1e-3f);
}

// Moves a kinematic body by target poses into a resting crate. The pusher's front starts 2 m from
// the crate and advances 0.04 m a step, so they meet after about 50 steps and the remaining 50
// shove the crate along.
TEST(KinematicTest, FollowsItsPoseAndPushesDynamicBodies) {
    PhysicsWorld world;
    world.AddCollider(kNoId, Box({0, -0.5f, 0}, {40, 1, 40}));
    const BodyId pusher = world.CreateBody(BodyAt({-3, 0.5f, 0}, 1, true));
    world.AddCollider(pusher, Box({0, 0, 0}, Vec3(1)));
    const BodyId crate = world.CreateBody(BodyAt({0, 0.5f, 0}, 5));
    world.AddCollider(crate, Box({0, 0, 0}, Vec3(1)));
    StepN(world, 10);  // settle

    const float speed = 2.0f;
    for (int i = 1; i <= 100; ++i) {
        const Pose target{{-3 + speed * kDt * i, 0.5f, 0}, math::Euler(0, 0.1f * i, 0)};
        world.MovePose(pusher, target);
        world.Step(kDt);
        const Pose p = world.GetPose(pusher);
        // Each pose must be reached in the very step that follows MovePose. Lagging one step
        // behind would show as an error of 0.04, far above this tolerance.
        ASSERT_NEAR(p.position.x, target.position.x, 1e-4f) << i;
        ASSERT_NEAR(p.position.y, 0.5f, 1e-4f);
        ASSERT_NEAR(math::Angle(p.rotation, target.rotation), 0.0f, 0.05f);
    }
    // Nobody set this velocity: it comes from the pose change, 0.04 m in 0.02 s. The crate needs
    // it to be pushed along instead of merely being overlapped.
    EXPECT_NEAR(world.Velocity(pusher).x, speed, 1e-3f);
    // The pusher ends at x = 1 with its front at 1.5: the crate (half 0.5) was shoved ahead.
    EXPECT_GT(world.GetPose(crate).position.x, 1.9f);
    EXPECT_GT(world.Velocity(crate).x, 1.0f);
    // Forces do nothing to a kinematic body.
    world.AddForce(pusher, {0, 1000, 0}, ForceKind::VelocityChange);
    world.Step(kDt);
    EXPECT_NEAR(world.GetPose(pusher).position.y, 0.5f, 1e-4f);
}

TEST(KinematicTest, SetPoseTeleportsWithoutVelocity) {
    PhysicsWorld world;
    const BodyId k = world.CreateBody(BodyAt({0, 0, 0}, 1, true));
    world.AddCollider(k, Box({0, 0, 0}, Vec3(1)));
    // Had this jump been treated as a move like MovePose, 100 m in one step would read as 5000 m/s
    // and fling away whatever stood in the path.
    world.SetPose(k, Pose{{100, 0, 0}, math::kIdentity});
    world.Step(kDt);
    EXPECT_NEAR(world.GetPose(k).position.x, 100, 1e-4f);
    EXPECT_NEAR(glm::length(world.Velocity(k)), 0.0f, 1e-3f);
}

TEST(KinematicTest, MeshOnKinematicBodyCarriesWhatRestsOnIt) {
    // A lift: a kinematic body with a triangle-mesh floor rising at 1 m/s with a crate on it.
    PhysicsWorld world;
    const BodyId lift = world.CreateBody(BodyAt({0, 0, 0}, 1, true));
    auto quad = std::make_shared<CollisionMesh>();
    quad->vertices = {{-3, 0, -3}, {3, 0, -3}, {3, 0, 3}, {-3, 0, 3}};
    // Both triangles are wound so that the cross product of their edges points up, toward the side
    // the crate lands on.
    quad->indices = {0, 2, 1, 0, 3, 2};
    ColliderDesc floor;
    floor.shape = ColliderShape::Mesh;
    floor.mesh = quad;
    const ColliderId mesh = world.AddCollider(lift, floor);
    ASSERT_NE(mesh, kNoId);
    const BodyId crate = world.CreateBody(BodyAt({0, 0.6f, 0}, 10));
    world.AddCollider(crate, Box({0, 0, 0}, Vec3(1)));
    StepN(world, 50);
    EXPECT_NEAR(world.GetPose(crate).position.y, 0.5f, 0.05f);
    // Rises 0.02 a step to y = 2, so the crate, whose half height is 0.5, should end at 2.5. A
    // crate that was not carried would be left below the floor.
    for (int i = 1; i <= 100; ++i) {
        world.MoveKinematic(lift, {0, kDt * i, 0});
        world.Step(kDt);
    }
    EXPECT_NEAR(world.GetPose(crate).position.y, 2.5f, 0.1f);
    PhysicsHit hit;
    // Cast at x = z = 1, beside the crate that reaches only to 0.5, so the ray meets the mesh
    // itself. The hit at y = 2 shows that queries see the mesh where its body has taken it.
    ASSERT_TRUE(world.CastRay({1, 2.9f, 1}, {0, -1, 0}, 2, &hit));
    EXPECT_EQ(hit.collider, mesh);
    EXPECT_EQ(hit.body, lift);
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
}

TEST(ConstraintTest, FrozenAxesDoNotMove) {
    struct Case {
        uint32_t flags;
        Vec3 expectedVelocity;  // after a (1, 2, 3) velocity change at an off-centre point
        bool spins;
    };
    const Case cases[] = {
        {kFreezeNone, {1, 2, 3}, true},
        {kFreezePositionX, {0, 2, 3}, true},
        {kFreezePositionY | kFreezePositionZ, {1, 0, 0}, true},
        {kFreezeRotation, {1, 2, 3}, false},
        {kFreezeAll, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        PhysicsWorld world;
        const BodyId b = FloatingBody(world, {0, 0, 0}, 2);
        world.SetConstraints(b, c.flags);
        // The torque is (0.5, 0.5, 0.5) x (1, 2, 3) = (0.5, -1, 0.5), so an unfrozen body must
        // spin. A push along the diagonal itself would pass through the centre and prove nothing
        // about rotation.
        world.AddForceAtPosition(b, {1, 2, 3}, {0.5f, 0.5f, 0.5f}, ForceKind::VelocityChange);
        StepN(world, 10);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(world.Velocity(b)[i], c.expectedVelocity[i], 1e-4f);
        EXPECT_EQ(glm::length(world.AngularVelocity(b)) > 0.01f, c.spins);
        if (c.flags & kFreezePositionX) {
            EXPECT_NEAR(world.GetPose(b).position.x, 0.0f, 1e-5f);
        }
    }
    // Frozen Y holds a body against gravity.
    PhysicsWorld world;
    const BodyId b = world.CreateBody(BodyAt({0, 5, 0}));
    world.AddCollider(b, Sphere({0, 0, 0}, 0.5f));
    world.SetConstraints(b, kFreezePositionY);
    // One second of free fall would take the ball about 5 m down, so the small tolerance leaves no
    // doubt that the axis holds.
    StepN(world, 50);
    EXPECT_NEAR(world.GetPose(b).position.y, 5.0f, 1e-4f);
}

TEST(BodyPropertyTest, DragGravityAndMass) {
    PhysicsWorld world;
    const BodyId b = FloatingBody(world, {0, 0, 0}, 1);
    world.SetDrag(b, 1.0f);
    world.SetVelocity(b, {10, 0, 0});
    StepN(world, 50);
    // Drag multiplies the velocity by 1 - drag * kDt in each step: 0.98 to the power 50 leaves
    // about 3.642 of the 10. The continuous formula, 10 / e = 3.679, would miss this tolerance.
    EXPECT_NEAR(world.Velocity(b).x, 10 * std::pow(1 - 1.0f * kDt, 50.0f), 1e-3f);
    EXPECT_NEAR(world.Velocity(b).y, 0.0f, 1e-6f);  // gravity off

    // The same body is used again, so its drag must go first; otherwise the fall would end slower
    // than the plain 9.81 * 50 * 0.02 s = 9.81 expected below.
    world.SetDrag(b, 0);
    world.SetUseGravity(b, true);
    world.SetVelocity(b, {0, 0, 0});
    StepN(world, 50);
    EXPECT_NEAR(world.Velocity(b).y, -9.81f, 0.01f);

    world.SetMass(b, 3);
    world.SetVelocity(b, {0, 0, 0});
    world.AddForce(b, {3, 0, 0}, ForceKind::Impulse);
    EXPECT_NEAR(world.Velocity(b).x, 1.0f, 1e-4f);
    EXPECT_EQ(world.Mass(b), 3.0f);
    world.SetMass(b, -1);  // ignored
    EXPECT_EQ(world.Mass(b), 3.0f);
}

TEST(BodyPropertyTest, DynamicColliderJoinsCompoundAndRests) {
    // Two boxes side by side on one body rest flat on the ground.
    PhysicsWorld world;
    world.AddTiledGround({0, 0, 0}, 50, 50, 10);
    const BodyId b = world.CreateBody(BodyAt({0, 2, 0}, 10));
    world.AddCollider(b, Box({-1, 0, 0}, Vec3(1)));
    world.AddCollider(b, Box({1, 0, 0}, Vec3(1)));
    // The boxes leave a gap of 1 m around the body's origin. If only one of them collided, the
    // body would tip over toward the other side, which the angle check below would catch.
    StepN(world, 150);
    const Pose p = world.GetPose(b);
    EXPECT_NEAR(p.position.y, 0.5f, 0.05f);
    EXPECT_NEAR(math::Angle(p.rotation, math::kIdentity), 0.0f, 2.0f);
}

TEST(BodyPropertyTest, ABodyAtRestSleepsUntilSomethingChangesForIt) {
    // A box on the ground falls asleep; setting what it already has (as a car controller does
    // every step) leaves it asleep, a real change or a box dropped on it wakes it.
    PhysicsWorld world;
    world.AddTiledGround({0, 0, 0}, 50, 50, 10);
    const BodyId b = world.CreateBody(BodyAt({0, 0.6f, 0}, 10));
    world.AddCollider(b, Box({0, 0, 0}, Vec3(1)));
    world.SetCenterOfMass(b, {0, -0.2f, 0});
    StepN(world, 200);
    ASSERT_TRUE(world.IsSleeping(b));
    // Repeats the value set before the box fell asleep. The step that follows makes sure that no
    // wake-up is merely delayed until the simulation runs.
    world.SetCenterOfMass(b, {0, -0.2f, 0});
    world.Step(kDt);
    EXPECT_TRUE(world.IsSleeping(b));
    world.SetCenterOfMass(b, {0, -0.1f, 0});
    EXPECT_FALSE(world.IsSleeping(b));
    StepN(world, 200);
    ASSERT_TRUE(world.IsSleeping(b));
    const BodyId dropped = world.CreateBody(BodyAt({0, 2.0f, 0}, 10));
    world.AddCollider(dropped, Box({0, 0, 0}, Vec3(0.5f)));
    bool woke = false;
    // The small box has its underside at 1.75 and falls 0.75 m to the top of the sleeping one,
    // which takes about 20 steps; 50 leave ample room.
    for (int i = 0; i < 50 && !woke; ++i) {
        world.Step(kDt);
        woke = !world.IsSleeping(b);
    }
    EXPECT_TRUE(woke);
    StepN(world, 50);
    EXPECT_NEAR(world.GetPose(dropped).position.y, 1.25f, 0.05f);  // resting on it
}

TEST(BodyPropertyTest, ANewCentreOfMassMovesItAndKeepsTheBodyWhereItIs) {
    PhysicsWorld world;
    world.AddTiledGround({0, 0, 0}, 50, 50, 10);
    const BodyId b = world.CreateBody(BodyAt({0, 1, 0}, 10));
    world.AddCollider(b, Box({0, 0, 0}, Vec3(2, 1, 4)));
    world.SetCenterOfMass(b, {0, -0.3f, 0});
    StepN(world, 300);
    EXPECT_TRUE(world.IsSleeping(b));
    EXPECT_NEAR(world.GetPose(b).position.y, 0.5f, 0.05f);
    const Vec3 before = world.WorldCenterOfMass(b);
    // Moves the centre 1 m along z, still well inside the box's half length of 2. The world
    // position of the centre must follow at once, without a step, while the pose stays put.
    world.SetCenterOfMass(b, {0, -0.3f, 1});
    EXPECT_NEAR(world.WorldCenterOfMass(b).z - before.z, 1.0f, 1e-3f);
    EXPECT_NEAR(world.GetPose(b).position.y, 0.5f, 0.05f);
}

TEST(StaticBoundsTest, StaticColliderIsFoundWhereItWasLastPut) {
    // Static bounds are refreshed when the engine moves a static collider, not by every step:
    // after many steps at rest, a move must still show in queries and in what lands on it.
    PhysicsWorld world;
    const ColliderId box = world.AddCollider(kNoId, Box({0, 0, 0}, Vec3(2, 1, 2)));
    StepN(world, 50);
    world.SetStaticPose(box, {{10, 0, 0}, math::kIdentity});
    StepN(world, 5);
    PhysicsHit hit;
    // There is no ground in this world, so a hit here could only come from bounds left behind at
    // the old place.
    EXPECT_FALSE(world.CastRay({0, 5, 0}, {0, -1, 0}, 10, &hit));
    ASSERT_TRUE(world.CastRay({10, 5, 0}, {0, -1, 0}, 10, &hit));
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    const BodyId ball = world.CreateBody(BodyAt({10, 3, 0}, 1));
    world.AddCollider(ball, Sphere({0, 0, 0}, 0.5f));
    // The box top is at 0.5 and the ball's radius is 0.5, hence a resting height of 1. If contacts
    // still used the old bounds, the ball would fall past and keep falling.
    StepN(world, 150);
    EXPECT_NEAR(world.GetPose(ball).position.y, 1.0f, 0.05f);
}

TEST(BodyPropertyTest, DestroyedIdsStayDead) {
    PhysicsWorld world;
    const BodyId a = FloatingBody(world, {0, 0, 0}, 1);
    world.DestroyBody(a);
    const BodyId b = FloatingBody(world, {0, 0, 0}, 1);
    // Ids are not handed out again after a body is destroyed. A stale id therefore cannot reach a
    // newer body, and the calls below must leave b as the only one in the list.
    EXPECT_NE(a, b);
    EXPECT_FALSE(world.HasBody(a));
    world.AddForce(a, {1, 0, 0});  // harmless
    world.DestroyBody(a);
    EXPECT_EQ(world.Bodies(), std::vector<BodyId>{b});
}

}  // namespace
}  // namespace hc
