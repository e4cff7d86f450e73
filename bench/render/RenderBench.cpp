// Frame rate of the demo city (and of the city with traffic and crowds) through the whole
// renderer: shadow pass, map camera into a render target, main camera, effects and HUD.
// Run under Xvfb or with SDL_VIDEODRIVER=offscreen; prints one line per scene.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/render/Gl.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiRenderer.h"
#include "tools/render_demo/CityScene.h"
#include "tools/render_demo/DemoHud.h"

namespace {

// Times each row of a scene table: it builds a city, draws 30 untimed frames, then times the
// requested number and prints averages. The device, renderer, UI and minimap target are opened
// once and shared, while city, cameras and environments are made anew for each scene. A frame
// submits the city once and renders it twice, the map first because the HUD then draws that
// texture.
struct Scene {
    const char* name;
    int cars, bodies;
    bool night;
    bool shadows;
};

}  // namespace

int main(int argc, char** argv) {
    int frames = 300;
    int shadowMap = 1024;
    bool breakdown = false;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--breakdown")) breakdown = true;
    // Stops one short so that argv[i + 1] exists; a flag given last, without a value, is ignored.
    // Text that is not a number reads as 0, which the clamp turns into 1 frame, keeping the
    // divisions below valid.
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames")) frames = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--shadow-map")) shadowMap = std::max(0, std::atoi(argv[i + 1]));
    }
    hc::RenderDevice device;
    if (!device.Open("render bench", 960, 540, false)) {
        std::fprintf(stderr, "render_bench: %s\n", device.Error().c_str());
        return 1;
    }
    device.SetTargetFrameRate(0);
    hc::Renderer renderer;
    hc::UiRenderer ui;
    std::string error;
    // The checks stop at the first failure, so at most one of the later steps has filled its
    // message; both strings are printed because either side may hold it.
    if (!renderer.Init(shadowMap) ||
        !ui.LoadFonts(hc::kDefaultFont, hc::kDefaultBoldFont, &error) || !ui.InitGpu(&error)) {
        std::fprintf(stderr, "render_bench: %s%s\n", renderer.Error().c_str(), error.c_str());
        return 1;
    }
    hc::RenderTarget minimap;
    minimap.Create(256, 256);
    std::printf("render_bench: %s, 960x540, %d frames per scene, shadow map %d\n",
                device.GlRenderer().c_str(), frames, shadowMap);

    const Scene scenes[] = {
        {"city day", 0, 0, false, false},
        {"city night", 0, 0, true, false},
        {"city day + 100 cars + 200 bodies", 100, 200, false, false},
        {"city night + 100 cars + 200 bodies", 100, 200, true, false},
        {"city day, sun shadows", 0, 0, false, true},
        {"city day + 100 cars + 200 bodies, shadows", 100, 200, false, true},
    };
    for (const Scene& s : scenes) {
        hc::demo::CityScene city;
        hc::demo::CitySceneOptions options;
        options.extraCars = s.cars;
        options.extraBodies = s.bodies;
        city.Build(renderer, options);
        hc::CameraView camera = hc::LookAtCamera(city.CameraPosition(), city.CameraTarget(), 60);
        camera.farClip = 800;
        hc::CameraView map;
        map.orthographic = true;
        map.orthographicSize = 70;
        map.rotation = hc::math::Euler(90, 0, 0);
        // Set once per scene, 200 units above the hero and turned 90 degrees to face down; the
        // frames below do not move it.
        map.position = city.HeroPosition() + hc::Vec3{0, 200, 0};
        map.clear = hc::ClearMode::SolidColor;
        hc::Environment env = s.night ? hc::Environment::Night() : hc::Environment::Day();
        env.shadows = s.shadows;
        // Copied once env is complete, so the map keeps the scene's day or night and differs only
        // in fog and shadows.
        hc::Environment mapEnv = env;
        mapEnv.fogDensity = 0;
        mapEnv.shadows = false;

        hc::RenderStats stats;
        // With --breakdown each phase is finished before the next starts (slower overall, but
        // shows where the time goes).
        double phase[5] = {};
        // Adds the time since t to phase k and moves t on, so successive calls split the frame
        // without gaps. glFinish charges GPU work to the phase that issued it; without the flag
        // the early return avoids that stall.
        auto mark = [&](int k, std::chrono::steady_clock::time_point& t) {
            if (!breakdown) return;
            glFinish();
            const auto now = std::chrono::steady_clock::now();
            phase[k] += std::chrono::duration<double>(now - t).count();
            t = now;
        };
        auto frame = [&](int i) {
            auto t = std::chrono::steady_clock::now();
            device.PollEvents();
            renderer.BeginFrame(device.Width(), device.Height());
            // Time comes from the frame index, not the clock: frame 45 gets 1.5 however fast the
            // machine is.
            city.Submit(renderer, i / 30.0f, s.night);
            mark(0, t);
            renderer.Render(map, mapEnv, &minimap);
            mark(1, t);
            renderer.Render(camera, env);
            mark(2, t);
            ui.Begin(device.Width(), device.Height());
            hc::demo::HudState hud;
            hud.minimap = minimap.Texture();
            hc::demo::DrawHud(ui, hud);
            ui.Flush();
            mark(3, t);
            // Overwritten every frame, so the printed counts are those of the last one.
            stats = renderer.FrameStats();
            device.Present();
            mark(4, t);
        };
        for (int i = 0; i < 30; ++i) frame(i);  // warm up: shader variants compile lazily
        // Drains the warm-up's queued GPU work, which would otherwise be charged to the timed
        // frames.
        glFinish();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) frame(i);
        // Without this wait the clock could stop while the GPU still had frames to draw.
        glFinish();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-44s %7.1f fps %7.2f ms/frame  %3d draws %6d instances %8d triangles\n",
                    s.name, frames / seconds, seconds * 1000 / frames, stats.drawCalls,
                    stats.instances, stats.triangles);
        // The phases also collected the warm-up frames, hence the divisor frames + 30, 330 by
        // default.
        if (breakdown)
            std::printf(
                "    ms per frame: submit %.2f  map %.2f  main %.2f  ui %.2f  present %.2f\n",
                phase[0] * 1000 / (frames + 30), phase[1] * 1000 / (frames + 30),
                phase[2] * 1000 / (frames + 30), phase[3] * 1000 / (frames + 30),
                phase[4] * 1000 / (frames + 30));
    }
    return 0;
}
