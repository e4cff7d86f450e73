// The component side of physics: colliders and bodies on game objects, callbacks to behaviours,
// and queries answering in components.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/physics/WheelCollider.h"

using namespace hc;

namespace {

class Recorder : public Behaviour {
public:
    std::vector<std::string> events;
    void OnTriggerEnter(Collider& o) override { events.push_back("enter " + o.gameObject().name); }
    void OnTriggerStay(Collider& o) override {
        if (events.empty() || events.back() != "stay " + o.gameObject().name) events.push_back("stay " + o.gameObject().name);
    }
    void OnTriggerExit(Collider& o) override { events.push_back("exit " + o.gameObject().name); }
    void OnCollisionEnter(const Collision& c) override {
        events.push_back("hit " + c.gameObject->name);
        impact = math::Magnitude(c.relativeVelocity);
    }
    float impact = 0;
};

class PhysicsComponentTest : public ::testing::Test {
protected:
    World world;
    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) world.Frame(0.05f);
    }
    GameObject* Box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false) {
        GameObject* g = world.CreateObject(name);
        g->transform().SetPosition(pos);
        auto* b = g->AddComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        return g;
    }
};

TEST_F(PhysicsComponentTest, TriggerCallbacksReachBothSidesInOrder) {
    GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* zoneRec = static_cast<Recorder*>(zone->AddComponent(std::make_unique<Recorder>(), nullptr));
    GameObject* mover = Box("Mover", {-5, 0, 0}, {0.5f, 0.5f, 0.5f});
    auto* rb = mover->AddComponent<Rigidbody>();
    rb->SetKinematic(true);
    auto* moverRec = static_cast<Recorder*>(mover->AddComponent(std::make_unique<Recorder>(), nullptr));
    Steps(2);
    mover->transform().SetPosition({0, 0, 0});
    Steps(3);
    mover->transform().SetPosition({5, 0, 0});
    Steps(2);
    std::vector<std::string> want = {"enter Mover", "stay Mover", "exit Mover"};
    EXPECT_EQ(zoneRec->events, want);
    EXPECT_EQ(moverRec->events, (std::vector<std::string>{"enter Zone", "stay Zone", "exit Zone"}));
}

TEST_F(PhysicsComponentTest, DisablingAColliderInsideGivesExit) {
    GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* rec = static_cast<Recorder*>(zone->AddComponent(std::make_unique<Recorder>(), nullptr));
    GameObject* inside = Box("Inside", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    inside->AddComponent<Rigidbody>()->SetKinematic(true);
    Steps(2);
    inside->SetActive(false);
    Steps(1);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"enter Inside", "stay Inside", "exit Inside"}));
}

TEST_F(PhysicsComponentTest, DynamicBodyFallsOntoGroundAndReportsImpact) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* crate = Box("Crate", {0, 5, 0}, {1, 1, 1});
    crate->AddComponent<Rigidbody>()->SetMass(10);
    auto* rec = static_cast<Recorder*>(crate->AddComponent(std::make_unique<Recorder>(), nullptr));
    Steps(60);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    ASSERT_FALSE(rec->events.empty());
    EXPECT_EQ(rec->events.front(), "hit Ground");
    EXPECT_NEAR(rec->impact, std::sqrt(2 * 9.81f * 4.5f), 1.0f);
}

TEST_F(PhysicsComponentTest, ColliderAddedBeforeItsBodyJoinsTheBody) {
    GameObject* car = world.CreateObject("Car");
    car->SetActive(false);
    car->AddComponent<BoxCollider>();
    GameObject* child = world.CreateObject("Bumper", &car->transform());
    child->transform().SetLocalPosition({0, 0, 2});
    child->AddComponent<SphereCollider>();
    auto* rb = car->AddComponent<Rigidbody>();
    car->SetActive(true);
    EXPECT_EQ(car->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
    EXPECT_EQ(child->GetComponent<SphereCollider>()->attachedRigidbody(), rb);
    rb->SetUseGravity(false);
    rb->SetVelocity({1, 0, 0});
    Steps(20);  // 1 s
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 0, 10}, {0, 0, -1}, hit, 20));
    EXPECT_EQ(hit.collider->gameObject().name, "Bumper");
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_EQ(hit.transform, &car->transform());
}

TEST_F(PhysicsComponentTest, QueriesFilterByLayerAndTriggers) {
    world.layers().SetLayerName(8, "Impact");
    GameObject* wall = Box("Wall", {0, 0, 5}, {4, 4, 1});
    wall->layer = 8;
    Box("Zone", {0, 0, 2}, {4, 4, 1}, true);
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
    EXPECT_EQ(hit.collider->gameObject().name, "Zone");
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10, LayerMask::Everything(), QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject().name, "Wall");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10, LayerMask(1u), QueryTriggerInteraction::Ignore));
    auto found = Physics::OverlapSphere({0, 0, 5}, 1, LayerMask::FromLayer(8));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject().name, "Wall");
}

TEST_F(PhysicsComponentTest, FieldChangesBetweenStepsReachTheWorld) {
    GameObject* g = world.CreateObject("Pole");
    auto* cap = g->AddComponent<CapsuleCollider>();
    cap->radius = 0.25f;
    cap->height = 4;
    Steps(1);
    EXPECT_TRUE(Physics::Raycast({0, 1.5f, -5}, {0, 0, 1}, 10));
    cap->direction = CapsuleAxis::Z;  // now lies along z, no longer reaches 1.5 m up
    Steps(1);
    EXPECT_FALSE(Physics::Raycast({0, 1.5f, -5}, {0, 0, 1}, 10));
    // A static collider moved by its transform is found where it went.
    g->transform().SetPosition({0, 1.5f, 0});
    Steps(1);
    EXPECT_TRUE(Physics::Raycast({0, 1.5f, -5}, {0, 0, 1}, 10));
}

TEST_F(PhysicsComponentTest, WheelCarDrivesOnComponentWheels) {
    Box("Ground", {0, -0.5f, 0}, {200, 1, 200});
    GameObject* car = Box("Car", {0, 1.0f, 0}, {1.8f, 0.6f, 4.2f});
    auto* rb = car->AddComponent<Rigidbody>();
    rb->SetMass(1500);
    std::vector<WheelCollider*> wheels;
    for (Vec3 p : {Vec3{-0.8f, -0.2f, 1.4f}, Vec3{0.8f, -0.2f, 1.4f}, Vec3{-0.8f, -0.2f, -1.4f}, Vec3{0.8f, -0.2f, -1.4f}}) {
        GameObject* w = world.CreateObject("Wheel", &car->transform());
        w->transform().SetLocalPosition(p);
        auto* wc = w->AddComponent<WheelCollider>();
        wc->radius = 0.35f;
        wheels.push_back(wc);
    }
    Steps(40);
    float restY = car->transform().position().y;
    EXPECT_TRUE(wheels[0]->isGrounded());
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
        GameObject* self = w.CreateObject("Self");
        if (std::string(c.shape) == "box") self->AddComponent<BoxCollider>()->size = {2, 2, 4};
        if (std::string(c.shape) == "sphere") self->AddComponent<SphereCollider>()->radius = 1.5f;
        if (std::string(c.shape) == "capsule") self->AddComponent<CapsuleCollider>()->height = 3;
        self->AddComponent<Rigidbody>()->SetKinematic(true);
        GameObject* ahead = w.CreateObject("Ahead");
        ahead->transform().SetPosition({0, 0, 8});
        ahead->AddComponent<BoxCollider>();
        w.Frame(0.05f);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
        EXPECT_EQ(hit.collider->gameObject().name, "Ahead");
    }
}
}  // namespace
