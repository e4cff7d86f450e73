// render_demo: a generated city at day or night, to look at the renderer and take screenshots.
#include <SDL.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenshotRequest.h"
#include "engine/render/UiRenderer.h"
#include "tools/render_demo/CityScene.h"
#include "tools/render_demo/DemoHud.h"

int main(int argc, char** argv) {
    CLI::App app{"Hero City render demo"};
    int frames = 0;
    std::string screenshot;
    bool night = false, debug = false, shadows = false;
    int width = 960, height = 540;
    app.add_option("--frames", frames, "frames to run, 0: until the window closes");
    app.add_option("--screenshot", screenshot, "FILE (last frame) or FRAME:FILE, PNG");
    app.add_flag("--night", night, "night lighting");
    app.add_flag("--debug", debug, "draw debug wire boxes");
    app.add_flag("--shadows", shadows, "sun shadow map (costs about 4 ms a frame on llvmpipe)");
    app.add_option("--width", width, "window width in pixels");
    app.add_option("--height", height, "window height in pixels");
    CLI11_PARSE(app, argc, argv);

    std::optional<hc::ScreenshotRequest> shot;
    if (!screenshot.empty()) {
        std::string error;
        shot = hc::ParseScreenshotRequest(screenshot, frames > 0 ? frames - 1 : 0, &error);
        if (!shot) {
            std::fprintf(stderr, "render_demo: %s\n", error.c_str());
            return 2;
        }
        if (frames <= shot->frame) frames = shot->frame + 1;
    }

    hc::RenderDevice device;
    if (!device.Open("Hero City - render demo", width, height, true)) {
        std::fprintf(stderr, "render_demo: %s\n", device.Error().c_str());
        return 1;
    }
    device.SetTargetFrameRate(shot ? 0 : 60);
    hc::Renderer renderer;
    if (!renderer.Init(shadows ? 1024 : 0)) {
        std::fprintf(stderr, "render_demo: %s\n", renderer.Error().c_str());
        return 1;
    }
    hc::UiRenderer ui;
    std::string error;
    if (!ui.LoadFonts(hc::kDefaultFont, hc::kDefaultBoldFont, &error) || !ui.InitGpu(&error)) {
        std::fprintf(stderr, "render_demo: %s\n", error.c_str());
        return 1;
    }
    // A soft-edged disc, so the cooldown pie is round.
    hc::ImageRgba discImage{64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 255)};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float d = std::hypot(x - 31.5f, y - 31.5f);
            discImage.pixels[(y * 64 + x) * 4 + 3] =
                static_cast<std::uint8_t>(255 * std::clamp(31.5f - d, 0.0f, 1.0f));
        }
    const hc::TextureRef disc = ui.UploadTexture(discImage);
    hc::RenderTarget minimap;
    minimap.Create(256, 256);

    hc::demo::CityScene city;
    city.Build(renderer, {});
    std::printf("render_demo: %d buildings, GL renderer: %s\n", city.BuildingCount(),
                device.GlRenderer().c_str());

    hc::CameraView camera = hc::LookAtCamera(city.CameraPosition(), city.CameraTarget(), 60);
    camera.farClip = 800;
    hc::CameraView mapCamera;
    mapCamera.orthographic = true;
    mapCamera.orthographicSize = 70;
    mapCamera.rotation = hc::math::Euler(90, 0, 0);
    mapCamera.position = city.HeroPosition() + hc::Vec3{0, 200, 0};
    mapCamera.nearClip = 1;
    mapCamera.farClip = 400;
    mapCamera.clear = hc::ClearMode::SolidColor;
    mapCamera.background = {0.1f, 0.12f, 0.1f, 1};

    const hc::Environment environment = night ? hc::Environment::Night() : hc::Environment::Day();
    hc::Environment mapEnvironment = environment;
    mapEnvironment.fogDensity = 0;
    mapEnvironment.shadows = false;
    mapEnvironment.sunDirection = {0.3f, -1, 0.2f};
    mapEnvironment.sunColour = {0.6f, 0.6f, 0.6f, 1};
    mapEnvironment.sunIntensity = 1;
    mapEnvironment.ambient = {0.6f, 0.6f, 0.6f, 1};

    float fps = 0;
    std::uint64_t last = SDL_GetPerformanceCounter();
    int exitCode = 0;
    for (int frame = 0; (frames <= 0 || frame < frames) && !device.QuitRequested(); ++frame) {
        device.PollEvents();
        if (device.Paused()) {
            SDL_Delay(50);
            --frame;
            continue;
        }
        const float time = frame / 30.0f;
        renderer.BeginFrame(device.Width(), device.Height());
        city.Submit(renderer, time, night);
        if (debug) {
            renderer.SubmitWireBox(city.HeroPosition() + hc::Vec3{0, 1, 0}, {0.8f, 2, 0.8f},
                                   hc::math::kIdentity, {0, 1, 0, 1});
            renderer.SubmitDebugLine(city.HeroPosition(), city.HeroPosition() + hc::Vec3{0, 0, 5},
                                     {0, 0, 1, 1});
        }
        if (minimap.Valid()) renderer.Render(mapCamera, mapEnvironment, &minimap);
        renderer.Render(camera, environment);

        hc::demo::HudState hud;
        hud.minimap = minimap.Texture();
        hud.disc = disc;
        hud.fps = fps;
        ui.Begin(device.Width(), device.Height());
        hc::demo::DrawHud(ui, hud);
        ui.Flush();

        if (shot && frame == shot->frame) {
            if (!device.SavePng(shot->path, &error)) {
                std::fprintf(stderr, "render_demo: %s\n", error.c_str());
                exitCode = 1;
            } else {
                std::printf("render_demo: wrote %s (%dx%d)\n", shot->path.c_str(), device.Width(),
                            device.Height());
            }
        }
        device.Present();
        const std::uint64_t now = SDL_GetPerformanceCounter();
        const float dt = static_cast<float>(now - last) / SDL_GetPerformanceFrequency();
        last = now;
        fps = fps == 0 ? 1 / dt : fps * 0.9f + 0.1f / dt;
    }
    return exitCode;
}
