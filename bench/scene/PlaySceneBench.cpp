// Frame cost of the play scene, headless, with the hero walking, climbing and swinging on the rope
// (the scripted run of assets/input/hero_climb_grapple.json). Usage: play_scene_bench [FRAMES]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "bench/common/BenchDir.h"
#include "bench/common/FrameTimes.h"
#include "engine/log/Log.h"
#include "engine/store/DataDir.h"
#include "engine/world/World.h"

using namespace hc;

// Loads the City scene with a scripted input file, then times a fixed number of frames and prints
// load time apart from frame cost. The data folder is redirected and the components registered
// before the world is set up.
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
    // Started after registration, so the load figure covers only the world's set-up.
    auto t0 = std::chrono::steady_clock::now();
    if (SetUpWorld(world, o) != 0) return 1;
    double load = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Steps are fixed at 0.05 s, so the default 580 frames play 29 s of game time at any speed.
    const bench::FrameSummary t = bench::TimeFrames(world, frames, 0.05f);
    std::printf(
        "play scene (City, %zu objects): load %.0f ms; frame %.3f ms mean, %.3f ms median, %.3f ms "
        "worst over %d frames\n",
        world.objectCount(), load * 1000, t.mean, t.median, t.worst, frames);
    return 0;
}
