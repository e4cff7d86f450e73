// Cars, bikes, the helicopter and the driving screen on small fixture scenes.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsWheel.h"
#include "tests/vehicles/CharacterWorld.h"
#include "vehicles/AIVehicle.h"
#include "vehicles/BikeControl.h"
#include "vehicles/GameUI.h"
#include "vehicles/HeliControls.h"
#include "vehicles/VehicleControl.h"

namespace hc::test {
namespace {

TEST(DashboardTest, GearLabelFollowsTheGearboxAndTheSpeed) {
    struct Case {
        bool automatic, neutral;
        int gear;
        float speed;
        const char* text;
        Color color;
    };
    const Color green{0, 1, 0, 1}, red{1, 0, 0, 1}, white{1, 1, 1, 1};
    const Case cases[] = {
        {true, false, 1, 0.5f, "N", white},  // standing in first shows neutral
        {true, false, 0, 3, "R", red},      {true, false, 3, 40, "3", green},
        {false, true, 2, 40, "N", white},   {false, false, 0, 0, "R", red},
        {false, false, 4, 0, "4", green},
    };
    for (const Case& c : cases) {
        const GearLabel g = DashboardGear(c.automatic, c.neutral, c.gear, c.speed);
        EXPECT_EQ(g.text, c.text) << c.gear << " at " << c.speed;
        EXPECT_EQ(g.color, c.color) << c.gear << " at " << c.speed;
    }
    EXPECT_FLOAT_EQ(NeedleAngle(0), -175);
    EXPECT_FLOAT_EQ(NeedleAngle(5300), 90);
    EXPECT_FLOAT_EQ(NeedleAngle(9000), 90);
}

TEST(SteeringTest, TheSteeringLimitNarrowsWithSpeed) {
    EXPECT_FLOAT_EQ(SpeedSteerAngle(1, 25, 0, 25), 25);
    EXPECT_FLOAT_EQ(SpeedSteerAngle(1, 25, 25, 25), 25);
    EXPECT_FLOAT_EQ(SpeedSteerAngle(1, 25, 50, 25), 12.5f);
    EXPECT_FLOAT_EQ(SpeedSteerAngle(-0.5f, 25, 100, 25), -3.125f);
    EXPECT_FLOAT_EQ(EngineEfficiency(0), 0.6f);
    EXPECT_FLOAT_EQ(EngineEfficiency(1800), 1.0f);
    EXPECT_FLOAT_EQ(EngineEfficiency(1e6f), 0.05f);
}

class DrivingWorld : public CharacterWorld {
  protected:
    // A car on flat ground: a box body on four wheel points, its traffic status `status`.
    VehicleControl* Car(VehicleStatus status, Vec3 pos = {0, 0.5f, 0}, bool wheels = true) {
        SceneObject* car = world.CreateObject("Car");
        car->SetActive(false);
        car->transform().SetPosition(pos);
        car->layer = Layer("Vehicle");
        auto* body = car->Add<RigidBody>();
        body->SetMass(1000);
        auto* box = car->Add<BoxCollider>();
        box->SetSize({1.8f, 0.8f, 4});
        box->SetCenter({0, 0.5f, 0});
        car->Add<AIVehicle>()->vehicleStatus = status;
        auto* vc = car->Add<VehicleControl>();
        const Vec3 at[] = {
            {0.8f, 0.4f, 1.4f}, {-0.8f, 0.4f, 1.4f}, {0.8f, 0.4f, -1.4f}, {-0.8f, 0.4f, -1.4f}};
        Ref<Transform>* refs[] = {&vc->carWheels.wheels.frontRight, &vc->carWheels.wheels.frontLeft,
                                  &vc->carWheels.wheels.backRight, &vc->carWheels.wheels.backLeft};
        for (int i = 0; i < (wheels ? 4 : 3); ++i) {
            SceneObject* w = world.CreateObject("W" + std::to_string(i), &car->transform());
            w->transform().SetLocalPosition(at[i]);
            *refs[i] = &w->transform();
        }
        vc->carSetting.carPower = 40;
        vc->carSetting.brakePower = 3000;
        car->SetActive(true);
        return vc;
    }
};

TEST_F(DrivingWorld, AnAutomaticCarShiftsIntoFirstAndUpThroughTheGearsThenBrakes) {
    Ground(5);
    VehicleControl* car = Car(VehicleStatus::Player);
    Frames(10);
    EXPECT_EQ(car->currentGear, 0);  // starts on the reverse ratio
    input().SetAxis("Vertical", 1);
    Frames(40);  // shift delay of one second after each change
    EXPECT_GE(car->currentGear, 2);
    EXPECT_GT(car->speed, 20);
    const AIVehicle* ai = car->Get<AIVehicle>();
    EXPECT_EQ(ai->currentGear, car->currentGear);  // the dashboard copy
    EXPECT_FLOAT_EQ(ai->vehicleSpeed, car->speed);
    // Pulling back brakes; the car stops within a plausible distance and stays upright.
    const float z0 = car->transform().position().z;
    input().SetAxis("Vertical", -1);
    int frames = 0;
    while (car->speed > 1 && frames < 200) {
        Frames(1);
        ++frames;
    }
    EXPECT_LT(frames, 100);
    EXPECT_LT(car->transform().position().z - z0, 40);
    EXPECT_GT(car->transform().up().y, 0.95f);
}

TEST_F(DrivingWorld, ATurnAtSpeedKeepsTheCarOnItsWheels) {
    Ground(8);
    VehicleControl* car = Car(VehicleStatus::Player, {0, 0.5f, -60});
    input().SetAxis("Vertical", 1);
    Frames(60);
    input().SetAxis("Horizontal", 1);
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        ASSERT_GT(car->transform().up().y, 0.9f) << "frame " << i;
    }
}

TEST_F(DrivingWorld, ASuddenStopLoosensTheTyres) {
    Ground(5);
    VehicleControl* car = Car(VehicleStatus::EmptyOn);
    Frames(5);
    car->lastSpeed = 60;  // as if it had been doing 60 a step ago and hit a wall
    car->slip = 1;
    world.Frame(kFrame);
    EXPECT_GT(car->slip, 3.0f);  // 60 / 15, eased a little by the same step
    auto* wheel = car->wheels[0].collider.get();
    EXPECT_LT(wheel->forwardFriction.stiffness, car->carSetting.stiffness / 3);
}

TEST_F(DrivingWorld, ParkedCarsIgnoreTheControlsAndCarsWithMissingWheelsWarn) {
    Ground(3);
    VehicleControl* parked = Car(VehicleStatus::EmptyOff);
    input().SetAxis("Vertical", 1);
    Frames(30);
    EXPECT_LT(parked->speed, 1);
    EXPECT_FALSE(parked->Get<AIVehicle>()->AIActive);
    Log::ResetCounts();
    VehicleControl* broken = Car(VehicleStatus::Player, {10, 0.5f, 0}, false);
    Frames(10);
    EXPECT_GE(Log::Counts().warnings, 1);
    EXPECT_TRUE(broken->wheels.size() == 3);
}

// Everything a parked car's step eases or sets by itself (not what follows the body's pose), to
// compare two runs exactly.
std::vector<float> StepState(const VehicleControl& car) {
    std::vector<float> v = {car.slip,     car.slip2,      car.wantedRPM,
                            car.motorRPM, car.powerShift, car.curTorque,
                            car.speed,    car.lastSpeed,  static_cast<float>(car.currentGear)};
    for (const WheelComponent& w : car.wheels) {
        const PhysicsWheel& c = *w.collider;
        v.insert(v.end(), {c.forwardFriction.stiffness, c.sidewaysFriction.stiffness,
                           c.sidewaysFriction.extremumValue, c.sidewaysFriction.extremumSlip,
                           c.brakeTorque, c.motorTorque, c.steerAngle, w.rotation2});
    }
    return v;
}

TEST_F(DrivingWorld, AParkedCarLeftAloneRestsInTheStateItsStepsSettleToUntilSomethingComes) {
    // A parked car dropped in place with its tyres loosened by a crash, the engine still turning
    // and the boost spent: easing all that back takes many seconds of steps. Run one step a frame
    // for 50 s, once as it is and once with a touch too small to loosen anything on every step,
    // which keeps the car from resting: both end in exactly the same state.
    enum class Wake { Push, HeroGetsIn, Bump };
    auto parked = [&](bool mayRest) {
        Clear();
        Ground(3);
        VehicleControl* car = Car(VehicleStatus::EmptyOff);
        Frames(5);
        car->slip = 2;
        car->motorRPM = 1500;
        car->powerShift = 40;
        for (int i = 0; i < 2500; ++i) {
            if (!mayRest) car->slip2 = 1e-6f;
            world.Frame(world.time().stepTime);
        }
        EXPECT_TRUE(car->myRigidbody->IsSleeping());
        return car;
    };
    const std::vector<float> settled = StepState(*parked(false));
    for (Wake wake : {Wake::Push, Wake::HeroGetsIn, Wake::Bump}) {
        SCOPED_TRACE(static_cast<int>(wake));
        VehicleControl* car = parked(true);
        EXPECT_EQ(StepState(*car), settled);
        EXPECT_NEAR(car->slip, 0.01f, 1e-6f);
        // Resting, the steps leave the car alone.
        car->wheels[0].collider->brakeTorque = 0;
        Frames(2);
        EXPECT_EQ(car->wheels[0].collider->brakeTorque, 0);
        car->wheels[0].collider->brakeTorque = 1000;

        switch (wake) {
            case Wake::Push:
                car->myRigidbody->SetVelocity({0, 0, 3});
                Frames(1);
                EXPECT_GT(car->speed, 1);
                break;
            case Wake::HeroGetsIn:
                car->Get<AIVehicle>()->vehicleStatus = VehicleStatus::Player;
                input().SetAxis("Vertical", 1);
                Frames(40);
                EXPECT_GT(car->speed, 10);
                input().SetAxis("Vertical", 0);
                break;
            case Wake::Bump: {
                // The hero drives another car into it: its tyres loosen and its step takes over
                // again.
                Car(VehicleStatus::Player, {0, 0.5f, -9});
                input().SetAxis("Vertical", 1);
                int frames = 0;
                for (; car->slip2 == 0 && frames < 100; ++frames) Frames(1);
                input().SetAxis("Vertical", 0);
                EXPECT_GT(car->slip2, 0);
                Frames(1);
                EXPECT_GT(car->speed, 0.1f);
                break;
            }
        }
    }
}

TEST_F(DrivingWorld, TheRotorBelowFlyingSpeedHandsTheBodyBackToGravity) {
    Ground(3);
    SceneObject* h = world.CreateObject("Heli");
    h->SetActive(false);
    h->transform().SetPosition({0, 10, 0});
    auto* body = h->Add<RigidBody>();
    body->SetMass(1000);
    h->Add<BoxCollider>()->SetSize({2, 2, 4});
    h->Add<AudioSource>()->playOnAwake = false;
    auto* rotor = h->Add<Rotator>();
    h->Add<HeliAudioManager>();
    auto* move = h->Add<Movement>();
    move->fanRotationSpeed = 10;
    move->moveOnPercentage = 0.8f;
    move->movementSmoothness = 0.5f;
    move->upDownSmoothness = 0.5f;
    auto* controls = h->Add<HeliControls>();
    h->SetActive(true);
    controls->engineEnabled = true;
    Frames(30);  // 0.2 a frame: flying after 40 frames
    EXPECT_FALSE(move->Flying());
    EXPECT_LT(h->transform().position().y, 10);  // falling
    Frames(30);
    EXPECT_TRUE(move->Flying());
    EXPECT_FALSE(body->useGravity());
    const float y = h->transform().position().y;
    Frames(20);
    EXPECT_NEAR(h->transform().position().y, y, 0.2f);  // hovers with no input
    controls->engineEnabled = false;
    Frames(30);
    EXPECT_FALSE(move->Flying());
    EXPECT_TRUE(body->useGravity());
    EXPECT_LT(rotor->currentRotationSpeed, 10 * 0.8f);
}

TEST_F(DrivingWorld, TheBigMapDragPansByTheDragDistanceAndClosingRestoresTheControls) {
    SceneObject* cam = world.CreateObject("BigMapCamera");
    cam->transform().SetPosition({10, 200, 20});
    auto* big = cam->Add<Camera>();
    big->orthographicSize = -300;
    SceneObject* plane = world.CreateObject("MapPlane");
    auto* mover = plane->Add<MoveMap>();
    mover->bigMapView = big;
    mover->SetEnabled(false);
    SceneObject* map = world.CreateObject("BigMap");
    map->SetActive(false);
    auto* ui = world.CreateObject("UI")->Add<GameUI>();
    ui->mapUI.bigMapView = big;
    ui->mapUI.mapPlane = &plane->transform();
    ui->panels.bigMap = map;
    Frames(1);
    ui->ShowBigMap(true);
    EXPECT_TRUE(map->activeInScene());
    EXPECT_TRUE(mover->enabled());
    mover->PointerDown();
    mover->Drag(0.4f, -0.2f);
    mover->Drag(0.4f, -0.2f);
    const Vec3 p = cam->transform().position();
    EXPECT_NEAR(p.x, 10 - 25 * 0.8f, 1e-3f);
    EXPECT_NEAR(p.z, 20 + 25 * 0.4f, 1e-3f);
    ui->MapSize(-2000);
    Frames(1);
    EXPECT_FLOAT_EQ(big->orthographicSize, -1200);
    ui->ShowBigMap(false);
    EXPECT_FALSE(map->activeInScene());
    EXPECT_FALSE(mover->enabled());
}

}  // namespace
}  // namespace hc::test
