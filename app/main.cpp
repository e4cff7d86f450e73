// herocity: the game. With no options it opens the window at build number 0; --headless runs
// without one for tests and benchmarks.
#include <CLI/CLI.hpp>

#include <iostream>

#include "app/Check.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
    hc::RunOptions o;
    std::vector<std::string> shots;
    CLI::App app{"Hero City: an open-city superhero action game."};
    app.add_flag("--headless", o.headless, "Run without a window at a fixed 1/20 s per frame");
    app.add_option("--frames", o.frames, "Number of frames to run (required with --headless)");
    app.add_option("--scene", o.scene,
                   "First scene: build number, scene name or a scene .json file (default: 0)");
    app.add_option("--input", o.input,
                   "Input script (JSON) of frame-stamped buttons, axes, keys and pointers");
    app.add_option("--seed", o.seed, "Seed of the random numbers (default 1)");
    app.add_option("--data-dir", o.dataDir,
                   "Folder of the saved progress and the log (default: $XDG_DATA_HOME/herocity)");
    app.add_option("--dump", o.dump, "Write a JSON dump of the state after the last frame");
    app.add_option("--assets", o.assets, "Assets folder (default: next to the program)");
    app.add_option("--screenshot", shots,
                   "FRAME:FILE (or FILE for the last frame of --frames), write a PNG of that "
                   "frame (windowed; repeatable)");
    app.add_flag("--quiet", o.quiet, "Only warnings and errors on the console");
    std::vector<std::string> checkFiles;
    app.add_option("--check", checkFiles,
                   "FILE..., check scene and template files without running them; one line per "
                   "set-up fault, non-zero exit when any");
    app.footer(
        "Scenes: 0 Boot, 1 Splash, 2 MainMenu, 3 LevelSelection, 4 Environment, 5 City, 6 "
        "CityStory,\n"
        "7 Loading, 8 LoadingStory, 9 SampleLevel, 10 Sandbox (assets/project.json).\n"
        "Input script: { \"events\": [ { \"frame\": 0, \"axis\": \"Vertical\", \"value\": 1 }, ... "
        "] }\n"
        "Exit codes: 0 fine; 1 no display, window or renderer, or a file not written; 2 a wrong\n"
        "command line; 3 a broken scene, template, input script or settings file, or a scene\n"
        "load that failed during the run.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help is not an error; every other parse failure is a usage error.
        return app.exit(e) == 0 ? hc::kExitOk : hc::kExitUsage;
    }
    if (!checkFiles.empty()) return hc::CheckFiles(checkFiles, hc::FindAssets(o.assets, argv[0]));
    for (const auto& s : shots) {
        std::string error;
        auto shot = hc::ParseScreenshotRequest(s, o.frames > 0 ? o.frames - 1 : 0, &error);
        if (!shot) {
            std::cerr << error << "\n";
            return hc::kExitUsage;
        }
        o.screenshots.push_back(*shot);
    }
    if (o.headless && !o.screenshots.empty()) {
        std::cerr << "--screenshot needs the window (run without --headless; Xvfb or "
                     "SDL_VIDEODRIVER=offscreen work)\n";
        return hc::kExitUsage;
    }
    if (o.headless && o.frames < 0) {
        std::cerr << "--headless needs --frames N\n";
        return hc::kExitUsage;
    }
    o.assets = hc::FindAssets(o.assets, argv[0]);
    return hc::Run(o);
}
