#include "app/Runner.h"

#include "app/DebugCommands.h"
#include "app/DebugView.h"
#include "app/FrameClock.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/input/InputMap.h"
#include "engine/input/InputSystem.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/ProjectSettings.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/StateDump.h"
#include "engine/store/DataDir.h"
#include "engine/store/SqliteSettingsStore.h"
#include "engine/ui/DebugConsole.h"
#include "engine/ui/MenuFocus.h"
#include "engine/ui/UiDraw.h"
#include "engine/ui/UiSystem.h"
#include "engine/world/World.h"

namespace hc {

namespace fs = std::filesystem;

bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

std::string FindAssets(const std::string& option, const char* argv0) {
    if (!option.empty()) return option;
    if (const char* env = std::getenv("HEROCITY_ASSETS")) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    // The build puts the program in build/app/; the source tree's assets/ is two levels up.
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
         dir = dir.parent_path())
        if (fs::exists(dir / "assets" / "project.json")) return (dir / "assets").string();
    return "assets";
}

// Loads the first scene: a build number, a build-list name, or a scene file.
static bool LoadFirstScene(World& w, const std::string& scene) {
    SceneManager& sm = w.scenes();
    std::string s = scene.empty() ? "0" : scene;
    bool number = !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    const BuildEntry* e = number ? sm.FindBuildEntry(std::stoi(s)) : sm.FindBuildEntry(s);
    LoadResult r;
    if (e) {
        r = sm.LoadSceneNow(e->path, e->index, e->name);
    } else if (s.size() > 5 && s.substr(s.size() - 5) == ".json") {
        // A file outside the build list; relative paths are tried from here, then the assets
        // folder.
        std::string path = fs::exists(s) ? fs::absolute(s).string() : s;
        r = sm.LoadSceneNow(path);
    } else {
        Log::Error(
            "--scene: '{}' is neither a build number, a scene name of the build list nor a .json "
            "file",
            s);
        return false;
    }
    return r.ok();
}

// The display's refresh rate, 60 when SDL does not know it.
static int DisplayRate() {
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
        return std::clamp(mode.refresh_rate, 30, 240);
    return 60;
}

// The window loop: the game ticks at 1 / frameRate of game time; the window draws at the
// display's rate between ticks (scripted and screenshot runs: one picture per tick, so they
// repeat exactly). The game stands still while the window is out of focus.
static int RunWindowed(World& world, const RunOptions& o, float dt) {
    RenderDevice device;
    const Resolution& res = world.platform().resolution();
    if (!device.Open("Hero City", res.width, res.height, true)) {
        Log::Error("Cannot open the window: {}", device.Error());
        return kExitFailure;
    }
    Log::Info("Window {}x{} on {}", device.Width(), device.Height(), device.GlRenderer());
    RenderSystem& render = world.GetOrAddSystem<RenderSystem>(device);
    std::string err;
    if (!render.Init(&err)) {
        Log::Error("Cannot start the renderer: {}", err);
        return kExitFailure;
    }
    DebugConsole console;
    render.SetUiHook([&render, &console](World& w, UiRenderer& ui) {
        DrawWorldUi(ui, w, [&render](std::string_view name) { return render.TextureFor(name); });
        console.Draw(ui);
    });
    AddGameDebugDrawing(world, render);
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // pads arrive as events once this is up
    // The desktop's stand-in for the share sheet.
    world.platform().SetClipboardWriter(
        [](const std::string& text) { SDL_SetClipboardText(text.c_str()); });
    // Scripted and screenshot runs draw one picture per tick, so they repeat exactly; play
    // draws at the display's rate, between the last two ticks.
    const bool scripted = !o.input.empty() || !o.screenshots.empty();
    const bool smooth = !scripted;
    render.SetInterpolation(smooth);
    // Play hands the GL work of each picture to a thread of its own, so the game's next tick
    // runs while the driver takes the triangles.
    if (smooth && !device.StartDrawThread())
        Log::Warning("Drawing stays on the main thread: {}", device.Error());
    device.SetTargetFrameRate(smooth ? DisplayRate() : static_cast<int>(1.0f / dt + 0.5f));
    FrameClock clock(dt);
    std::uint64_t lastTime = SDL_GetPerformanceCounter();
    Input& input = InputSystem::Of(world);
    AddGameDebugCommands(console, world, [&render] { render.debugView = !render.debugView; });
    int code = 0;
    long pictures = 0;
    int ticksRun = 0;
    int last = -1;
    for (const ScreenshotRequest& s : o.screenshots) last = std::max(last, s.frame);
    for (int frame = 0; o.frames < 0 || frame < o.frames;) {
        device.PollEvents([&](const SDL_Event& e) {
            if (ConsoleTakesEvent(console, e)) return;
            // Mouse look: the pointer is captured while the right button is held, so turning
            // does not stop at the window's edge; the left button stays free for the UI.
            if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_RIGHT)
                SDL_SetRelativeMouseMode(SDL_TRUE);
            if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_RIGHT)
                SDL_SetRelativeMouseMode(SDL_FALSE);
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                SDL_SetRelativeMouseMode(SDL_FALSE);
            input.HandleSdlEvent(e);
        });
        input.SetWindowSize(device.Width(), device.Height());
        if (device.QuitRequested() || world.platform().quitRequested()) break;
        const std::uint64_t now = SDL_GetPerformanceCounter();
        const float elapsed =
            static_cast<float>(now - lastTime) / static_cast<float>(SDL_GetPerformanceFrequency());
        lastTime = now;
        if (device.Paused() && !scripted) {
            device.Present();
            continue;
        }
        const int ticks = smooth ? clock.Advance(elapsed) : 1;
        for (int i = 0; i < ticks && (o.frames < 0 || frame < o.frames); ++i, ++frame) {
            if (input.KeyPressed("f3")) render.debugView = !render.debugView;
            world.Frame(dt);
            for (const ScreenshotRequest& s : o.screenshots)
                if (s.frame == frame) {
                    std::string e;
                    if (!device.SavePng(s.path, &e)) {
                        Log::Error("{}", e);
                        code = kExitFailure;
                    } else {
                        Log::Info("Screenshot of frame {} written to {}", frame, s.path);
                    }
                }
        }
        if (smooth) render.Draw(world, clock.Blend());
        ++pictures;
        device.Present();
        if (o.frames < 0 && last >= 0 && frame > last) break;
        ticksRun = frame;
    }
    Log::Info("{} pictures for {} game ticks", pictures, ticksRun);
    return code;
}

int SetUpWorld(World& world, const RunOptions& o) {
    world.headless = o.headless;
    PlatformOptions po;
    po.headless = o.headless;
    world.SetPlatform(std::make_unique<Platform>(po));
    world.SetStore(std::make_unique<SqliteSettingsStore>(DefaultSettingsFile().string()));
    world.random().Seed(o.seed);
    world.scenes().SetAssetsRoot(o.assets);

    ProjectSettings settings;
    std::vector<std::string> errors;
    std::string projectFile = (fs::path(o.assets) / "project.json").string();
    if (!ProjectSettings::Load(projectFile, projectFile, settings, errors)) {
        for (auto& e : errors) Log::Error("{}", e);
        return kExitContent;
    }
    settings.ApplyTo(world);
    world.platform().SetTargetFrameRate(settings.frameRate);

    InputSystem& input = world.GetOrAddSystem<InputSystem>();
    if (!settings.inputMap.empty()) {
        std::string err;
        auto map = InputMap::Load((fs::path(o.assets) / settings.inputMap).string(), &err);
        if (!map) {
            Log::Error("{}", err);
            return kExitContent;
        }
        input.input().SetMap(std::move(*map));
    }
    if (!o.input.empty()) {
        std::string err;
        auto script = InputScript::Load(o.input, &err);
        if (!script || !script->CheckNames(input.input().map(), o.input, &err)) {
            Log::Error("{}", err);
            return kExitContent;
        }
        input.SetScript(std::move(*script));
    }
    UiSystem::Of(world);     // pointer events for the on-screen controls, also in scripted runs
    FocusSystem::Of(world);  // menus by keys and pad
    if (!LoadFirstScene(world, o.scene)) return kExitContent;
    return kExitOk;
}

// A machine without a sound card: go straight to SDL's silent driver instead of letting ALSA
// print a page of errors while SDL tries it.
static void PreferSilentAudioWithoutSoundCard() {
    if (std::getenv("SDL_AUDIODRIVER")) return;
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    if (!cards || !std::getline(cards, first) || first.find("no soundcards") != std::string::npos)
        setenv("SDL_AUDIODRIVER", "dummy", 0);
}

int Run(const RunOptions& o) {
    PreferSilentAudioWithoutSoundCard();
    if (!o.dataDir.empty()) SetDataDirOverride(o.dataDir);
    Log::Init(DefaultLogFile().string());
    if (o.quiet) Log::SetConsoleLevel(LogLevel::Warning);
    RegisterGameComponents();

    if (!o.headless && !DisplayAvailable()) {
        Log::Error(
            "No display found (DISPLAY and WAYLAND_DISPLAY are not set): run with --headless "
            "--frames N, under Xvfb (xvfb-run), or with SDL_VIDEODRIVER=offscreen");
        return kExitFailure;
    }
    World world;
    if (int code = SetUpWorld(world, o)) return code;

    int fps = world.platform().frameRate() > 0 ? world.platform().frameRate() : 20;
    float dt = 1.0f / static_cast<float>(fps);
    int code = 0;
    if (o.headless) {
        const int failedBefore = world.scenes().failedLoads();
        for (int i = 0; i < o.frames && !world.platform().quitRequested(); ++i) {
            world.Frame(dt);
            if (world.scenes().failedLoads() > failedBefore) {
                Log::Error("A scene load failed in frame {}; the run stops", i);
                code = kExitContent;
                break;
            }
        }
    } else {
        code = RunWindowed(world, o, dt);
    }

    world.store().Save();
    if (code != 0) return code;
    if (!o.dump.empty()) {
        std::string err;
        if (!WriteDump(world, o.dump, err)) {
            Log::Error("{}", err);
            return kExitFailure;
        }
    }
    return kExitOk;
}

}  // namespace hc
