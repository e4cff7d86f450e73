// Frame cost of a street fight in the play scene, headless: 20 people falling as ragdolls, 10 cars
// burning down and exploding, 5 rocket blasts and a steady stream of bullets in flight.
// Usage: fight_bench [FRAMES] [PARTS]
// Besides the wall-clock figures it prints the thread's CPU time a frame, which other programs
// sharing the core do not inflate.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "bench/common/FrameTimes.h"
#include "city/NPCHealthManager.h"
#include "city/VehicleHealthManager.h"
#include "engine/anim/RagdollController.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/DataDir.h"
#include "engine/world/World.h"

using namespace hc;

namespace {

SceneObject* Template(World& world, const char* path) {
    std::string err;
    SceneObject* t = world.scenes().LoadTemplate(path, err);
    if (!t) std::fprintf(stderr, "%s\n", err.c_str());
    return t;
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::stoi(argv[1]) : 300;
    // Optional second argument: which parts of the fight run, as letters (r ragdolls, c cars,
    // x rockets, b bullets); all by default.
    const std::string parts = argc > 2 ? argv[2] : "rcxb";
    const auto has = [&](char c) { return parts.find(c) != std::string::npos; };
    Log::SetConsoleLevel(LogLevel::Warning);
    RunOptions o;
    o.headless = true;
    o.scene = "City";
    o.assets = FindAssets("", argv[0]);
    SetDataDirOverride("/tmp/herocity-fight-bench");
    RegisterGameComponents();
    World world;
    if (SetUpWorld(world, o) != 0) return 1;
    world.Frame(0.05f);

    SceneObject* person = Template(world, "templates/person.json");
    SceneObject* bullet = Template(world, "templates/bullet.json");
    SceneObject* rocket = Template(world, "templates/rocket.json");
    SceneObject* car = world.Find("/WreckCar2");
    if (!person || !bullet || !rocket || !car) return 1;

    // The stretch of street between the second and third junction south of the start, where
    // nothing is parked: people in four rows, cars parked along both kerbs. Nothing of the fight
    // may start inside something already standing there (a person in a parked car falls off it,
    // a car on top of another never comes to rest).
    const Vec3 street{0, 0, -87};
    const auto place = [&](const Vec3& at) {
        if (Physics::AnyInSphere(at + Vec3{0, 1.0f, 0}, 0.9f, LayerMask::Everything(),
                                 TriggerHits::Ignore))
            std::fprintf(stderr, "something stands where the fight puts an object (%.1f %.1f)\n",
                         at.x, at.z);
        return at;
    };
    std::vector<NPCHealthManager*> people;
    std::vector<Ref<RagdollController>> ragdolls;
    for (int i = 0; i < (has('r') ? 20 : 0); ++i) {
        SceneObject* p = world.Spawn(
            *person, place(street + Vec3{-5.0f + (i % 5) * 2.5f, 0.05f, -2.0f - (i / 5) * 2.5f}),
            math::kIdentity);
        p->SetActive(true);
        people.push_back(p->Get<NPCHealthManager>());
        ragdolls.emplace_back(p->Get<RagdollController>());
    }
    std::vector<VehicleHealthManager*> cars;
    for (int i = 0; i < (has('c') ? 10 : 0); ++i) {
        SceneObject* c = world.Spawn(
            *car, place(street + Vec3{i % 2 ? 5.6f : -5.6f, 0, -13.0f - (i / 2) * 6.0f}),
            math::kIdentity);
        c->SetActive(true);
        cars.push_back(c->Get<VehicleHealthManager>());
    }
    world.Frame(0.05f);
    for (NPCHealthManager* p : people) p->GetDamage(1000, nullptr);  // OnDie starts the ragdoll
    for (VehicleHealthManager* c : cars) c->GetDamage(80, nullptr);  // burning from here on

    bench::FrameTimes times;
    double cpuMs = 0;
    int shots = 0;
    int restFrame = -1;  // first frame on which every ragdoll lies still
    for (int i = 0; i < frames; ++i) {
        if (has('x') && i % 10 == 0 && i < 50) {
            SceneObject* r = world.Spawn(*rocket, street + Vec3{-3.0f + i * 0.15f, 1.0f, -20.0f},
                                         math::kIdentity);
            r->SetActive(true);
            world.Destroy(r);  // goes off where it is
        }
        for (int k = 0; k < (has('b') ? 2 : 0); ++k) {
            const float angle = float(shots++) * 0.7f;
            const Vec3 dir{std::sin(angle), 0, std::cos(angle)};
            SceneObject* b = world.Spawn(*bullet, street + Vec3{0, 1.3f, 0} + dir, math::kIdentity);
            b->SetActive(true);
            if (auto* body = b->Get<RigidBody>()) body->SetVelocity(dir * 60.0f);
            world.Destroy(b, 2);
        }
        const double cpuStart = ThreadCpuMs();
        times.Frame(world, 0.05f);
        cpuMs += ThreadCpuMs() - cpuStart;
        const bool allStill = std::all_of(ragdolls.begin(), ragdolls.end(),
                                          [](const auto& r) { return r.get() && r->atRest(); });
        if (allStill && restFrame < 0) restFrame = i;
    }
    const bench::FrameSummary summary = times.Summary();
    int exploded = 0;
    for (const auto& obj : world.objects())
        if (obj && obj->name == "Explosion" && obj->activeInScene()) ++exploded;
    std::printf(
        "fight in the play scene (20 ragdolls, 10 burning cars, 5 rockets, %d bullets fired, %d "
        "blasts still showing): frame %.3f ms mean, %.3f ms median, %.3f ms worst over %d frames; "
        "every ragdoll asleep by frame %d; cpu %.3f ms a frame\n",
        shots, exploded, summary.mean, summary.median, summary.worst, frames, restFrame,
        frames > 0 ? cpuMs / frames : 0.0);
    return 0;
}
