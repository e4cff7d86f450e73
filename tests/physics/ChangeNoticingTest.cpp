// What the physics system notices without looking at every object each step: field changes the
// colliders note themselves, layer changes their objects note, moves made by scripts just before
// a step, and callbacks that reach only the components that listen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"

using namespace hc;

namespace {

constexpr float kStep = 0.05f;

// Asks the physics world itself, so that what a query would bring up to date first does not
// hide what the step left there.
bool WorldHits(World& w, const Vec3& from, const Vec3& dir, uint32_t mask = kAllLayers) {
    PhysicsHit hit;
    return PhysicsSystem::Of(w).world().CastRay(from, dir, 20, &hit, mask, QueryTriggers::Ignore,
                                                kNoId);
}

TEST(ChangeNoticingTest, AFieldChangedAfterManyIdleStepsReachesThePhysicsWorld) {
    // Each case starts from a collider that a ray along +z at the named height hits (or, for the
    // "stops" cases, misses), lets the world idle, changes one thing and steps once.
    struct Case {
        const char* name;
        float rayY;
        bool hitBefore;
        std::function<void(SceneObject&)> build;
        std::function<void(SceneObject&)> change;
    };
    const Case cases[] = {
        {"box grows", 1.5f, false,
         [](SceneObject& g) {
             g.Add<BoxCollider>()->SetSize({1, 1, 1});
         },
         [](SceneObject& g) {
             g.Get<BoxCollider>()->SetSize({1, 4, 1});
         }},
        {"box centre moves up", 1.5f, false, [](SceneObject& g) { g.Add<BoxCollider>(); },
         [](SceneObject& g) {
             g.Get<BoxCollider>()->SetCenter({0, 1.5f, 0});
         }},
        {"sphere grows", 1.5f, false,
         [](SceneObject& g) { g.Add<SphereCollider>()->SetRadius(0.5f); },
         [](SceneObject& g) { g.Get<SphereCollider>()->SetRadius(2); }},
        {"capsule gets taller", 1.5f, false,
         [](SceneObject& g) { g.Add<CapsuleCollider>()->SetHeight(2); },
         [](SceneObject& g) { g.Get<CapsuleCollider>()->SetHeight(4); }},
        {"capsule lies down", 1.5f, true,
         [](SceneObject& g) {
             auto* c = g.Add<CapsuleCollider>();
             c->SetRadius(0.25f);
             c->SetHeight(4);
         },
         [](SceneObject& g) { g.Get<CapsuleCollider>()->SetDirection(CapsuleAxis::Z); }},
        {"box turns into a trigger", 0, true, [](SceneObject& g) { g.Add<BoxCollider>(); },
         [](SceneObject& g) { g.Get<BoxCollider>()->SetTrigger(true); }},
        {"object changes layer", 0, true, [](SceneObject& g) { g.Add<BoxCollider>(); },
         [](SceneObject& g) { g.layer = 9; }},
        {"body's collider grows", 1.5f, false,
         [](SceneObject& g) {
             g.Add<BoxCollider>();
             auto* rb = g.Add<RigidBody>();
             rb->SetKinematic(true);
         },
         [](SceneObject& g) {
             g.Get<BoxCollider>()->SetSize({1, 4, 1});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        SceneObject* g = w.CreateObject("Thing");
        c.build(*g);
        // Many colliders that never change, as a city has.
        for (int i = 0; i < 50; ++i)
            w.CreateObject("Still")->Add<BoxCollider>()->SetCenter({40.0f + i * 2, 0, 0});
        for (int i = 0; i < 40; ++i) w.Frame(kStep);
        const uint32_t notLayer9 = ~(1u << 9);
        EXPECT_EQ(WorldHits(w, {0, c.rayY, -5}, {0, 0, 1}, notLayer9), c.hitBefore);
        c.change(*g);
        w.Frame(kStep);
        EXPECT_EQ(WorldHits(w, {0, c.rayY, -5}, {0, 0, 1}, notLayer9), !c.hitBefore);
    }
}

TEST(ChangeNoticingTest, AChangeMadeWhileAColliderIsOffIsTakenWhenItComesBack) {
    World w;
    SceneObject* g = w.CreateObject("Post");
    auto* box = g->Add<BoxCollider>();
    w.Frame(kStep);
    box->SetEnabled(false);
    box->SetSize({1, 4, 1});
    g->layer = 9;
    w.Frame(kStep);
    EXPECT_FALSE(WorldHits(w, {0, 1.5f, -5}, {0, 0, 1}));
    box->SetEnabled(true);
    w.Frame(kStep);
    EXPECT_TRUE(WorldHits(w, {0, 1.5f, -5}, {0, 0, 1}, 1u << 9));
    // And later changes are still noticed after the round trip.
    box->SetSize({1, 1, 1});
    w.Frame(kStep);
    EXPECT_FALSE(WorldHits(w, {0, 1.5f, -5}, {0, 0, 1}));
}

// Moves its object to `to` in the physics step of frame `at`, just before the world's step.
class MoverAtStep : public Component {
  public:
    Vec3 to{0};
    int at = 0;
    int step = 0;
    void PhysicsStep() override {
        if (++step == at) transform().SetPosition(to);
    }
};

class Silent : public Component {};

class Listener : public Component {
  public:
    std::vector<std::string> events;
    void OnTriggerBegin(Collider& o) override { events.push_back("enter " + o.sceneObject().name); }
    void OnContactBegin(const Contact& c) override {
        events.push_back("hit " + c.sceneObject->name);
    }
};

TEST(ChangeNoticingTest, ATransformMovedByAScriptRightBeforeAStepIsInThatStep) {
    // A still trigger zone after many idle steps, moved by its own script onto a resting body:
    // the step that follows the move sees the overlap.
    World w;
    SceneObject* zone = w.CreateObject("Zone");
    zone->transform().SetPosition({10, 0, 0});
    zone->Add<BoxCollider>()->SetTrigger(true);
    auto* mover = zone->Add<MoverAtStep>();
    mover->to = {0, 0, 0};
    mover->at = 60;
    auto* listener = zone->Add<Listener>();
    SceneObject* crate = w.CreateObject("Crate");
    crate->Add<BoxCollider>();
    crate->Add<RigidBody>()->SetKinematic(true);
    const float oneStep = w.time().stepTime;  // one step a frame
    for (int frames = 0; mover->step < mover->at && frames < 200; ++frames) w.Frame(oneStep);
    ASSERT_EQ(mover->step, mover->at);
    EXPECT_TRUE(WorldHits(w, {0, 0, -5}, {0, 0, 1}));
    ASSERT_EQ(listener->events.size(), 1u);
    EXPECT_EQ(listener->events[0], "enter Crate");
}

TEST(ChangeNoticingTest, CallbacksReachListenersAddedLateAndOnTheBodysObject) {
    // The crate's body sits on a parent object; its collider is on a child. Listeners come on
    // the parent and the child after both are live, with a silent component between them.
    World w;
    SceneObject* floor = w.CreateObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->Add<BoxCollider>()->SetSize({20, 1, 20});
    SceneObject* crate = w.CreateObject("Crate");
    crate->transform().SetPosition({0, 2, 0});
    crate->Add<RigidBody>();
    SceneObject* shell = w.CreateObject("Shell", &crate->transform());
    shell->Add<BoxCollider>();
    w.Frame(kStep);
    shell->Add<Silent>();
    auto* onShell = static_cast<Listener*>(shell->Add(std::make_unique<Listener>(), nullptr));
    auto* onCrate = crate->Add<Listener>();
    auto* onFloor = floor->Add<Listener>();
    for (int i = 0; i < 40; ++i) w.Frame(kStep);
    for (Listener* l : {onShell, onCrate}) {
        ASSERT_FALSE(l->events.empty());
        EXPECT_EQ(l->events[0], "hit Floor");
    }
    ASSERT_FALSE(onFloor->events.empty());
    EXPECT_EQ(onFloor->events[0], "hit Shell");
}

}  // namespace
