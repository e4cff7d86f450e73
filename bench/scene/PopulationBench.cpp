// Frame cost of the play scene (City) headless as an idle population grows: parked cars and
// standing people added in steps of about 11,800 objects (0, 1x, 2x, 4x). Prints ms per frame and
// what the population adds over the empty scene; an idle object should cost next to nothing and
// the added cost should grow in step with the population.
// Usage: population_bench [FRAMES] [MULTIPLES...] [streets=off]
// streets=off keeps the traffic spawners from filling the streets (no street cars or walkers)
// and from looking for places to, so that the scene's own cost shows apart from its street life.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "bench/common/BenchDir.h"
#include "bench/common/FrameTimes.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/DataDir.h"
#include "engine/world/World.h"
#include "vehicles/AIContoller.h"
#include "vehicles/CreateAI.h"

using namespace hc;

namespace {

constexpr size_t kObjectsPerStep = 11800;

struct Result {
    int multiple = 0;
    size_t objects = 0;
    double mean = 0, median = 0;
};

bool Populate(World& world, int multiple) {
    if (multiple == 0) return true;
    std::string e1, e2;
    SceneObject* car = world.scenes().LoadTemplate("templates/car.json", e1);
    SceneObject* person = world.scenes().LoadTemplate("templates/humanoid_pedestrian.json", e2);
    if (!car || !person) {
        std::printf("templates missing: %s %s\n", e1.c_str(), e2.c_str());
        return false;
    }
    const size_t before = world.objectCount();
    const size_t target = before + kObjectsPerStep * static_cast<size_t>(multiple);
    // Cars and people alternate on a square grid around the hero's start, 4 m apart. Cars lie
    // across the grid's rows (a 4.2 m car along a row would touch the next one) and nothing is
    // put where something solid already stands, so that the population really stands idle.
    const int side = static_cast<int>(std::ceil(std::sqrt(1.0 * kObjectsPerStep * multiple / 12)));
    for (int i = 0; world.objectCount() < target; ++i) {
        Vec3 p{(i % side - side / 2) * 4.0f, 0.0f, (i / side - side / 2) * 4.0f};
        if (Physics::AnyInSphere(p + Vec3{0, 1.5f, 0}, 1.2f, LayerMask::Everything(),
                                 TriggerHits::Ignore))
            continue;
        if (i % 2 == 0)
            world.Spawn(*car, p, math::Euler(0, 90.0f + (i % 4) * 90.0f, 0));
        else
            world.Spawn(*person, p, math::Euler(0, (i * 37) % 360, 0));
    }
    return true;
}

bool Measure(int multiple, int frames, bool streets, const std::string& assets, Result& out) {
    bench::BenchDir dir("herocity-population-bench");
    RunOptions o;
    o.headless = true;
    o.scene = "City";
    o.assets = assets;
    o.dataDir = dir.path();
    SetDataDirOverride(dir.path());
    World world;
    if (SetUpWorld(world, o) != 0) return false;
    // The maxima in force are taken from the configured ones when the manager is made and
    // again in its Update, which may run after the spawners in the first frame: both go to 0, or
    // the first frame still fills the streets. The spawners are switched off as well, so that
    // their search for spawn places (which runs whatever the counts) stays out of the figure.
    if (!streets) {
        if (AIContoller* traffic = AIContoller::manager())
            traffic->maxCars = traffic->maxPeople = traffic->maxVehicles = traffic->maxHumans = 0;
        for (CreateAI* spawner : world.Live<CreateAI>())
            spawner->createVehicles = spawner->createHumans = false;
    }
    const float dt =
        1.0f /
        static_cast<float>(world.platform().frameRate() > 0 ? world.platform().frameRate() : 20);
    for (int i = 0; i < 5; ++i) world.Frame(dt);
    if (!Populate(world, multiple)) return false;
    for (int i = 0; i < 10; ++i) world.Frame(dt);  // settle: starts, first animation poses
    const bench::FrameSummary t = bench::TimeFrames(world, frames, dt);
    out = {multiple, world.objectCount(), t.mean, t.median};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 100;
    std::vector<int> multiples;
    bool streets = true;
    bool framesSeen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "streets=off") {
            streets = false;
            continue;
        }
        char* end = nullptr;
        const long n = std::strtol(a.c_str(), &end, 10);
        if (a.empty() || *end != '\0' || n < 0) {
            std::fprintf(stderr,
                         "population_bench: '%s' is not a count (usage: population_bench "
                         "[FRAMES] [MULTIPLES...] [streets=off])\n",
                         argv[i]);
            return 2;
        }
        if (!framesSeen) {
            frames = static_cast<int>(n);
            framesSeen = true;
        } else {
            multiples.push_back(static_cast<int>(n));
        }
    }
    if (multiples.empty()) multiples = {0, 1, 2, 4};
    Log::SetConsoleLevel(LogLevel::Warning);
    RegisterGameComponents();
    const std::string assets = FindAssets("", argv[0]);

    std::vector<Result> results;
    for (int m : multiples) {
        Result r;
        if (!Measure(m, frames, streets, assets, r)) return 1;
        results.push_back(r);
    }
    std::printf("play scene (City)%s with an idle population, headless, %d frames each\n",
                streets ? "" : " without street life", frames);
    std::printf("%-10s %9s %12s %12s %14s\n", "population", "objects", "mean ms", "median ms",
                "added ms");
    const Result* base = nullptr;
    const Result* one = nullptr;
    for (const Result& r : results) {
        if (r.multiple == 0) base = &r;
        if (r.multiple == 1) one = &r;
    }
    for (const Result& r : results) {
        char added[32] = "-";
        if (base && r.multiple > 0)
            std::snprintf(added, sizeof added, "%.3f", r.median - base->median);
        std::printf("%-10s %9zu %12.3f %12.3f %14s\n", (std::to_string(r.multiple) + "x").c_str(),
                    r.objects, r.mean, r.median, added);
    }
    if (base && one && one->median > base->median)
        for (const Result& r : results)
            if (r.multiple > 1)
                std::printf("%dx population adds %.2fx what 1x adds\n", r.multiple,
                            (r.median - base->median) / (one->median - base->median));
    return 0;
}
