// People and vehicles taking damage: hit reactions, deaths, ragdolls, cash, fire, explosions,
// kill reports and removal.
#include "core/IDamageable.h"
#include "core/KillReport.h"
#include "core/VehicleStatus.h"
#include "engine/reflect/TypeBuilder.h"
#include "tests/support/CombatWorld.h"
#include "tests/support/DrivingParts.h"

namespace hc::test {
namespace {

// Counts the kills the city's response would see.
class KillCounter : public Component, public IKillReport {
    HC_TYPE(KillCounter)
  public:
    int people = 0;
    int vehicles = 0;
    static void Reflect(TypeBuilder<KillCounter>& b) { b.Base<Component>(); }
    void PersonKilled(SceneObject&) override { ++people; }
    void VehicleDestroyed(SceneObject&) override { ++vehicles; }
};

// Whoever sits in the seat.
class Occupant : public Component, public IDamageable {
    HC_TYPE(Occupant)
  public:
    // A running total that nothing caps, so health can fall below zero: 5000 taken leaves -4900.
    float taken = 0;
    static void Reflect(TypeBuilder<Occupant>& b) { b.Base<Component>(); }
    SceneObject* damageEffect() const override { return nullptr; }
    void GetDamage(float amount, Transform*) override { taken += amount; }
    float GetCurrentHealth() const override { return 100 - taken; }
};

// Adds a kill counter to the combat world. No test hands it to a person or a vehicle; being
// present in the world is enough for it to receive their reports.
class DamageTest : public CombatWorld {
  protected:
    KillCounter* kills = nullptr;
    void SetUp() override {
        CombatWorld::SetUp();
        auto& r = TypeRegistry::Get();
        r.Of<KillCounter>();
        r.Of<Occupant>();
        kills = world.CreateObject("WantedLevel")->Add<KillCounter>();
    }
    // A bare object with a position is enough, since damage takes only the attacker's transform.
    SceneObject* Attacker(Vec3 at) {
        SceneObject* a = world.CreateObject("Attacker");
        a->transform().SetPosition(at);
        return a;
    }
};

TEST_F(DamageTest, APersonDiesOnceDroppingCashAndIsRemovedAfterFifteenSeconds) {
    NPCHealthManager* person = MakePerson({0, 0, 0}, 100);
    SceneObject* cash = Template("Cash");
    person->cashPickup = cash;
    int died = 0, hurt = 0;
    person->OnDie.Listen([&] { ++died; });
    person->OnGetDamage.Listen([&] { ++hurt; });
    Frames(1);
    Transform& attacker = Attacker({0, 0, 5})->transform();

    // 100 - 60 leaves 40: a hit reaction but no death.
    person->GetDamage(60, &attacker);
    EXPECT_FLOAT_EQ(person->GetCurrentHealth(), 40);
    EXPECT_EQ(person->Get<Animator>()->CurrentState(0).name, "HitReaction");
    EXPECT_EQ(died, 0);

    // The killing blow: reaction and death in the same call.
    person->GetDamage(40, &attacker);
    EXPECT_FLOAT_EQ(person->GetCurrentHealth(), 0);
    EXPECT_EQ(hurt, 2);
    EXPECT_EQ(died, 1);
    EXPECT_EQ(kills->people, 1);
    // The number of notes varies from none to three, so only the bounds are checked.
    const int dropped = Count("Cash");  // copies only: the template is switched off
    EXPECT_GE(dropped, 0);
    EXPECT_LE(dropped, 3);
    // The inactive template has the same name and must be skipped. No frame has run since the
    // blow, so the copies are still where they were dropped.
    for (const auto& o : world.objects())
        if (o && o->name == "Cash" && o->activeInScene()) {
            const Vec3 p = o->transform().position();
            EXPECT_LE(std::abs(p.x), 0.5f);
            EXPECT_NEAR(p.y, 0.1f, 1e-4f);
            EXPECT_LE(std::abs(p.z), 0.5f);
        }

    // More hits on the dead change nothing and report nothing.
    person->GetDamage(50, &attacker);
    EXPECT_EQ(hurt, 2);
    EXPECT_EQ(died, 1);
    EXPECT_EQ(kills->people, 1);

    // The Ref turns false once the object is gone, whereas the raw person pointer would dangle and
    // must not be used after that.
    Ref<SceneObject> body = &person->sceneObject();
    // The two checks bracket the fifteen seconds: the body is still there after 14.9 s and gone
    // four frames later.
    Frames(int(14.9f / kDt));
    EXPECT_TRUE(body);
    Frames(4);
    EXPECT_FALSE(body);
}

TEST_F(DamageTest, AHitTurnsThePersonTowardTheAttacker) {
    struct Case {
        Vec3 attacker;
        float yaw;
    };
    // Yaw runs from +z toward +x: an attacker at {5, 0, 0} gives 90, one at {-3, 2, 3} gives -45.
    // The height of 2 plays no part.
    const Case cases[] = {{{0, 0, -5}, 180}, {{5, 0, 0}, 90}, {{-3, 2, 3}, -45}};
    for (const Case& c : cases) {
        NPCHealthManager* person = MakePerson({0, 0, 0}, 100);
        Frames(1);
        person->GetDamage(1, &Attacker(c.attacker)->transform());
        // Compared as an angle difference, so 315 and -45 count as the same heading.
        EXPECT_NEAR(math::AngleDiff(person->transform().euler().y, c.yaw), 0, 1e-3f);
        world.DestroyNow(&person->sceneObject());
    }
}

TEST_F(DamageTest, DieMakesTheBodyARagdoll) {
    NPCHealthManager* person = MakePerson({0, 0, 0}, 100);
    person->sceneObject().Add<HumanoidModel>();
    auto* ragdoll = person->sceneObject().Add<RagdollController>();
    Frames(2);
    // Called directly, so the ragdoll must not depend on a hit having come first.
    person->Die();
    EXPECT_TRUE(ragdoll->released());
    EXPECT_FALSE(person->Get<Animator>()->enabled());
    // A kinematic body is not moved by forces and a trigger does not push others, so the person's
    // own body and capsule stay out of the way of the falling parts.
    EXPECT_TRUE(person->Get<RigidBody>()->isKinematic());
    EXPECT_TRUE(person->Get<CapsuleCollider>()->isTrigger());
    Frames(40);
    Transform* head = person->Get<Animator>()->Bone(HumanBone::Head);
    ASSERT_NE(head, nullptr);
    EXPECT_LT(head->position().y, 0.6f);  // the body lies on the ground
}

// A vehicle running into a person kills at once above 10 units per second.
TEST_F(DamageTest, AFastVehicleKillsAPersonItRunsInto) {
    // One speed on each side of the limit: at 9 the car still hits the person, but the collision
    // alone must not kill.
    const float speeds[] = {12, 9};
    for (float speed : speeds) {
        SCOPED_TRACE(speed);
        NPCHealthManager* person = MakePerson({0, 0, 0}, 100);
        SceneObject* car = Box("Car", {0, 0.9f, -4}, {1.8f, 1.2f, 3}, kVehicle, 1200);
        car->SetTag("Vehicle");
        Frames(1);
        car->Get<RigidBody>()->SetVelocity({0, 0, speed});
        Frames(10);
        EXPECT_EQ(person->GetCurrentHealth() <= 0, speed > 10);
        // The capsule turns into a trigger on death, so at 9 it has to stay solid.
        EXPECT_EQ(person->Get<CapsuleCollider>()->isTrigger(), speed > 10);
        world.DestroyNow(&person->sceneObject());
        world.DestroyNow(car);
    }
}

TEST_F(DamageTest, AVehicleNeverRunsOverWhoeverSitsInIt) {
    SceneObject* car = Box("Car", {0, 0.9f, 0}, {1.8f, 1.2f, 3}, kVehicle, 1200);
    car->SetTag("Vehicle");
    NPCHealthManager* driver = MakePerson({0, 0, 0}, 100);
    driver->transform().SetParent(&car->transform());
    driver->transform().SetLocalPosition({0, -0.5f, 0});
    Frames(1);
    // 15 is well above the speed that kills, so it is sitting below the car in the hierarchy that
    // spares the driver.
    car->Get<RigidBody>()->SetVelocity({0, 0, 15});
    Frames(10);
    EXPECT_GT(driver->GetCurrentHealth(), 0);
    EXPECT_EQ(kills->people, 0);
}

TEST_F(DamageTest, AHitTakesACarOutOfDriving) {
    VehicleHealthManager* car = MakeCar({0, 0, 0});
    const DrivingParts d = AddDrivingParts(car->sceneObject());
    Frames(1);
    // A single point with no attacker is enough to end the driving.
    car->GetDamage(1, nullptr);
    EXPECT_FALSE(Field<bool>(*d.parts, "driving"));
    EXPECT_EQ(FieldOf(*d.traffic, "vehicleStatus"), "EmptyOn");
}

TEST_F(DamageTest, ACarBelowAQuarterBurnsDownExplodesAndKillsItsOccupant) {
    VehicleHealthManager* car = MakeCar({0, 0, 0}, 100);
    AddDrivingParts(car->sceneObject());
    // The occupant sits two levels below the car, so the explosion has to search deeper than its
    // direct children.
    SceneObject* seat = world.CreateObject("SitPoint", &car->transform());
    auto* occupant = world.CreateObject("Driver", &seat->transform())->Add<Occupant>();
    SceneObject* blast = Template("Blast");
    car->explosionEffect = blast;
    car->hasDestroyedMaterial = true;
    car->destroyedMaterial.color = Color::Black();
    auto* paint = world.CreateObject("Body", &car->transform())->Add<MeshRenderer>();
    int died = 0;
    car->OnDie.Listen([&] { ++died; });
    SceneObject* fire = car->fireEffect.get();
    Frames(1);
    EXPECT_FALSE(fire->switchedOn());

    // 100 - 80 leaves 20, below the quarter mark of 25, so the fire starts within this call.
    car->GetDamage(80, nullptr);
    EXPECT_TRUE(fire->switchedOn());
    Frames(10);
    EXPECT_NEAR(car->GetCurrentHealth(), 20 - 10 * 0.1f, 1e-3f);  // 0.1 per frame
    // Starts at 10 because that many frames have already burned. The limit of 400 ends the loop
    // even if the health never reaches zero.
    int frames = 10;
    while (car->GetCurrentHealth() > 0 && frames < 400) {
        Frames(1);
        ++frames;
    }
    // 20 health at 0.1 per frame lasts 200 frames; the margin of two absorbs rounding.
    EXPECT_NEAR(frames, 200, 2);
    EXPECT_EQ(died, 1);
    EXPECT_EQ(kills->vehicles, 1);
    // Exactly one blast's worth: a second explosion would double it.
    EXPECT_FLOAT_EQ(occupant->taken, 5000);
    EXPECT_EQ(Count("Blast"), 1);
    EXPECT_EQ(paint->material.color, Color::Black());
    Frames(2);
    EXPECT_GT(car->Get<RigidBody>()->velocity().y, 3);  // thrown upward

    // Destroyed: no more damage, reports or fire drain.
    car->GetDamage(10, nullptr);
    EXPECT_EQ(died, 1);
    Ref<SceneObject> wreck = &car->sceneObject();
    // Two frames have already passed since the explosion, so the wreck is checked just before
    // thirty seconds and again just after.
    Frames(int(29.8f / kDt));
    EXPECT_TRUE(wreck);
    Frames(6);
    EXPECT_FALSE(wreck);
}

TEST_F(DamageTest, WithoutAReceiverKillsAreLogged) {
    // Removed before anyone dies, so both reports find no receiver.
    world.DestroyNow(&kills->sceneObject());
    Log::Capture log;
    NPCHealthManager* person = MakePerson({0, 0, 0}, 10, 0, "Walker");
    VehicleHealthManager* car = MakeCar({5, 0, 0}, 10, "Van");
    Frames(1);
    // Each victim has 10 health, so one hit of 10 kills at once and the car does not have to burn
    // down first.
    person->GetDamage(10, nullptr);
    car->GetDamage(10, nullptr);
    // The victim is named by its path in the scene, hence the leading slash.
    EXPECT_EQ(log.Count(LogLevel::Info, "kill reported: person /Walker"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "kill reported: vehicle /Van"), 1);
}

TEST_F(DamageTest, ACarWithoutFireEffectWarnsAndStillBurnsDown) {
    Log::Capture log;
    VehicleHealthManager* car = MakeCar({0, 0, 0}, 100, "Bare");
    // The effect has to go before the first frame, because the warning is expected once that frame
    // has run.
    world.DestroyNow(car->fireEffect.get());
    Frames(1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "/Bare: VehicleHealthManager.fireEffect"), 1);
    // 100 - 99 leaves 1, which burns away in about ten frames at 0.1 each, so twenty are ample.
    car->GetDamage(99, nullptr);
    Frames(20);
    EXPECT_LE(car->GetCurrentHealth(), 0);
}

}  // namespace
}  // namespace hc::test
