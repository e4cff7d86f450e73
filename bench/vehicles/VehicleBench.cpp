// Cost of driving: one physics step of 100 player-style cars on the wheel model and of 20 bikes
// (flat tiled ground, full throttle, steering), and ms per frame of the play scene while the hero
// drives the parked car down the street (assets/input/drive_car_around.json).
// Usage: vehicle_bench [FRAMES]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "core/RegisterGame.h"
#include "engine/input/InputSystem.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/ProjectSettings.h"
#include "engine/store/DataDir.h"
#include "engine/world/World.h"
#include "vehicles/AIVehicle.h"
#include "vehicles/BikeControl.h"
#include "vehicles/VehicleControl.h"

using namespace hc;

namespace {

// Lays tiles x tiles boxes of 80 m edge to edge, centred on the origin. With 6 tiles the centres
// run from -200 to 200 and the ground covers -240 to 240; with 4 it covers -160 to 160. The boxes
// are 1 m thick and sit at y -0.5, so the surface is at height 0, which the spawn heights below
// count from.
void Ground(World& w, int tiles) {
    for (int i = 0; i < tiles; ++i)
        for (int j = 0; j < tiles; ++j) {
            SceneObject* g = w.CreateObject("Ground");
            g->transform().SetPosition(
                {-tiles * 40.0f + 40 + 80.0f * i, -0.5f, -tiles * 40.0f + 40 + 80.0f * j});
            g->Add<BoxCollider>()->SetSize({80, 1, 80});
        }
}

// Vehicles driven as the street drivers do (their commands written to the traffic component).
void Drive(const std::vector<AIVehicle*>& ais, float steer) {
    for (AIVehicle* ai : ais) {
        ai->AIAccel = 1;
        ai->AISteer = steer;
    }
}

// Drive writes the commands once, before the clock starts, so neither the settling frames nor the
// writing are in the figure.
double StepMs(World& w, const std::vector<AIVehicle*>& ais, int frames) {
    for (int i = 0; i < 40; ++i) w.Frame(0.05f);  // settle and get going
    Drive(ais, 0.3f);
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        w.Frame(0.05f);
    }
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // The factor belongs to the 0.05 s frame above: 200 frames are 10 s of game time, so their
    // total is divided by 500 steps. Another frame length needs another factor.
    return ms / (frames * 2.5);  // 50 steps/s at 20 frames/s: 2.5 steps a frame
}

// Rows of ten, 40 m apart: 100 cars span -200 to 160 on both axes, inside the ground's 240 m edge.
// Car 111 would start a row at z 240, right on that edge, so a larger count needs more tiles too.
double Cars(int count, int frames) {
    World w;
    Ground(w, 6);
    std::vector<AIVehicle*> ais;
    for (int i = 0; i < count; ++i) {
        SceneObject* car = w.CreateObject("Car");
        // Kept inactive until the body, collider, status, wheels and power are all in place, so
        // that the car never runs half built.
        car->SetActive(false);
        car->transform().SetPosition(
            {-200.0f + 40.0f * (i % 10), 0.5f, -200.0f + 40.0f * (i / 10)});
        car->Add<RigidBody>()->SetMass(1000);
        auto* box = car->Add<BoxCollider>();
        box->SetSize({1.8f, 0.8f, 4});
        box->SetCenter({0, 0.5f, 0});
        auto* ai = car->Add<AIVehicle>();
        ai->vehicleStatus = VehicleStatus::AI;
        auto* vc = car->Add<VehicleControl>();
        const Vec3 at[] = {
            {0.8f, 0.4f, 1.4f}, {-0.8f, 0.4f, 1.4f}, {0.8f, 0.4f, -1.4f}, {-0.8f, 0.4f, -1.4f}};
        // Same order as the positions in at: entry k of one belongs to entry k of the other, with
        // right at +x and front at +z. Reordering only one of them would swap wheels.
        Ref<Transform>* refs[] = {&vc->carWheels.wheels.frontRight, &vc->carWheels.wheels.frontLeft,
                                  &vc->carWheels.wheels.backRight, &vc->carWheels.wheels.backLeft};
        for (int k = 0; k < 4; ++k) {
            SceneObject* wh = w.CreateObject("W", &car->transform());
            wh->transform().SetLocalPosition(at[k]);
            *refs[k] = &wh->transform();
        }
        vc->carSetting.carPower = 40;
        car->SetActive(true);
        ais.push_back(ai);
    }
    return StepMs(w, ais, frames);
}

// Built like the cars, inactive until complete, but in rows of five: 20 bikes span x -100 to 60
// and z -100 to 20, well within the 4 x 4 tiles.
double Bikes(int count, int frames) {
    World w;
    Ground(w, 4);
    std::vector<AIVehicle*> ais;
    for (int i = 0; i < count; ++i) {
        SceneObject* bike = w.CreateObject("Bike");
        bike->SetActive(false);
        bike->transform().SetPosition({-100.0f + 40.0f * (i % 5), 0.4f, -100.0f + 40.0f * (i / 5)});
        bike->Add<RigidBody>()->SetMass(250);
        auto* box = bike->Add<BoxCollider>();
        box->SetSize({0.5f, 0.8f, 2});
        box->SetCenter({0, 0.6f, 0});
        auto* ai = bike->Add<AIVehicle>();
        ai->vehicleStatus = VehicleStatus::AI;
        auto* bc = bike->Add<BikeControl>();
        // Wheel 0 is the front one at z 0.7, wheel 1 the back one at z -0.7; k picks the name, the
        // position and the reference together.
        for (int k = 0; k < 2; ++k) {
            SceneObject* wh = w.CreateObject(k ? "Back" : "Front", &bike->transform());
            wh->transform().SetLocalPosition({0, 0.3f, k ? -0.7f : 0.7f});
            (k ? bc->bikeWheels.wheels.wheelBack : bc->bikeWheels.wheels.wheelFront) =
                &wh->transform();
        }
        bc->bikeSetting.bikePower = 16;
        bc->bikeSetting.stiffness = 2.5f;
        bike->SetActive(true);
        ais.push_back(ai);
    }
    return StepMs(w, ais, frames);
}

}  // namespace

// FRAMES sets the length of the car and bike runs only; the play scene has fixed frame counts,
// because they follow the recorded drive.
int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::stoi(argv[1]) : 200;
    Log::SetConsoleLevel(LogLevel::Error);
    RegisterGameComponents();
    std::printf("100 cars: %.3f ms per physics step (the whole world step, wheel model included)\n",
                Cars(100, frames));
    std::printf("20 bikes: %.3f ms per physics step\n", Bikes(20, frames));

    RunOptions o;
    o.headless = true;
    o.scene = "City";
    o.assets = FindAssets("", argv[0]);
    // Built from o.assets, so it has to come after that is set.
    o.input = o.assets + "/input/drive_car_around.json";
    SetDataDirOverride("/tmp/herocity-vehicle-bench");
    World world;
    if (SetUpWorld(world, o) != 0) return 1;
    // 150 frames of 0.05 s are the first 7.5 s of the recording and stay untimed; the 90 timed
    // ones cover the next 4.5 s. A changed recording needs both counts matched to it again.
    for (int i = 0; i < 150; ++i) world.Frame(0.05f);  // walk up and get in
    std::vector<double> ms;
    for (int i = 0; i < 90; ++i) {  // driving down the street and braking
        auto a = std::chrono::steady_clock::now();
        world.Frame(0.05f);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a)
                         .count());
    }
    // Sorting puts the median at index 45 of 90 (the upper of the two middle values) and the worst
    // frame last.
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double m : ms) sum += m;
    std::printf("play scene while driving: %.3f ms mean, %.3f ms median, %.3f ms worst per frame\n",
                sum / ms.size(), ms[ms.size() / 2], ms.back());
    return 0;
}
