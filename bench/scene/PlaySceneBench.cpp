// Frame cost of the play scene, headless, with the hero walking, climbing and swinging on the rope
// (the scripted run of assets/input/hero_climb_grapple.json). Usage: play_scene_bench [FRAMES]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "bench/common/BenchDir.h"
#include "engine/log/Log.h"
#include "engine/store/DataDir.h"
#include "engine/world/World.h"

using namespace hc;

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::stoi(argv[1]) : 580;
    Log::SetConsoleLevel(LogLevel::Warning);
    RunOptions o;
    o.headless = true;
    o.scene = "City";
    o.assets = FindAssets("", argv[0]);
    o.input = o.assets + "/input/hero_climb_grapple.json";
    bench::BenchDir dir("herocity-play-bench");
    o.dataDir = dir.path();
    SetDataDirOverride(dir.path());
    RegisterGameComponents();
    World world;
    auto t0 = std::chrono::steady_clock::now();
    if (SetUpWorld(world, o) != 0) return 1;
    double load = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        auto a = std::chrono::steady_clock::now();
        world.Frame(0.05f);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a)
                         .count());
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double m : ms) sum += m;
    std::printf(
        "play scene (City, %zu objects): load %.0f ms; frame %.3f ms mean, %.3f ms median, %.3f ms "
        "worst over %d frames\n",
        world.objectCount(), load * 1000, sum / frames, sorted[sorted.size() / 2], sorted.back(),
        frames);
    return 0;
}
