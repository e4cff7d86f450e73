// A long random-input soak of the play scene, headless: 30,000 frames (25 minutes of game time)
// of walking, sprinting, jumping, crouching, looking round and shooting the rope at random, with
// the street traffic around. It fails (exit 1) on a non-finite value anywhere in the state, on
// memory that keeps growing, on a hero outside the city at the end, on a street car standing
// still for more than 60 s other than at a light or in the queue behind one, on a walking person
// off the navigation mesh, or on live counts that differ from what is in the scene; it prints
// the figures either way.
//   play_soak [FRAMES] [SEED]
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "engine/input/InputSystem.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/FallLimit.h"
#include "engine/store/DataDir.h"
#include "engine/world/World.h"
#include "vehicles/CityWatch.h"

using namespace hc;

namespace {

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::stoi(argv[1]) : 30000;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::stoul(argv[2])) : 1;
    Log::SetConsoleLevel(LogLevel::Warning);
    std::string dir = (std::filesystem::temp_directory_path() / "herocity-soak-XXXXXX").string();
    if (!mkdtemp(dir.data())) return 1;
    SetDataDirOverride(dir);  // the soak's saves and caches stay in a folder of its own

    RunOptions o;
    o.headless = true;
    o.scene = "City";
    o.assets = FindAssets("", argv[0]);
    RegisterGameComponents();
    int failures = 0;
    {
        World world;
        if (SetUpWorld(world, o) != 0) return 1;
        Input& input = InputSystem::Of(world);
        std::mt19937 rng(seed);
        auto chance = [&rng](double p) { return std::uniform_real_distribution<>(0, 1)(rng) < p; };
        auto pick = [&rng](int n) { return std::uniform_int_distribution<>(0, n - 1)(rng); };
        Log::Capture falls;  // the fall limit's lines say where the hero left the world
        std::vector<double> rss;
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<std::string> tapped;
        // The watcher looks once a second of game time; its whole-state look runs at the end.
        SceneObject* watcher = world.CreateObject("Soak Watch");
        CityWatch* watch = watcher->Add<CityWatch>();
        watch->wholeLookEvery = 0;
        for (int f = 0; f < frames; ++f) {
            for (const std::string& b : tapped) input.SetButton(b, false);
            tapped.clear();
            if (chance(1.0 / 40)) input.SetAxis("Horizontal", static_cast<float>(pick(3) - 1));
            if (chance(1.0 / 40)) input.SetAxis("Vertical", static_cast<float>(pick(3) - 1));
            if (chance(1.0 / 120)) input.SetButton("Sprint", chance(0.5));
            for (const char* b : {"Jump", "Fire1", "Fire2"})
                if (chance(1.0 / 90)) {
                    input.SetButton(b, true);
                    tapped.push_back(b);
                }
            if (chance(1.0 / 200)) input.SetControl(*input_control::FromName("c"), chance(0.3));
            if (chance(1.0 / 10)) input.SetMousePosition(Vec2(pick(960), pick(540)), true);
            world.Frame(0.05f);
            if ((f + 1) % 5000 == 0) rss.push_back(ResidentMegabytes());
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

        watch->LookAtWholeState();
        SceneObject* hero = world.Find("/Hero");
        FallLimit* limit = world.FindFirst<FallLimit>();
        const Vec3 p = hero ? hero->transform().position() : Vec3(NAN);
        const bool inside = hero && limit && p.x >= limit->areaMin.x - 5 &&
                            p.x <= limit->areaMax.x + 5 && p.z >= limit->areaMin.y - 5 &&
                            p.z <= limit->areaMax.y + 5 && p.y > limit->floorHeight;
        const double growth = rss.size() >= 2 ? rss.back() - rss[0] : 0;
        std::printf("play soak: %d frames in %.1f s (%.3f ms a frame), seed %u\n", frames, seconds,
                    seconds * 1000 / frames, seed);
        std::printf("  memory (MB, every 5000 frames):");
        for (double m : rss) std::printf(" %.1f", m);
        std::printf("; growth after the first sample %.1f MB\n", growth);
        std::printf(
            "  hero at (%.1f, %.1f, %.1f), %s; put back %d times; %d non-finite values%s%s\n", p.x,
            p.y, p.z, inside ? "inside the city" : "OUTSIDE the city", limit ? limit->putBack() : 0,
            watch->nonFinite, watch->nonFinite ? ", the first at " : "",
            watch->firstNonFinite.c_str());
        int shown = 0;
        for (const LogLine& l : falls.Lines())
            if (l.text.find("fell out of the world") != std::string::npos && shown++ < 5)
                std::printf("    %s\n", l.text.c_str());
        std::printf(
            "  traffic: longest stand away from a light %.0f s (%s); walkers off the mesh %d (%s), "
            "off their areas %d; count mismatches %d of %d looks\n",
            watch->longestStand,
            watch->longestStander.empty() ? "-" : watch->longestStander.c_str(), watch->offMesh,
            watch->offMeshWalker.empty() ? "-" : watch->offMeshWalker.c_str(), watch->offTheirAreas,
            watch->countFaults, watch->looks);
        if (watch->longestStand > 60 || watch->offMesh > 0 || watch->countFaults > 0) ++failures;
        if (watch->nonFinite > 0) ++failures;
        if (!inside) ++failures;
        if (growth > 64) {
            std::printf("  memory keeps growing\n");
            ++failures;
        }
    }
    std::filesystem::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
