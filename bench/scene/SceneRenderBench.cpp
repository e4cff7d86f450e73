// Frames per second of a game scene drawn through the engine (960 x 540): the scene as it is, then
// with 100 cars and 200 people standing in it. Runs in a hidden window: under Xvfb or with
// SDL_VIDEODRIVER=offscreen. Usage: scene_render_bench [SCENE] [FRAMES]
#include <chrono>
#include <cstdio>
#include <string>

#include "app/Runner.h"
#include "bench/common/BenchDir.h"
#include "engine/log/Log.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/DataDir.h"
#include "engine/ui/UiDraw.h"
#include "engine/world/World.h"

using namespace hc;

static double Fps(World& w, RenderDevice& dev, int frames) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        dev.PollEvents();
        w.Frame(0.05f);
        dev.Present();
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return frames / s;
}

int main(int argc, char** argv) {
    std::string scene = argc > 1 ? argv[1] : "Sandbox";
    int frames = argc > 2 ? std::stoi(argv[2]) : 200;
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
    rs.SetUiHook([](World& w, UiRenderer& ui) { DrawWorldUi(ui, w); });
    for (int i = 0; i < 20; ++i) world.Frame(0.05f);  // settle
    std::printf("%s: %.1f frames/s (%zu objects, %s)\n", scene.c_str(), Fps(world, dev, frames),
                world.objectCount(), dev.GlRenderer().c_str());

    // Traffic and crowds standing in the streets.
    std::string e1, e2;
    SceneObject* car = world.scenes().LoadTemplate("templates/car.json", e1);
    SceneObject* person = world.scenes().LoadTemplate("templates/humanoid_pedestrian.json", e2);
    if (!car || !person) {
        std::printf("templates missing: %s %s\n", e1.c_str(), e2.c_str());
        return 1;
    }
    for (int i = 0; i < 100; ++i)
        world.Spawn(*car, Vec3{-40.0f + (i % 10) * 9.0f, 0.0f, -30.0f + (i / 10) * 12.0f},
                    math::Euler(0, (i % 4) * 90.0f, 0));
    for (int i = 0; i < 200; ++i)
        world.Spawn(*person, Vec3{-45.0f + (i % 20) * 4.5f, 0.0f, -35.0f + (i / 20) * 7.0f},
                    math::Euler(0, (i * 37) % 360, 0));
    for (int i = 0; i < 10; ++i) world.Frame(0.05f);
    std::printf("%s + 100 cars + 200 people: %.1f frames/s (%zu objects)\n", scene.c_str(),
                Fps(world, dev, frames), world.objectCount());
    return 0;
}
