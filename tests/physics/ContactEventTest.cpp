/*
 * Drives a bare physics world step by step and checks the touch events it lists: when trigger and
 * collision pairs begin, go on and end, and when they stay quiet. The tests work with collider and
 * body ids, without components. They set up a world, change something between steps, call Step and
 * read Events() before the next step, because the list describes one step only. TypesFor picks out
 * the events of one pair, and Runs shortens a record of many steps to its phases, so that results
 * do not hang on exact step counts.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/physics/PhysicsTestUtil.h"

namespace hc {
namespace {

using namespace hc::test;
using T = ContactEventType;

// Matches the pair whichever way round the event names it, so callers need not know which collider
// becomes a and which b. The order of the list is kept, and an id that no event carries gives an
// empty result.
std::vector<T> TypesFor(const PhysicsWorld& w, ColliderId a, ColliderId b) {
    std::vector<T> out;
    for (const ContactEvent& e : w.Events())
        if ((e.a == a && e.b == b) || (e.a == b && e.b == a)) out.push_back(e.type);
    return out;
}

// Collapses a per-step record into runs: Enter, Stay (any count), Exit.
std::vector<T> Runs(const std::vector<T>& steps) {
    std::vector<T> out;
    // Only neighbours are merged: Enter, Stay, Stay, Exit becomes Enter, Stay, Exit, while a
    // second Enter after an Exit is kept. Steps without events are not in the input, so a silent
    // gap between two Stays does not show.
    for (T t : steps)
        if (out.empty() || out.back() != t) out.push_back(t);
    return out;
}

TEST(TriggerEventTest, KinematicBodyPassingThroughGivesEnterStayExit) {
    PhysicsWorld world;
    ColliderDesc zone = Box({0, 0, 0}, Vec3(2), 0, true);
    zone.user = 5;
    const ColliderId trigger = world.AddCollider(kNoId, zone);
    const BodyId body = world.CreateBody(BodyAt({-3, 0, 0}, 1, true));
    ColliderDesc ball = Sphere({0, 0, 0}, 0.5f);
    ball.user = 6;
    const ColliderId sphere = world.AddCollider(body, ball);

    std::vector<T> seen;
    int enterStep = -1, exitStep = -1;
    for (int i = 0; i < 60; ++i) {
        // The target is set before the step that carries it out, so step i ends at -3 + 0.1 * (i +
        // 1), the same formula that the checks at the end use.
        world.MoveKinematic(body, {-3.0f + 0.1f * (i + 1), 0, 0});
        world.Step(kDt);
        const auto types = TypesFor(world, trigger, sphere);
        ASSERT_LE(types.size(), 1u) << "step " << i;
        if (types.empty()) continue;
        seen.push_back(types[0]);
        if (types[0] == T::TriggerEnter) enterStep = i;
        if (types[0] == T::TriggerExit) exitStep = i;
        for (const ContactEvent& e : world.Events()) {
            EXPECT_TRUE(e.contacts.empty());
            EXPECT_EQ(e.a == trigger ? e.userA : e.userB, 5u);
            EXPECT_EQ(e.a == sphere ? e.bodyA : e.bodyB, body);
        }
    }
    EXPECT_EQ(Runs(seen), (std::vector<T>{T::TriggerEnter, T::TriggerStay, T::TriggerExit}));
    // Sphere (r 0.5) meets the box (half 1) at x = -1.5 and leaves at x = 1.5.
    EXPECT_NEAR(-3.0f + 0.1f * (enterStep + 1), -1.5f, 0.15f);
    // At x = 1.5 the sphere still just touches, so the first step clear of the box ends at 1.6 and
    // brings the exit. The margin of 0.15 allows one step of 0.1 either way, which covers rounding
    // at the exact touch.
    EXPECT_NEAR(-3.0f + 0.1f * (exitStep + 1), 1.6f, 0.15f);
}

TEST(TriggerEventTest, ExitReportedWhenOneSideGoesAway) {
    struct Case {
        const char* name;
        std::function<void(PhysicsWorld&, BodyId, ColliderId, ColliderId)> act;
        // Rows that give only a name and an action take these defaults: one exit on the next step,
        // then silence.
        std::vector<T> next = {T::TriggerExit};  // events of the step after the action
        std::vector<T> later = {};               // and of the step after that
    };
    const Case cases[] = {
        {"disable sphere",
         [](PhysicsWorld& w, BodyId, ColliderId, ColliderId s) { w.SetColliderEnabled(s, false); }},
        {"disable trigger",
         [](PhysicsWorld& w, BodyId, ColliderId t, ColliderId) { w.SetColliderEnabled(t, false); }},
        {"remove sphere",
         [](PhysicsWorld& w, BodyId, ColliderId, ColliderId s) { w.RemoveCollider(s); }},
        {"destroy body",
         [](PhysicsWorld& w, BodyId b, ColliderId, ColliderId) { w.DestroyBody(b); }},
        // Off and on again between steps still counts as leaving and coming back.
        {"disable and enable",
         [](PhysicsWorld& w, BodyId, ColliderId, ColliderId s) {
             w.SetColliderEnabled(s, false);
             w.SetColliderEnabled(s, true);
         },
         {T::TriggerExit, T::TriggerEnter},
         {T::TriggerStay}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        const ColliderId trigger = world.AddCollider(kNoId, Box({0, 0, 0}, Vec3(4), 0, true));
        BodyDesc bd = BodyAt({0, 0, 0});
        bd.useGravity = false;
        const BodyId body = world.CreateBody(bd);
        ColliderDesc ball = Sphere({0, 0, 0}, 0.5f);
        // The user value must still come with the exit after the collider or its body has been
        // destroyed. By then it can no longer be looked up through the id, so the event has to
        // bring it along.
        ball.user = 99;
        const ColliderId sphere = world.AddCollider(body, ball);
        world.Step(kDt);
        ASSERT_EQ(TypesFor(world, trigger, sphere), std::vector<T>{T::TriggerEnter});
        world.Step(kDt);
        ASSERT_EQ(TypesFor(world, trigger, sphere), std::vector<T>{T::TriggerStay});

        c.act(world, body, trigger, sphere);
        world.Step(kDt);
        ASSERT_EQ(TypesFor(world, trigger, sphere), c.next);
        for (const ContactEvent& e : world.Events())
            EXPECT_EQ(e.a == sphere ? e.userA : e.userB, 99u);  // still mappable
        world.Step(kDt);
        EXPECT_EQ(TypesFor(world, trigger, sphere), c.later);
        // Counts the events of the whole world, so an exit that is repeated, or one listed under
        // another pair, fails here too.
        EXPECT_EQ(world.Events().size(), c.later.size());
    }
}

TEST(TriggerEventTest, TriggerOnBodyAgainstStaticSolid) {
    // A trigger carried by a dynamic body reports the ground it touches and never rests on it.
    PhysicsWorld world;
    const ColliderId ground = world.AddCollider(kNoId, Box({0, -0.5f, 0}, {20, 1, 20}));
    const BodyId body = world.CreateBody(BodyAt({0, 3, 0}));
    const ColliderId solid = world.AddCollider(body, Sphere({0, 0, 0}, 0.5f));
    // Shares its centre with the solid sphere but is twice as large, so it reaches the ground
    // first, when the body is at y = 1. If it carried weight, the body would come to rest there
    // and not at 0.5, the height checked at the end.
    const ColliderId sensor = world.AddCollider(body, Sphere({0, 0, 0}, 1.0f, 0, true));
    std::vector<T> sensorSeen, solidSeen;
    for (int i = 0; i < 100; ++i) {
        world.Step(kDt);
        for (T t : TypesFor(world, ground, sensor)) sensorSeen.push_back(t);
        for (T t : TypesFor(world, ground, solid)) solidSeen.push_back(t);
        EXPECT_TRUE(TypesFor(world, solid, sensor).empty());  // same body never pairs
    }
    EXPECT_EQ(Runs(sensorSeen), (std::vector<T>{T::TriggerEnter, T::TriggerStay}));
    EXPECT_EQ(Runs(solidSeen), (std::vector<T>{T::CollisionEnter, T::CollisionStay}));
    EXPECT_NEAR(world.GetPose(body).position.y, 0.5f, 0.05f);
}

TEST(TriggerEventTest, TriggerOnBodyKeepsUpThroughSleepWakeAndTeleport) {
    // The sensor must stand where the body is after every step: while it slides, once it fell
    // asleep, when a push wakes it and after a jump. The centre of mass is off the origin, so a
    // sensor placed from the wrong pose shows.
    PhysicsWorld world;
    world.AddCollider(kNoId, Box({0, -0.5f, 0}, {200, 1, 200}));
    const BodyId body = world.CreateBody(BodyAt({0, 0.5f, 0}));
    world.AddCollider(body, Box({0, 0, 0}, {1, 1, 1}));
    const ColliderId sensor = world.AddCollider(body, Sphere({0, 0, 1}, 0.4f, 0, true));
    world.SetCenterOfMass(body, {0.2f, -0.3f, 0.1f});
    auto expectInPlace = [&](const char* when) {
        SCOPED_TRACE(when);
        const Pose p = world.GetPose(body);
        const Vec3 want = p.position + p.rotation * Vec3(0, 0, 1);
        // The centre of a sphere's bounds is the sphere's own centre however the body is turned,
        // so it can be compared directly with the local offset (0, 0, 1) taken through the body's
        // pose.
        const Vec3 got = world.ColliderBounds(sensor).Center();
        EXPECT_NEAR(got.x, want.x, 1e-3f);
        EXPECT_NEAR(got.y, want.y, 1e-3f);
        EXPECT_NEAR(got.z, want.z, 1e-3f);
    };
    world.SetVelocity(body, {3, 0, 0});
    for (int i = 0; i < 20; ++i) world.Step(kDt);
    expectInPlace("sliding");
    for (int i = 0; i < 600 && !world.IsSleeping(body); ++i) world.Step(kDt);
    ASSERT_TRUE(world.IsSleeping(body));
    expectInPlace("asleep");
    world.SetVelocity(body, {0, 0, 4});
    world.Step(kDt);
    expectInPlace("woken by a push");
    for (int i = 0; i < 10; ++i) world.Step(kDt);
    expectInPlace("moving again");
    world.SetPose(body, Pose{{30, 0.5f, -20}, math::Euler({0, 90, 0})});
    // Checked before any step, so SetPose itself must bring the sensor along. The jump also turns
    // the body by a quarter, which shows up a sensor that was moved but whose offset was not
    // turned.
    expectInPlace("after a jump");
    world.Step(kDt);
    expectInPlace("a step after the jump");
}

TEST(TriggerEventTest, SensorMovedOnASleepingBodyLeavesTheBodyAsleep) {
    // A sensor carried by a body is moved, resized or reshaped: it stands at its new place and
    // reports what it touches there, while the body it rides on sleeps on where it lay.
    PhysicsWorld world;
    world.AddCollider(kNoId, Box({0, -0.5f, 0}, {200, 1, 200}));
    const ColliderId post = world.AddCollider(kNoId, Box({3, 1, 0}, {0.5f, 2, 0.5f}));
    const BodyId body = world.CreateBody(BodyAt({0, 0.5f, 0}));
    world.AddCollider(body, Box({0, 0, 0}, {1, 1, 1}));
    const ColliderId sensor = world.AddCollider(body, Sphere({0, 0, 1}, 0.4f, 0, true));
    for (int i = 0; i < 600 && !world.IsSleeping(body); ++i) world.Step(kDt);
    ASSERT_TRUE(world.IsSleeping(body));
    const Pose rest = world.GetPose(body);
    struct Move {
        const char* name;
        ColliderDesc desc;
        bool touchesPost;
    };
    // The post's near face is at x = 2.75. The first sphere reaches 2.5 + 0.4 = 2.9 and the box
    // 2.6 + 0.25 = 2.85, so both touch it, while the middle row is nowhere near. The rows run in
    // order on one sensor, so the second also has to end the first one's touch.
    const Move moves[] = {
        {"moved next to the post", Sphere({2.5f, 0.5f, 0}, 0.4f, 0, true), true},
        {"grown back at its old place", Sphere({0, 0, 1}, 0.6f, 0, true), false},
        {"a box reaching the post", Box({2.6f, 0.5f, 0}, Vec3(0.5f), 0, true), true},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        world.SetColliderShape(sensor, m.desc);
        world.Step(kDt);
        EXPECT_TRUE(world.IsSleeping(body));
        const Pose p = world.GetPose(body);
        // An exact comparison, unlike those for the sensor: a sleeping body must not shift at all,
        // not even by a rounding error.
        EXPECT_EQ(p.position, rest.position);
        const Vec3 want = p.position + p.rotation * m.desc.center;
        const Bounds b = world.ColliderBounds(sensor);
        EXPECT_NEAR(glm::length(b.Center() - want), 0.0f, 1e-3f);
        const float half =
            m.desc.shape == ColliderShape::Box ? m.desc.size.x * 0.5f : m.desc.radius;
        EXPECT_NEAR(b.max.x - b.Center().x, half, 0.05f);
        const std::vector<T> seen = TypesFor(world, post, sensor);
        // On leaving the post the list may hold an exit, which tells of a touch that is over. Only
        // a list whose last event is something else counts as touching.
        EXPECT_EQ(!seen.empty() && seen.back() != T::TriggerExit, m.touchesPost);
    }
}

TEST(TriggerEventTest, SensorOnASleepingBodySeesWhatComesAndGoes) {
    // The body sleeps on through all of it; its sensor keeps reporting the ground it lies in and
    // notices fixed things put into it, moved in or out and a ball rolling through.
    PhysicsWorld world;
    const ColliderId ground = world.AddCollider(kNoId, Box({0, -0.5f, 0}, {200, 1, 200}));
    const BodyId body = world.CreateBody(BodyAt({0, 0.5f, 0}));
    world.AddCollider(body, Box({0, 0, 0}, {1, 1, 1}));
    const ColliderId sensor = world.AddCollider(body, Sphere({0, 0, 2}, 1.0f, 0, true));
    const ColliderId post = world.AddCollider(kNoId, Box({10, 1, 0}, {0.5f, 2, 0.5f}));
    for (int i = 0; i < 600 && !world.IsSleeping(body); ++i) world.Step(kDt);
    ASSERT_TRUE(world.IsSleeping(body));
    world.Step(kDt);
    // Stays kNoId until the third row adds the crate, and until then TypesFor finds nothing for
    // it. The lambdas capture by reference, so later rows move the crate that was added.
    ColliderId crate = kNoId;
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<T> post, crate;
    };
    const Case cases[] = {
        {"post moved into it",
         [&] {
             world.SetStaticPose(post, {{0, 1, 2}, math::kIdentity});
         },
         {T::TriggerEnter},
         {}},
        {"post left standing in it", [] {}, {T::TriggerStay}, {}},
        {"crate put down in it",
         [&] {
             crate = world.AddCollider(kNoId, Box({0.5f, 0.5f, 2}, Vec3(0.5f)));
         },
         {T::TriggerStay},
         {T::TriggerEnter}},
        {"post moved out",
         [&] {
             world.SetStaticPose(post, {{10, 1, 0}, math::kIdentity});
         },
         {T::TriggerExit},
         {T::TriggerStay}},
        {"crate moved a little within it",
         [&] {
             world.SetStaticPose(crate, {{0.3f, 0.5f, 2}, math::kIdentity});
         },
         {},
         {T::TriggerStay}},
        {"crate moved away",
         [&] {
             world.SetStaticPose(crate, {{0, 0.5f, 9}, math::kIdentity});
         },
         {},
         {T::TriggerExit}},
    };
    // The rows share one world and build on each other, so their order matters: the post can be
    // left standing only after it was moved in. Each row takes one step, so each list holds
    // exactly what that single step reports.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        world.Step(kDt);
        EXPECT_TRUE(world.IsSleeping(body));
        EXPECT_EQ(TypesFor(world, ground, sensor), std::vector<T>{T::TriggerStay});
        EXPECT_EQ(TypesFor(world, post, sensor), c.post);
        EXPECT_EQ(TypesFor(world, crate, sensor), c.crate);
    }
    // A ball rolling through the sensor is seen coming and going.
    const BodyId ball = world.CreateBody(BodyAt({-4, 0.3f, 2}));
    // With radii 0.3 and 1 and centres 0.2 apart in height, the ball touches the sensor from about
    // x = -1.28 to 1.28. It starts clear of it at -4 and passes beside the sleeping box, whose
    // side is at z = 0.5.
    const ColliderId ballShape = world.AddCollider(ball, Sphere({0, 0, 0}, 0.3f));
    world.SetVelocity(ball, {4, 0, 0});
    std::vector<T> seen;
    for (int i = 0; i < 150; ++i) {
        world.Step(kDt);
        for (T t : TypesFor(world, ballShape, sensor)) seen.push_back(t);
    }
    EXPECT_EQ(Runs(seen), (std::vector<T>{T::TriggerEnter, T::TriggerStay, T::TriggerExit}));
}

TEST(CollisionEventTest, EnterCarriesImpactVelocityThenStayThenExit) {
    PhysicsWorld world;
    const ColliderId ground = world.AddCollider(kNoId, Box({0, -0.5f, 0}, {20, 1, 20}));
    const float drop = 5.0f;
    const BodyId body = world.CreateBody(BodyAt({0, 0.5f + drop, 0}, 2.0f));
    const ColliderId ball = world.AddCollider(body, Sphere({0, 0, 0}, 0.5f));

    const ContactEvent* enter = nullptr;
    ContactEvent enterCopy;
    for (int i = 0; i < 100 && !enter; ++i) {
        world.Step(kDt);
        for (const ContactEvent& e : world.Events()) {
            ASSERT_EQ(e.type, T::CollisionEnter);
            // Copied because the world's list belongs to the current step and the event is read
            // again later. The pointer then refers to the copy and also ends the outer loop.
            enterCopy = e;
            enter = &enterCopy;
        }
    }
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(enter->a, ground);
    EXPECT_EQ(enter->b, ball);
    EXPECT_EQ(enter->bodyB, body);
    EXPECT_EQ(enter->bodyA, kNoId);
    // Velocity of a (ground) minus b (ball): the ball falls at about sqrt(2 g h).
    const float impact = std::sqrt(2 * 9.81f * drop);
    // The ball falls 5 m, from 5.5 to 0.5, and arrives at about -9.9 m/s. Ground minus ball is 0 -
    // (-9.9), hence a positive value.
    EXPECT_NEAR(enter->relativeVelocity.y, impact, impact * 0.1f);
    ASSERT_FALSE(enter->contacts.empty());
    EXPECT_NEAR(enter->contacts[0].point.y, 0.0f, 0.2f);
    // The sign is dropped, so this checks that the normal is vertical and not which of the two
    // colliders it points to.
    EXPECT_NEAR(std::fabs(enter->contacts[0].normal.y), 1.0f, 1e-3f);

    StepN(world, 50);
    EXPECT_EQ(TypesFor(world, ground, ball), std::vector<T>{T::CollisionStay});
    world.SetPose(body, Pose{{0, 10, 0}, math::kIdentity});
    world.Step(kDt);
    EXPECT_EQ(TypesFor(world, ground, ball), std::vector<T>{T::CollisionExit});
}

TEST(CollisionEventTest, PairsWithoutADynamicBodyRaiseNothing) {
    PhysicsWorld world;
    world.AddCollider(kNoId, Box({0, 0, 0}, Vec3(2)));
    world.AddCollider(kNoId, Box({0.5f, 0, 0}, Vec3(2)));           // static overlapping static
    world.AddCollider(kNoId, Box({0, 0, 0.5f}, Vec3(2), 0, true));  // static trigger
    // The kinematic sphere overlaps both solid boxes and the trigger. Neither of them can push it,
    // so the solid pairs must stay silent. After three steps the trigger pair is past its enter.
    const BodyId kin = world.CreateBody(BodyAt({0, 0.5f, 0}, 1, true));
    world.AddCollider(kin, Sphere({0, 0, 0}, 0.5f));
    StepN(world, 3);
    for (const ContactEvent& e : world.Events()) {
        // Only the kinematic body inside the static trigger may report.
        EXPECT_EQ(e.type, T::TriggerStay);
    }
}

// A body asleep on the ground stays touching it without a report every step; when it wakes the
// contact goes on (Stay, not a new Enter). A trigger around it keeps telling that it is inside.
TEST(CollisionEventTest, SleepingContactStaysQuietUntilWoken) {
    struct Case {
        const char* name;
        bool trigger;
        std::vector<T> whileAsleep;  // the pair's events on each step asleep
    };
    const Case cases[] = {
        {"solid ground", false, {}},
        {"trigger zone", true, {T::TriggerStay}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        const ColliderId ground = world.AddCollider(kNoId, Box({0, -0.5f, 0}, {20, 1, 20}));
        const ColliderId zone =
            c.trigger ? world.AddCollider(kNoId, Box({0, 0.5f, 0}, Vec3(4), 0, true)) : kNoId;
        // The ground is there in both rows, since the body must have something to lie on. Only the
        // pair being watched changes.
        const ColliderId watched = c.trigger ? zone : ground;
        const BodyId body = world.CreateBody(BodyAt({0, 0.5f, 0}, 1.0f));
        const ColliderId box = world.AddCollider(body, Box({0, 0, 0}, Vec3(1)));
        StepN(world, 20);
        ASSERT_FALSE(TypesFor(world, watched, box).empty());

        // Put to sleep by hand instead of waiting for the body to calm down, so the five steps
        // below all run with it asleep.
        world.PutToSleep(body);
        for (int i = 0; i < 5; ++i) {
            world.Step(kDt);
            ASSERT_TRUE(world.IsSleeping(body));
            EXPECT_EQ(TypesFor(world, watched, box), c.whileAsleep) << "step " << i;
        }
        world.WakeUp(body);
        world.Step(kDt);
        EXPECT_EQ(TypesFor(world, watched, box),
                  std::vector<T>{c.trigger ? T::TriggerStay : T::CollisionStay});
        // At y = 10 the box is clear of the ground and also of the zone, whose top is at 2.5, so
        // one jump ends either kind of touch.
        world.SetPose(body, Pose{{0, 10, 0}, math::kIdentity});
        world.Step(kDt);
        EXPECT_EQ(TypesFor(world, watched, box),
                  std::vector<T>{c.trigger ? T::TriggerExit : T::CollisionExit});
    }
}

// A body lifted six centimetres off what it rests on stays near enough for the broadphase to
// keep the pair, but its contacts must go: an exit, then nothing, then a new enter when it is set
// down again. For single shapes, bodies of several colliders and the capsule-box test alike.
TEST(CollisionEventTest, LiftedOffItsRestEndsTheTouchAndSetDownStartsIt) {
    ColliderDesc capsule;
    capsule.shape = ColliderShape::Capsule;
    capsule.radius = 0.3f;
    capsule.height = 1.8f;
    // Half the height of 1.8 puts the capsule's lower end at the body's origin. The other shapes
    // also have their lowest point at y = 0, so all of them can start 0.02 above the ground and be
    // lifted by the same amount.
    capsule.center = {0, 0.9f, 0};
    const struct Case {
        const char* name;
        std::vector<ColliderDesc> parts;
    } cases[] = {
        {"sphere", {Sphere({0, 0.5f, 0}, 0.5f)}},
        {"box", {Box({0, 0.5f, 0}, Vec3(1))}},
        {"capsule", {capsule}},
        {"two boxes", {Box({-0.6f, 0.5f, 0}, Vec3(1)), Box({0.6f, 0.5f, 0}, Vec3(1))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        const ColliderId ground = world.AddCollider(kNoId, Box({0, -0.5f, 0}, {20, 1, 20}));
        BodyDesc desc = BodyAt({0, 0.02f, 0}, 5);
        // Without turning, the shapes stay upright and the two boxes leave and meet the ground
        // together, as the single expected event for each part requires.
        desc.constraints = kFreezeRotation;
        const BodyId body = world.CreateBody(desc);
        std::vector<ColliderId> parts;
        for (const ColliderDesc& d : c.parts) parts.push_back(world.AddCollider(body, d));
        StepN(world, 30);
        // Joins the events of all parts into one list. Comparing it with parts.size() equal
        // entries shows that no part is missing, reports twice or is in another phase than the
        // rest.
        const auto touching = [&] {
            std::vector<T> out;
            for (ColliderId p : parts) {
                const auto types = TypesFor(world, ground, p);
                out.insert(out.end(), types.begin(), types.end());
            }
            return out;
        };
        ASSERT_EQ(touching(), std::vector<T>(parts.size(), T::CollisionStay));
        const Pose rest = world.GetPose(body);

        // Gravity and leftover speed go first, so the body hangs still 6 cm up. Otherwise it would
        // sink back during the ten quiet steps and start a new touch.
        world.SetUseGravity(body, false);
        world.SetVelocity(body, Vec3(0));
        world.SetPose(body, {rest.position + Vec3(0, 0.06f, 0), rest.rotation});
        world.Step(kDt);
        EXPECT_EQ(touching(), std::vector<T>(parts.size(), T::CollisionExit));
        for (int i = 0; i < 10; ++i) {
            world.Step(kDt);
            EXPECT_TRUE(touching().empty()) << "step " << i;
        }

        world.SetUseGravity(body, true);
        // Back to the exact pose in which it lay, so the touch must begin again on the very next
        // step, as an enter and not as a stay carried over from before the lift.
        world.SetPose(body, rest);
        world.Step(kDt);
        EXPECT_EQ(touching(), std::vector<T>(parts.size(), T::CollisionEnter));
    }
}

}  // namespace
}  // namespace hc
