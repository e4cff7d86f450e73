/*
 * Sets up a headless World with the component types, platform, assets root and project settings in
 * place, then runs the scene checker over the given files. Faults from the settings and from the
 * scenes go through one lambda that prints and counts them, and the final count picks the exit
 * code.
 */
#include "app/Check.h"

#include "app/Runner.h"

#include <cstdio>
#include <filesystem>

#include "core/RegisterGame.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/ProjectSettings.h"
#include "engine/scene/SceneCheck.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"

namespace hc {

int CheckFiles(const std::vector<std::string>& files, const std::string& assets) {
    // The faults are the output; the log lines behind them would only say them twice.
    Log::SetConsoleLevel(LogLevel::Off);
    RegisterGameComponents();
    World world;
    world.headless = true;
    PlatformOptions po;
    po.headless = true;
    world.SetPlatform(std::make_unique<Platform>(po));
    world.scenes().SetAssetsRoot(assets);

    int faults = 0;
    auto report = [&faults](const std::string& line) {
        std::printf("%s\n", line.c_str());
        ++faults;
    };
    ProjectSettings settings;
    std::vector<std::string> errors;
    const std::string projectFile = (std::filesystem::path(assets) / "project.json").string();
    // A project file that does not load ends the run here: its errors are printed, but no scene is
    // checked and no summary follows.
    if (!ProjectSettings::Load(projectFile, projectFile, settings, errors)) {
        for (const std::string& e : errors) report(e);
        return kExitContent;
    }
    settings.ApplyTo(world);
    for (const std::string& file : files)
        for (const std::string& fault : CheckSceneFile(world, file, file)) report(fault);
    // The summary goes to standard error so that standard output holds only fault lines. An empty
    // file list gives "0 faults in 0 files" and kExitOk.
    std::fprintf(stderr, "%d fault%s in %zu file%s\n", faults, faults == 1 ? "" : "s", files.size(),
                 files.size() == 1 ? "" : "s");
    return faults == 0 ? kExitOk : kExitContent;
}

}  // namespace hc
