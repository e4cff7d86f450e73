// The component side of physics: colliders and bodies on game objects, callbacks to components,
// and queries answering in components.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/physics/FallLimit.h"

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWheel.h"

using namespace hc;

namespace {

// Logs the callbacks it gets as strings in order of arrival, so a test can compare the whole
// course of a touch with one vector. OnContactStay and OnContactEnd are not overridden, so those
// parts of a contact leave no entry.
class Recorder : public Component {
  public:
    std::vector<std::string> events;
    void OnTriggerBegin(Collider& o) override { events.push_back("enter " + o.sceneObject().name); }
    void OnTriggerInside(Collider& o) override {
        // A repeat is dropped only when it would follow itself, which makes the log independent of
        // how many steps the touch lasts: enter, stay, stay, stay becomes enter, stay. Two
        // partners inside at once would take turns and be written again and again, so the expected
        // lists need a single partner.
        if (events.empty() || events.back() != "stay " + o.sceneObject().name)
            events.push_back("stay " + o.sceneObject().name);
    }
    void OnTriggerEnd(Collider& o) override { events.push_back("exit " + o.sceneObject().name); }
    void OnContactBegin(const Contact& c) override {
        events.push_back("hit " + c.sceneObject->name);
        impact = math::Magnitude(c.relativeVelocity);
    }
    float impact = 0;
};

// Listeners that each override a part of the callbacks: they are told what they listen for.
class ContactStayCounter : public Component {
  public:
    int stays = 0;
    void OnContactStay(const Contact&) override { ++stays; }
};
class ContactEdgeCounter : public Component {
  public:
    int begins = 0, ends = 0;
    void OnContactBegin(const Contact&) override { ++begins; }
    void OnContactEnd(const Contact&) override { ++ends; }
};
class TriggerInsideCounter : public Component {
  public:
    int insides = 0;
    void OnTriggerInside(Collider&) override { ++insides; }
};

class PhysicsComponentTest : public ::testing::Test {
  protected:
    World world;
    // Counts frames of 0.05 s, so 20 frames are 1 s of world time. These are not physics steps:
    // how many of those fall into a frame is up to the world, so stay counts are checked against a
    // lower bound.
    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) world.Frame(0.05f);
    }
    SceneObject* Box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false) {
        SceneObject* g = world.CreateObject(name);
        g->transform().SetPosition(pos);
        auto* b = g->Add<BoxCollider>();
        b->SetSize(size);
        b->SetTrigger(trigger);
        return g;
    }
};

TEST_F(PhysicsComponentTest, TriggerCallbacksReachBothSidesInOrder) {
    SceneObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* zoneRec = static_cast<Recorder*>(zone->Add(std::make_unique<Recorder>(), nullptr));
    SceneObject* mover = Box("Mover", {-5, 0, 0}, {0.5f, 0.5f, 0.5f});
    auto* rb = mover->Add<RigidBody>();
    // The mover needs a body for the pair to be reported, since two colliders without bodies raise
    // no trigger events. Being kinematic, it stays where the test puts it and does not fall out of
    // the zone.
    rb->SetKinematic(true);
    auto* moverRec = static_cast<Recorder*>(mover->Add(std::make_unique<Recorder>(), nullptr));
    Steps(2);
    mover->transform().SetPosition({0, 0, 0});
    Steps(3);
    mover->transform().SetPosition({5, 0, 0});
    Steps(2);
    std::vector<std::string> want = {"enter Mover", "stay Mover", "exit Mover"};
    EXPECT_EQ(zoneRec->events, want);
    EXPECT_EQ(moverRec->events, (std::vector<std::string>{"enter Zone", "stay Zone", "exit Zone"}));
}

// Types that listen to some of the touch callbacks: only those are told of a touch, and the
// ongoing ones (every step of a resting pile) only where the type listens to them.
struct HearsEnters : Component {
    void OnTriggerBegin(Collider&) override {}
};
struct HearsInside : Component {
    void OnTriggerInside(Collider&) override {}
};
struct HearsStays : Component {
    void OnContactStay(const Contact&) override {}
};
struct HearsEndsAndHits : Component {
    void OnTriggerEnd(Collider&) override {}
    void OnContactBegin(const Contact&) override {}
};
// Takes OnTriggerInside from its base and overrides the other three itself, so its row shows that
// an inherited override still counts as listening.
struct HearsEverything : HearsInside {
    void OnTriggerBegin(Collider&) override {}
    void OnContactBegin(const Contact&) override {}
    void OnContactStay(const Contact&) override {}
};

// FrameHooksOf tells from the type alone, without an object, which callbacks it overrides, as a
// set of bits. Begin and end share a bit: overriding just OnTriggerEnd gives kHookTriggers, just
// as OnTriggerBegin does. Inside and stay have bits of their own, which lets the callbacks of
// every step be skipped for types that want only the edges.
TEST(TouchHookTest, OngoingTouchesReachOnlyTypesThatListenToThem) {
    constexpr uint8_t kTouches =
        kHookTriggers | kHookTriggerInside | kHookContacts | kHookContactStay;
    struct Case {
        const char* name;
        uint8_t hooks, want;
    };
    const Case cases[] = {
        {"begin of a trigger", FrameHooksOf<HearsEnters>(), kHookTriggers},
        {"inside a trigger", FrameHooksOf<HearsInside>(), kHookTriggerInside},
        {"a contact going on", FrameHooksOf<HearsStays>(), kHookContactStay},
        {"ends and hits", FrameHooksOf<HearsEndsAndHits>(), kHookTriggers | kHookContacts},
        {"all, partly from a base", FrameHooksOf<HearsEverything>(), kTouches},
        {"none", FrameHooksOf<Component>(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.hooks & kTouches, c.want) << c.name;
}

TEST_F(PhysicsComponentTest, DisablingAColliderInsideGivesExit) {
    SceneObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* rec = static_cast<Recorder*>(zone->Add(std::make_unique<Recorder>(), nullptr));
    SceneObject* inside = Box("Inside", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    inside->Add<RigidBody>()->SetKinematic(true);
    Steps(2);
    // Switches the whole object off, body and collider together, while it is inside. The listener
    // sits on the zone, which stays on, and the exit it gets must still name the object that went
    // away.
    inside->SetActive(false);
    Steps(1);
    EXPECT_EQ(rec->events,
              (std::vector<std::string>{"enter Inside", "stay Inside", "exit Inside"}));
}

TEST_F(PhysicsComponentTest, DynamicBodyFallsOntoGroundAndReportsImpact) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject* crate = Box("Crate", {0, 5, 0}, {1, 1, 1});
    crate->Add<RigidBody>()->SetMass(10);
    auto* rec = static_cast<Recorder*>(crate->Add(std::make_unique<Recorder>(), nullptr));
    Steps(60);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    ASSERT_FALSE(rec->events.empty());
    EXPECT_EQ(rec->events.front(), "hit Ground");
    // The centre drops from 5 to 0.5, so the speed at impact is sqrt(2 * 9.81 * 4.5), about 9.4
    // m/s. The margin takes in a fall cut into steps, where 0.05 s more or less changes the speed
    // by about 0.5 m/s.
    EXPECT_NEAR(rec->impact, std::sqrt(2 * 9.81f * 4.5f), 1.0f);
}

TEST_F(PhysicsComponentTest, ListenersOfSomeCallbacksGetThoseOnly) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject* crate = Box("Crate", {0, 0.6f, 0}, {1, 1, 1});
    crate->Add<RigidBody>()->SetMass(10);
    auto* stay = crate->Add<ContactStayCounter>();
    auto* edge = crate->Add<ContactEdgeCounter>();
    SceneObject* zone = Box("Zone", {5, 0, 0}, {2, 2, 2}, true);
    auto* inside = zone->Add<TriggerInsideCounter>();
    SceneObject* mover = Box("Mover", {5, 0, 0}, {0.5f, 0.5f, 0.5f});
    mover->Add<RigidBody>()->SetKinematic(true);
    Steps(20);
    EXPECT_GT(stay->stays, 10);
    EXPECT_EQ(edge->begins, 1);
    EXPECT_EQ(edge->ends, 0);
    EXPECT_GT(inside->insides, 10);
    // Puts the crate's underside 2.5 m above the ground. Falling for one frame covers about 1 cm,
    // so it cannot land again before ends is read.
    crate->transform().SetPosition({0, 3, 0});
    Steps(1);
    EXPECT_EQ(edge->ends, 1);
}

TEST_F(PhysicsComponentTest, ColliderAddedBeforeItsBodyJoinsTheBody) {
    SceneObject* car = world.CreateObject("Car");
    // The object is off while its parts are added, and the colliders come before the body. Once it
    // is switched on, both must belong to the body, the child's collider as well as the one beside
    // it.
    car->SetActive(false);
    car->Add<BoxCollider>();
    SceneObject* child = world.CreateObject("Bumper", &car->transform());
    child->transform().SetLocalPosition({0, 0, 2});
    child->Add<SphereCollider>();
    auto* rb = car->Add<RigidBody>();
    car->SetActive(true);
    EXPECT_EQ(car->Get<BoxCollider>()->attachedRigidbody(), rb);
    EXPECT_EQ(child->Get<SphereCollider>()->attachedRigidbody(), rb);
    rb->SetUseGravity(false);
    rb->SetVelocity({1, 0, 0});
    Steps(20);  // 1 s
    RayHit hit;
    ASSERT_TRUE(Physics::CastRay({1, 0, 10}, {0, 0, -1}, hit, 20));
    // Coming from z = 10, the ray meets the sphere around z = 2 before it gets to the car's box.
    // The hit's collider names the child, while rigidbody and transform are those of the object
    // that carries the body.
    EXPECT_EQ(hit.collider->sceneObject().name, "Bumper");
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_EQ(hit.transform, &car->transform());
}

TEST_F(PhysicsComponentTest, QueriesFilterByLayerAndTriggers) {
    world.layers().SetLayerName(8, "Impact");
    SceneObject* wall = Box("Wall", {0, 0, 5}, {4, 4, 1});
    wall->layer = 8;
    Box("Zone", {0, 0, 2}, {4, 4, 1}, true);
    Steps(1);
    RayHit hit;
    ASSERT_TRUE(Physics::CastRay({0, 0, 0}, {0, 0, 1}, hit, 10));
    EXPECT_EQ(hit.collider->sceneObject().name, "Zone");
    ASSERT_TRUE(Physics::CastRay({0, 0, 0}, {0, 0, 1}, hit, 10, LayerMask::Everything(),
                                 TriggerHits::Ignore));
    EXPECT_EQ(hit.collider->sceneObject().name, "Wall");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3);
    // A mask of 1 holds bit 0 alone, so the wall on layer 8 is left out, and the zone drops out as
    // a trigger. Nothing is left for the ray to hit.
    EXPECT_FALSE(
        Physics::CastRay({0, 0, 0}, {0, 0, 1}, hit, 10, LayerMask(1u), TriggerHits::Ignore));
    auto found = Physics::OverlapSphere({0, 0, 5}, 1, LayerMask::FromLayer(8));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->sceneObject().name, "Wall");
}

TEST_F(PhysicsComponentTest, FieldChangesBetweenStepsReachTheWorld) {
    SceneObject* g = world.CreateObject("Pole");
    auto* cap = g->Add<CapsuleCollider>();
    cap->SetRadius(0.25f);
    // Standing along y, the capsule reaches 2 m up, so a ray at 1.5 hits it. Lying along z it
    // reaches up only by its radius of 0.25, and the same ray misses until the object itself is
    // lifted to 1.5.
    cap->SetHeight(4);
    Steps(1);
    EXPECT_TRUE(Physics::CastRay({0, 1.5f, -5}, {0, 0, 1}, 10));
    cap->SetDirection(CapsuleAxis::Z);  // now lies along z, no longer reaches 1.5 m up
    Steps(1);
    EXPECT_FALSE(Physics::CastRay({0, 1.5f, -5}, {0, 0, 1}, 10));
    // A static collider moved by its transform is found where it went.
    g->transform().SetPosition({0, 1.5f, 0});
    Steps(1);
    EXPECT_TRUE(Physics::CastRay({0, 1.5f, -5}, {0, 0, 1}, 10));
}

// Switches a physics component off (and on again), then moves its object to x = 10.
void SwitchThenMove(Component& part, bool backOn, SceneObject& box) {
    part.SetEnabled(false);
    // With backOn false the part is still off during the move. If the part is the body, its
    // collider is then on its own and must follow the transform without it. With backOn true the
    // part has just come back and must take the new place, not the one from the last step.
    if (backOn) part.SetEnabled(true);
    box.transform().SetPosition({10, 0, 0});
}

TEST_F(PhysicsComponentTest, QueriesSeeObjectsMovedSinceTheLastStep) {
    // Each case builds a 1 m box at the origin, steps once, then moves it 10 m along +x by the
    // named route and asks at once, with no step in between.
    struct Case {
        const char* name;
        std::function<void(SceneObject& box, SceneObject& holder)> move;
        bool body;
    };
    const Case cases[] = {
        {"static collider moved itself",
         [](SceneObject& box, SceneObject&) {
             box.transform().SetPosition({10, 0, 0});
         },
         false},
        {"static collider under a moved parent",
         [](SceneObject&, SceneObject& holder) {
             holder.transform().SetPosition({10, 0, 0});
         },
         false},
        {"dynamic body moved by its transform",
         [](SceneObject& box, SceneObject&) {
             box.transform().SetPosition({10, 0, 0});
         },
         true},
        {"collider moved under a parent that is already away",
         [](SceneObject& box, SceneObject& holder) {
             // Ends at (0, 5, 0) + (10, -5, 0) = (10, 0, 0), the same place as in the other cases.
             // The local position is set last, so the result does not depend on what changing the
             // parent does to the box's position. The holder itself ends up where the box is not,
             // so its place alone would mislead a query.
             holder.transform().SetPosition({10, 5, 0});
             box.transform().SetParent(nullptr);
             holder.transform().SetPosition({0, 5, 0});
             box.transform().SetParent(&holder.transform());
             box.transform().SetLocalPosition({10, -5, 0});
         },
         false},
        {"collider switched off and on again",
         [](SceneObject& box, SceneObject&) { SwitchThenMove(*box.Get<BoxCollider>(), true, box); },
         false},
        {"body switched off, its collider left static",
         [](SceneObject& box, SceneObject&) { SwitchThenMove(*box.Get<RigidBody>(), false, box); },
         true},
        {"body switched off and on again",
         [](SceneObject& box, SceneObject&) { SwitchThenMove(*box.Get<RigidBody>(), true, box); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        SceneObject* holder = w.CreateObject("Holder");
        SceneObject* box = w.CreateObject("Box", &holder->transform());
        box->Add<BoxCollider>()->SetSize(Vec3(1));
        if (c.body) box->Add<RigidBody>()->SetUseGravity(false);
        w.Frame(0.05f);
        ASSERT_TRUE(Physics::CastRay({0, 0, -5}, {0, 0, 1}, 10));
        c.move(*box, *holder);
        RayHit hit;
        // The query functions take no world. Here they must answer for w, the world made last,
        // although the fixture's own empty world is alive too. A miss does not stop the test,
        // which is why the next line checks for a missing collider before using it.
        EXPECT_TRUE(Physics::CastRay({10, 0, -5}, {0, 0, 1}, hit, 10));
        EXPECT_EQ(hit.collider ? &hit.collider->sceneObject() : nullptr, box);
        EXPECT_FALSE(Physics::CastRay({0, 0, -5}, {0, 0, 1}, 10));
        // A ball of radius 0.4 fits inside the 1 m box, whose faces are 0.5 from its centre. It
        // would find a box left behind at the origin, and at x = 10 it must find the moved one
        // without reaching any of its faces.
        EXPECT_FALSE(Physics::AnyInSphere({0, 0, 0}, 0.4f));
        EXPECT_TRUE(Physics::AnyInSphere({10, 0, 0}, 0.4f));
    }
}

TEST_F(PhysicsComponentTest, WheelCarDrivesOnComponentWheels) {
    Box("Ground", {0, -0.5f, 0}, {200, 1, 200});
    SceneObject* car = Box("Car", {0, 1.0f, 0}, {1.8f, 0.6f, 4.2f});
    auto* rb = car->Add<RigidBody>();
    rb->SetMass(1500);
    std::vector<PhysicsWheel*> wheels;
    for (Vec3 p : {Vec3{-0.8f, -0.2f, 1.4f}, Vec3{0.8f, -0.2f, 1.4f}, Vec3{-0.8f, -0.2f, -1.4f},
                   Vec3{0.8f, -0.2f, -1.4f}}) {
        SceneObject* w = world.CreateObject("Wheel", &car->transform());
        w->transform().SetLocalPosition(p);
        auto* wc = w->Add<PhysicsWheel>();
        wc->radius = 0.35f;
        wheels.push_back(wc);
    }
    // Two seconds without torque let the car settle on its wheels, so restY is its riding height
    // and not a point on the way down.
    Steps(40);
    float restY = car->transform().position().y;
    EXPECT_TRUE(wheels[0]->isGrounded());
    // Four wheels at 400 over a radius of 0.35 push with about 4570 N, which gives 1500 kg roughly
    // 3 m/s². Over 2 s that is some 6 m before losses, so the 3 m asked for below leaves room for
    // slip and drag.
    for (auto* w : wheels) w->motorTorque = 400;
    Steps(40);
    EXPECT_GT(car->transform().position().z, 3.0f);
    EXPECT_NEAR(car->transform().position().y, restY, 0.2f);
    EXPECT_GT(wheels[0]->rpm(), 10.0f);
}

}  // namespace

namespace {
// A ray that starts inside a collider does not report that collider (feelers cast from a car's
// centre see what is ahead, not the car).
TEST_F(PhysicsComponentTest, RayStartingInsideAColliderIgnoresIt) {
    struct Case {
        const char* shape;
    } cases[] = {{"box"}, {"sphere"}, {"capsule"}};
    for (auto c : cases) {
        SCOPED_TRACE(c.shape);
        World w;
        SceneObject* self = w.CreateObject("Self");
        // Each shape has a far side in the ray's path, such as the box's face at z = 2 and the
        // sphere's at 1.5. If leaving a shape counted as a hit, Self would be reported before
        // Ahead at z = 8.
        if (std::string(c.shape) == "box") self->Add<BoxCollider>()->SetSize({2, 2, 4});
        if (std::string(c.shape) == "sphere") self->Add<SphereCollider>()->SetRadius(1.5f);
        if (std::string(c.shape) == "capsule") self->Add<CapsuleCollider>()->SetHeight(3);
        self->Add<RigidBody>()->SetKinematic(true);
        SceneObject* ahead = w.CreateObject("Ahead");
        ahead->transform().SetPosition({0, 0, 8});
        ahead->Add<BoxCollider>();
        w.Frame(0.05f);
        RayHit hit;
        ASSERT_TRUE(Physics::CastRay({0, 0, 0}, {0, 0, 1}, hit, 10));
        EXPECT_EQ(hit.collider->sceneObject().name, "Ahead");
    }
}
// A caster asking from its own surface: its body (every collider on it) is left out, the rest of
// the world still answers.
TEST_F(PhysicsComponentTest, QueriesLeaveOutTheCastersBodyWhenAsked) {
    SceneObject* car = Box("Car", {0, 0, 0}, {2, 1.5f, 4});
    SceneObject* bumper = world.CreateObject("Bumper", &car->transform());
    // The car spans z = -2 to 2 and the bumper carries on from -2 to -2.5. It has no body of its
    // own and so belongs to the car's. Leaving out the body must leave out both, or the bumper
    // would stop the ray going back.
    bumper->transform().SetLocalPosition({0, 0, -2.25f});
    bumper->Add<BoxCollider>()->SetSize({2, 0.5f, 0.5f});
    auto* rb = car->Add<RigidBody>();
    rb->SetKinematic(true);
    Box("Behind", {0, 0, -6}, {4, 4, 1});
    Box("Beside", {1.8f, 0, 0}, {1, 1, 1});
    Steps(1);
    // From the front face, looking back through the car.
    RayHit hit;
    ASSERT_TRUE(Physics::CastRay({0, 0, 2}, {0, 0, -1}, hit, 10));
    EXPECT_EQ(hit.rigidbody, rb);
    ASSERT_TRUE(Physics::CastRay({0, 0, 2}, {0, 0, -1}, hit, 10, LayerMask::Everything(),
                                 TriggerHits::Ignore, rb));
    EXPECT_EQ(hit.collider->sceneObject().name, "Behind");
    // From z = 2 to the near face of Behind at -5.5 is 7.5 m. The 3 m ray after this ends at z =
    // -1, still within the car, so with the car left out it finds nothing.
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3);
    EXPECT_FALSE(Physics::CastRay({0, 0, 2}, {0, 0, -1}, 3, LayerMask::Everything(),
                                  TriggerHits::Ignore, rb));
    // A multiset ignores the order in which colliders are found but keeps duplicates, so one
    // reported twice would fail the comparison.
    auto names = [](const std::vector<Collider*>& found) {
        std::multiset<std::string> out;
        for (Collider* c : found) out.insert(c->sceneObject().name);
        return out;
    };
    // The ball's centre lies inside the car, the bumper begins 1 m behind it and the nearest point
    // of Beside is about 0.6 m away, all within 1.5. Behind starts 4.5 m away and stays out.
    EXPECT_EQ(names(Physics::OverlapSphere({1, 0, -1}, 1.5f)),
              (std::multiset<std::string>{"Beside", "Bumper", "Car"}));
    EXPECT_EQ(names(Physics::OverlapSphere({1, 0, -1}, 1.5f, LayerMask::Everything(),
                                           TriggerHits::Ignore, rb)),
              (std::multiset<std::string>{"Beside"}));
    EXPECT_EQ(names(Physics::OverlapSphere({1, 0, -1}, 1.5f, LayerMask::Everything(),
                                           TriggerHits::Ignore, nullptr)),
              (std::multiset<std::string>{"Beside", "Bumper", "Car"}));
}
}  // namespace

TEST_F(PhysicsComponentTest, BodiesBelowTheWorldArePutBackOrRemoved) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    auto* limit = world.CreateObject("Limit")->Add<FallLimit>();
    limit->floorHeight = -20;
    limit->areaMin = {-9, -9};
    limit->areaMax = {9, 9};
    SceneObject* hero = Box("Hero", {3, 0.6f, 4}, {0.5f, 1, 0.5f});
    hero->SetTag("Player");
    auto* heroBody = hero->Add<RigidBody>();
    SceneObject* crate = Box("Crate", {-3, 0.6f, 0}, {0.5f, 0.5f, 0.5f});
    crate->Add<RigidBody>();
    Steps(10);  // both stand on the floor; the limit notes where the hero stood

    // Pushed off the edge, both fall far below the floor.
    heroBody->MoveKinematic({40, 0, 40});
    crate->Get<RigidBody>()->MoveKinematic({-40, 0, 0});
    // Falling 20 m takes about 2 s, or 41 frames, so 60 leave some room. The bound also makes a
    // limit that does nothing fail the checks below instead of looping forever.
    for (int i = 0; i < 60 && (limit->putBack() == 0 || limit->removed() == 0); ++i) Steps(1);
    EXPECT_EQ(limit->removed(), 1);
    EXPECT_EQ(limit->putBack(), 1);
    Steps(2);
    // The crate is looked up by its path, since its pointer must not be used once the object has
    // been removed.
    EXPECT_EQ(world.Find("/Crate"), nullptr);
    const Vec3 p = hero->transform().position();
    EXPECT_NEAR(p.x, 3, 0.5f);
    EXPECT_NEAR(p.z, 4, 0.5f);
    EXPECT_GT(p.y, 0);
    EXPECT_LT(p.y, 2.5f);
}
