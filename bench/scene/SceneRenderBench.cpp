// Frames per second of a game scene drawn through the engine (960 x 540): the scene as it is (its
// mission started from the briefing, as a player starts it), then
// with 100 cars and 200 people standing in it, then with 30 officers among them as well (the
// play scene's full population). Each line says where the time went: the frame on the main
// thread (game, our renderer and the GL driver's vertex work) and the wait for the picture, and
// the main thread's own processor time (which a loaded machine does not stretch as much as the
// wall clock), split into drawing and the rest, the game's own part of a frame; and the drawing
// thread's processor time (with free cores a frame takes about the larger of the two).
// Runs in a hidden window: under Xvfb or with SDL_VIDEODRIVER=offscreen.
// The GL work of drawing runs on the device's drawing thread, overlapping the game's next frame,
// as in play; `draw-thread=off` keeps it on the main thread.
// Usage: scene_render_bench [SCENE] [FRAMES] [SHOT_PREFIX] [draw-thread=off]
//        (SHOT_PREFIX-1.png ... per line; "" for none)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "app/Runner.h"
#include "bench/common/BenchDir.h"
#include "engine/log/Log.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/DataDir.h"
#include "engine/ui/UiDraw.h"
#include "engine/ui/Widgets.h"
#include "engine/world/World.h"

using namespace hc;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Processor time of the calling thread, seconds.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs `frames` frames and prints one line: frames per second, the split of a frame, and what
// the renderer drew in the last one.
void Measure(const char* label, World& w, RenderDevice& dev, int frames, const std::string& shot) {
    double frameTime = 0, presentTime = 0;
    const double cpu0 = ThreadSeconds(), thread0 = dev.DrawThreadSeconds();
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < frames; ++i) {
        dev.PollEvents();
        const Clock::time_point a = Clock::now();
        w.Frame(0.05f);
        frameTime += Seconds(a);
        if (i + 1 == frames && !shot.empty()) {
            std::string e;
            if (!dev.SavePng(shot, &e)) std::printf("%s\n", e.c_str());
        }
        const Clock::time_point b = Clock::now();
        dev.Present();
        presentTime += Seconds(b);
    }
    const double total = Seconds(t0);
    const double cpuFrame = (ThreadSeconds() - cpu0) / frames;
    dev.TakeContext();
    const double threadFrame = (dev.DrawThreadSeconds() - thread0) / frames;
    // The same picture drawn again without running the game: the renderer's and the driver's
    // share of a frame.
    RenderSystem& rs = w.GetOrAddSystem<RenderSystem>(dev);
    const int redraws = std::max(frames / 4, 1);
    const double cpu1 = ThreadSeconds();
    const Clock::time_point c = Clock::now();
    for (int i = 0; i < redraws; ++i) {
        rs.Draw(w, 1);
        dev.Present();
    }
    rs.Finish();
    const double drawTime = Seconds(c) / redraws;
    const double cpuDraw = (ThreadSeconds() - cpu1) / redraws;
    const RenderStats& st = rs.renderer().FrameStats();
    std::printf(
        "%s: %.1f frames/s (%zu objects; per frame %.1f ms frame + %.1f ms present, of which "
        "%.1f ms drawing; main thread busy %.1f ms a frame, %.1f ms drawing, so %.1f ms the "
        "game's own part; drawing thread busy %.1f ms a frame; %d draws, %d instances, %d "
        "triangles)\n",
        label, frames / total, w.objectCount(), 1000 * frameTime / frames,
        1000 * presentTime / frames, 1000 * drawTime, 1000 * cpuFrame, 1000 * cpuDraw,
        1000 * std::max(cpuFrame - cpuDraw, 0.0), 1000 * threadFrame, st.drawCalls, st.instances,
        st.triangles);
}

std::string ShotName(const std::string& prefix, int n) {
    return prefix.empty() ? prefix : prefix + "-" + std::to_string(n) + ".png";
}

}  // namespace

int main(int argc, char** argv) {
    std::string scene = argc > 1 ? argv[1] : "Sandbox";
    int frames = argc > 2 ? std::stoi(argv[2]) : 200;
    const std::string shots = argc > 3 ? argv[3] : "";
    const bool drawThread = !(argc > 4 && std::string(argv[4]) == "draw-thread=off");
    Log::SetConsoleLevel(LogLevel::Warning);
    RunOptions o;
    o.scene = scene;
    o.assets = FindAssets("", argv[0]);
    bench::BenchDir dir("herocity-render-bench");
    o.dataDir = dir.path();
    SetDataDirOverride(o.dataDir);
    RegisterGameComponents();
    World world;
    if (SetUpWorld(world, o) != 0) return 1;
    RenderDevice dev;
    if (!dev.Open("bench", 960, 540, false, true)) {
        std::printf("no window: %s\n", dev.Error().c_str());
        return 1;
    }
    dev.SetTargetFrameRate(0);
    RenderSystem& rs = world.GetOrAddSystem<RenderSystem>(dev);
    std::string err;
    if (!rs.Init(&err)) {
        std::printf("renderer: %s\n", err.c_str());
        return 1;
    }
    rs.SetUiHook([&rs](World& w, UiRenderer& ui) {
        DrawWorldUi(ui, w, [&rs](std::string_view name) { return rs.TextureFor(name); });
    });
    if (drawThread && !dev.StartDrawThread()) {
        std::printf("no drawing thread\n");
        return 1;
    }
    for (int i = 0; i < 20; ++i) world.Frame(0.05f);  // settle
    // A player at full population is playing: the mission briefing's start button is pressed
    // as a click would press it, so the briefing and its dimmer are gone.
    if (SceneObject* start = world.Find("/MissionUI/Briefing/Start"))
        if (Button* b = start->Get<Button>()) {
            b->Click();
            for (int i = 0; i < 10; ++i) world.Frame(0.05f);
        }
    std::printf("GL: %s; LP_NUM_THREADS %s; %u hardware threads; drawing thread %s\n",
                dev.GlRenderer().c_str(),
                std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "unset",
                std::thread::hardware_concurrency(), drawThread ? "on" : "off");
    Measure(scene.c_str(), world, dev, frames, ShotName(shots, 1));

    // Traffic and crowds standing in the streets.
    std::string e1, e2, e3;
    SceneObject* car = world.scenes().LoadTemplate("templates/car.json", e1);
    SceneObject* person = world.scenes().LoadTemplate("templates/humanoid_pedestrian.json", e2);
    SceneObject* officer = world.scenes().LoadTemplate("templates/humanoid_police.json", e3);
    if (!car || !person || !officer) {
        std::printf("templates missing: %s %s %s\n", e1.c_str(), e2.c_str(), e3.c_str());
        return 1;
    }
    for (int i = 0; i < 100; ++i)
        world.Spawn(*car, Vec3{-40.0f + (i % 10) * 9.0f, 0.0f, -30.0f + (i / 10) * 12.0f},
                    math::Euler(0, (i % 4) * 90.0f, 0));
    for (int i = 0; i < 200; ++i)
        world.Spawn(*person, Vec3{-45.0f + (i % 20) * 4.5f, 0.0f, -35.0f + (i / 20) * 7.0f},
                    math::Euler(0, (i * 37) % 360, 0));
    for (int i = 0; i < 10; ++i) world.Frame(0.05f);
    Measure((scene + " + 100 cars + 200 people").c_str(), world, dev, frames, ShotName(shots, 2));

    for (int i = 0; i < 30; ++i)
        world.Spawn(*officer, Vec3{-43.0f + (i % 10) * 9.0f, 0.0f, -33.0f + (i / 10) * 24.0f},
                    math::Euler(0, (i * 53) % 360, 0));
    for (int i = 0; i < 10; ++i) world.Frame(0.05f);
    Measure((scene + " + 100 cars + 200 people + 30 officers").c_str(), world, dev, frames,
            ShotName(shots, 3));
    return 0;
}
