#pragma once
#include "core/RegisterGame.h"
// The game's runner: sets up a world from the project settings, loads the first scene and runs
// frames, headless (fixed 1 / frameRate per frame, scripted input, a state dump at the end)
// or in a window.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/ScreenshotRequest.h"

namespace hc {

// Exit codes of the program (listed in --help).
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // no display, window or renderer; a file not written
inline constexpr int kExitUsage = 2;    // the command line is wrong
inline constexpr int kExitContent = 3;  // a broken scene, template, input script or settings
                                        // file, or a scene load that failed during the run

struct RunOptions {
    bool headless = false;
    int frames = -1;    // -1: until quit (windowed) / required headless
    std::string scene;  // build number, scene name or a .json file; empty = build 0
    std::string input;  // input script file
    uint64_t seed = 1;
    std::string dataDir;  // settings store and log folder
    std::string dump;     // state dump written after the last frame
    std::string assets;   // assets folder; empty = found next to the program
    std::vector<ScreenshotRequest> screenshots;
    bool quiet = false;  // no console log lines below warnings
};

// Whether a window can be opened: a display is named (DISPLAY, WAYLAND_DISPLAY) or a video
// driver is chosen (SDL_VIDEODRIVER, e.g. "offscreen").
bool DisplayAvailable();
// Finds the assets folder: the option, $HEROCITY_ASSETS, next to the program, or ./assets.
std::string FindAssets(const std::string& option, const char* argv0);

class World;
// Gives a world the game's set-up (platform, saved store, project settings, input map and script,
// UI) and loads the first scene; returns 0, or the exit code of the failure (already logged).
int SetUpWorld(World& world, const RunOptions& options);

// Runs the game; returns the process exit code (0 = fine).
int Run(const RunOptions& options);

}  // namespace hc
