// Getting into and out of vehicles, the manual gearbox, water and the bike's body, on small
// fixture scenes with the shipped vehicle templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/physics/PhysicsWheel.h"
#include "tests/vehicles/CharacterWorld.h"
#include "vehicles/AIContoller.h"
#include "vehicles/AIVehicle.h"
#include "vehicles/BikeControl.h"
#include "vehicles/CarComponents.h"
#include "vehicles/DriveVehicle.h"
#include "vehicles/HeliControls.h"
#include "vehicles/VehicleControl.h"

namespace hc::test {
namespace {

// Supplies vehicles spawned from templates, a hero wired up for driving, and helpers that press
// the interaction button and wait for a state.
class VehicleEntryWorld : public CharacterWorld {
  protected:
    // A template that fails to load records a test failure with the loader's message, but the test
    // carries on and gets null. Callers that go on to use the object should assert on it first.
    SceneObject* FromTemplate(const std::string& file, Vec3 pos) {
        std::string err;
        SceneObject* tpl = world.scenes().LoadTemplate(file, err);
        EXPECT_NE(tpl, nullptr) << err;
        return tpl ? world.Spawn(*tpl, pos, math::kIdentity) : nullptr;
    }
    // The hero standing on the handle trigger of a vehicle at the origin, with both cameras.
    DriveVehicle* HeroAt(const Vec3& pos) {
        SceneObject* cam = MainCamera({0, 3, -8}, {10, 0, 0});
        auto* vcam = cam->Add<VehicleCamera>();
        // The vehicle camera starts disabled so that the player camera is in charge while the hero
        // is on foot. Getting in and out swaps the two through the references stored in the
        // manager below.
        vcam->SetEnabled(false);
        auto* manager = world.CreateObject("Traffic")->Add<AIContoller>();
        manager->playerCamera = cam->Get<PlayerCamera>();
        manager->vehicleCamera = vcam;
        Hub();
        SceneObject* hero = Hero(pos);
        cam->Get<PlayerCamera>()->target = &hero->transform();
        auto* dv = hero->Add<DriveVehicle>();
        // The entry code reaches the hero's body, collider and controls through these references,
        // so they have to be filled before the first press.
        CharacterComponents& c = dv->characterComponents;
        c.myRigidbody = hero->Get<RigidBody>();
        c.myCollider = hero->Get<CapsuleCollider>();
        c.myThirdPersonCharacter = hero->Get<ThirdPersonCharacter>();
        c.myThirdPersonUserControl = hero->Get<ThirdPersonUserControl>();
        return dv;
    }
    // Down for one frame and up for one, so two calls in a row count as two separate presses.
    // Whatever is checked after a call is already two frames on from the start of the press.
    void Press() {
        input().SetButton("VehicleInteraction", true);
        Frames(1);
        input().SetButton("VehicleInteraction", false);
        Frames(1);
    }
    // Runs frames until `done` holds (at most `limit`); false when it never did.
    template <class F>
    bool Until(F done, int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            // Testing before the frame means a condition that already holds costs no time. The
            // check after the loop covers the result of the last frame.
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
};

TEST_F(VehicleEntryWorld, TheHeroGetsIntoACarSitsDrivesAndGetsOutAgain) {
    Ground(3);
    SceneObject* car = FromTemplate("templates/car.json", {0, 0, 0});
    ASSERT_NE(car, nullptr);
    auto* seat = car->Get<CarComponents>();
    DriveVehicle* dv = HeroAt(seat->handleTrigger->position() + Vec3{0, -0.9f, 0});
    Frames(5);
    Press();
    // Fatal on purpose: every wait below depends on the entry having begun.
    ASSERT_TRUE(dv->gettingOnCar);
    // Pressing again during the entry changes nothing.
    Press();
    EXPECT_TRUE(dv->gettingOnCar);
    ASSERT_TRUE(Until([&] { return dv->playerCarStatus == PlayerCarStatus::RollDoor; }));
    // The closed door has an identity local rotation, so the angle from identity measures how far
    // it is open.
    EXPECT_GT(std::fabs(math::Angle(seat->door->localRotation(), math::kIdentity)), 30);  // open
    ASSERT_TRUE(Until([&] { return dv->playerCarStatus == PlayerCarStatus::Sit; }));
    Frames(2);
    EXPECT_LT(math::Angle(seat->door->localRotation(), math::kIdentity), 1);  // shut again
    // The hero is parented to the seat and its body made kinematic, so it moves with the car
    // instead of being pushed about by physics. User control is off so that input no longer walks
    // the hero.
    EXPECT_EQ(dv->transform().parent(), seat->sitPoint.get());
    EXPECT_FALSE(dv->characterComponents.myThirdPersonUserControl->enabled());
    EXPECT_TRUE(dv->characterComponents.myRigidbody->isKinematic());
    EXPECT_EQ(car->Get<AIVehicle>()->vehicleStatus, VehicleStatus::Player);
    EXPECT_TRUE(AIContoller::manager()->vehicleCamera->enabled());
    EXPECT_FALSE(AIContoller::manager()->playerCamera->enabled());
    EXPECT_FALSE(seat->driving);
    // An exit request before the seat animation has ended is ignored.
    Press();
    EXPECT_EQ(dv->playerCarStatus, PlayerCarStatus::Sit);
    // The refused request came 2 frames after Sit began. With its own 2 frames and these 25, the
    // next one comes 29 frames after, when the seat animation is over.
    Frames(25);
    Press();
    EXPECT_EQ(dv->playerCarStatus, PlayerCarStatus::OutCar);
    // The vehicle's status changes as soon as the exit begins, not when the hero is out.
    EXPECT_EQ(car->Get<AIVehicle>()->vehicleStatus, VehicleStatus::EmptyOn);
    ASSERT_TRUE(Until([&] { return !dv->gettingOnCar; }));
    // From here on, each change made by the entry must be undone: parent, user control, kinematic
    // body and camera. The hero must also stand upright again, whatever its pose in the seat.
    EXPECT_EQ(dv->transform().parent(), nullptr);
    EXPECT_TRUE(dv->characterComponents.myThirdPersonUserControl->enabled());
    EXPECT_FALSE(dv->characterComponents.myRigidbody->isKinematic());
    EXPECT_NEAR(dv->transform().up().y, 1, 1e-4f);
    EXPECT_TRUE(AIContoller::manager()->playerCamera->enabled());
}

TEST_F(VehicleEntryWorld, LeavingTheHelicopterSwitchesItsEngineOffWhenTheExitEnds) {
    Ground(3);
    SceneObject* heli = FromTemplate("templates/helicopter.json", {0, 0, 0});
    ASSERT_NE(heli, nullptr);
    auto* seat = heli->Get<CarComponents>();
    auto* controls = heli->Get<HeliControls>();
    DriveVehicle* dv = HeroAt(seat->handleTrigger->position() + Vec3{0, -1.0f, 0});
    Frames(5);
    Press();
    ASSERT_TRUE(dv->gettingOnCar);
    // The engine starts with the entry itself, well before the hero sits.
    EXPECT_TRUE(controls->engineEnabled);
    ASSERT_TRUE(Until([&] { return dv->playerCarStatus == PlayerCarStatus::Sit; }));
    Frames(25);
    Press();
    ASSERT_EQ(dv->playerCarStatus, PlayerCarStatus::OutCar);
    EXPECT_TRUE(controls->engineEnabled);  // still running during the exit animation
    // CloseDoor follows OutCar and is the state in which the engine has to be off.
    ASSERT_TRUE(Until([&] { return dv->playerCarStatus == PlayerCarStatus::CloseDoor; }));
    EXPECT_FALSE(controls->engineEnabled);
}

TEST_F(VehicleEntryWorld, TheManualGearboxStepsThroughReverseNeutralAndTheGears) {
    Ground(3);
    SceneObject* car = FromTemplate("templates/car.json", {0, 0, 0});
    auto* vc = car->Get<VehicleControl>();
    vc->carSetting.automaticGear = false;
    // Gear 0 has two meanings, told apart by NeutralGear: true is neutral and false is reverse.
    // The test starts in neutral.
    vc->NeutralGear = true;
    vc->currentGear = 0;
    struct Step {
        bool up;
        int gear;
        bool neutral;
    };
    // Shift delays are waited out between the steps.
    const Step steps[] = {{true, 1, false}, {true, 2, false},  {false, 1, false},
                          {false, 0, true}, {false, 0, false}, {false, 0, false},
                          {true, 0, true},  {true, 1, false}};
    for (const Step& s : steps) {
        Frames(21);
        s.up ? vc->ShiftUp() : vc->ShiftDown();
        EXPECT_EQ(vc->currentGear, s.gear);
        EXPECT_EQ(vc->NeutralGear, s.neutral);
    }
    // A second change within the delay is refused.
    vc->ShiftUp();
    EXPECT_EQ(vc->currentGear, 1);
}

TEST_F(VehicleEntryWorld, DrivingIntoWaterRestartsTheScene) {
    const auto dir = std::filesystem::temp_directory_path() / "hc_water_test";
    std::filesystem::create_directories(dir);
    const auto file = dir / "water.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the scene is loaded from it. The road ends at z = 20, where the water begins with its
    // surface level with the road, so the car has 6 units to drive from z = 14.
    std::ofstream(file) << R"({ "name": "WaterEdge", "objects": [
      { "name": "Road", "layer": "Ground", "position": [0, -0.5, 0],
        "components": [ { "type": "BoxCollider", "size": [20, 1, 40] } ] },
      { "name": "Water", "tag": "Water", "layer": "Water", "position": [0, -1.5, 40],
        "components": [ { "type": "BoxCollider", "size": [20, 3, 40] } ] },
      { "template": "templates/car.json", "name": "Car", "position": [0, 0.1, 14],
        "set": { "AIVehicle": { "vehicleStatus": "Player" } } } ] })";
    ASSERT_TRUE(world.scenes().LoadSceneNow(file.string()).ok());
    input().SetAxis("Vertical", 1);
    SceneObject* first = SceneObject::Find("/Car");
    ASSERT_NE(first, nullptr);
    // The reference turns empty once the car is destroyed, which is how the loop notices the
    // restart. The raw pointer must not be used after that.
    Ref<SceneObject> old(first);
    bool restarted = false;
    for (int i = 0; i < 100 && !restarted; ++i) {
        Frames(1);
        restarted = !old;  // the scene's objects were replaced
    }
    EXPECT_TRUE(restarted);
    SceneObject* again = SceneObject::Find("/Car");
    ASSERT_NE(again, nullptr);
    // The throttle is still held, so the bound leaves 2 units beyond the start at 14 for any
    // movement after the reload.
    EXPECT_LT(again->transform().position().z, 16);  // back at its start
    std::filesystem::remove_all(dir);
}

TEST_F(VehicleEntryWorld, ABikeFlippedPastNinetyDegreesIsHeldOnItsBack) {
    Ground(3);
    SceneObject* bike = FromTemplate("templates/bike.json", {0, 0.2f, 0});
    auto* bc = bike->Get<BikeControl>();
    Frames(3);
    // A roll of 120 degrees is past 90, so the bike is expected to settle at 180 rather than
    // return upright.
    bike->transform().SetEuler({0, 0, 120});
    Frames(1);
    EXPECT_FLOAT_EQ(bc->flipRotate, 180);
    EXPECT_NEAR(bike->transform().euler().z, 180, 1);
    // Lifted off the ground, it falls with its centre of mass moved up.
    bike->transform().SetPositionAndRotation({0, 6, 0}, math::kIdentity);
    Frames(1);
    EXPECT_FALSE(bc->grounded);
    EXPECT_NEAR(bike->Get<RigidBody>()->centerOfMass().y, 0.2f, 1e-4f);
}

TEST_F(VehicleEntryWorld, BadDesignerValuesWarnAndNeverCrash) {
    Ground(3);
    // Clears earlier counts so that the total checked at the end covers this test alone.
    Log::ResetCounts();
    SceneObject* car = FromTemplate("templates/car.json", {0, 0, 0});
    // No gears at all: the car warns at creation and its steps run on.
    auto* vc = car->Get<VehicleControl>();
    vc->carSetting.gears.clear();
    // Gear 3 now points past the end of an empty list, and the throttle below makes the car's
    // steps run with it.
    vc->currentGear = 3;
    input().SetAxis("Vertical", 1);
    Frames(10);
    // NaN is unequal even to itself, so this comparison fails exactly when the value is NaN.
    EXPECT_EQ(vc->motorRPM, vc->motorRPM);  // not NaN
    // A car without its seat point and handle trigger: a warning naming the field.
    SceneObject* bare = world.CreateObject("Bare");
    bare->Add<CarComponents>();
    // Checked before any frame runs, so the warnings have to be logged by the time the component
    // is added. The lower bound allows for additional ones.
    EXPECT_GE(Log::Counts().warnings, 2);
    Frames(2);
}

}  // namespace
}  // namespace hc::test
