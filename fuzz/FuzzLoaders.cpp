/*
 * Feeds a text to the loader of a chosen kind and returns that loader's errors as a list, empty
 * when it reported none. LoaderKinds pairs each kind with a name and a file name, MakeLoaderWorld
 * builds a headless world to load into, and LoadAs picks the loader.
 */
#include "fuzz/FuzzLoaders.h"

#include <filesystem>

#include "core/RegisterGame.h"
#include "engine/anim/AnimatorController.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputScript.h"
#include "engine/json/JsonRead.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/ProjectSettings.h"
#include "engine/scene/SceneCheck.h"
#include "engine/scene/SceneManager.h"
#include "engine/timeline/TimelineAsset.h"
#include "engine/world/World.h"
#include "frontend/StoreLinks.h"

namespace hc {

const std::vector<LoaderKindInfo>& LoaderKinds() {
    static const std::vector<LoaderKindInfo> kinds = {
        {LoaderKind::Scene, "scene", "scene.json"},
        {LoaderKind::Template, "template", "templates/fuzz.json"},
        {LoaderKind::InputScript, "input_script", "input.json"},
        {LoaderKind::BuildList, "build_list", "project.json"},
        {LoaderKind::InputMap, "input_map", "input_map.json"},
        {LoaderKind::Controller, "controller", "controller.json"},
        {LoaderKind::Timeline, "timeline", "timeline.json"},
        {LoaderKind::Links, "links", "links.json"},
    };
    return kinds;
}

std::unique_ptr<World> MakeLoaderWorld(const std::string& assets) {
    // Done before the world exists, so that component types are known when a scene is loaded.
    RegisterGameComponents();
    auto world = std::make_unique<World>();
    world->headless = true;
    PlatformOptions po;
    po.headless = true;
    world->SetPlatform(std::make_unique<Platform>(po));
    world->scenes().SetAssetsRoot(assets);
    ProjectSettings settings;
    std::vector<std::string> errors;
    const std::string project = (std::filesystem::path(assets) / "project.json").string();
    // The project file is optional here: if it does not load, the world keeps its defaults and the
    // collected errors are dropped.
    if (ProjectSettings::Load(project, project, settings, errors)) settings.ApplyTo(*world);
    return world;
}

std::vector<std::string> LoadAs(World& world, LoaderKind kind, std::string_view text) {
    const char* file = "";
    // The file name only labels the errors; the content comes from the text argument.
    for (const LoaderKindInfo& k : LoaderKinds())
        if (k.kind == kind) file = k.fileName;
    // Templates, controllers and links take the raw text, so they branch off before the shared
    // JSON parse below.
    if (kind == LoaderKind::Template) return CheckSceneText(world, text, file);
    if (kind == LoaderKind::Controller) {
        std::string error;
        if (AnimatorController::Parse(text, file, &error)) return {};
        return {error};
    }
    if (kind == LoaderKind::Links) {
        // The link reader reports through the log rather than a return value, so its lines are
        // captured. Only error lines count, and an empty result means the "store" entry was found.
        Log::Capture capture;
        StoreLinkFromText(text, file, "store");
        std::vector<std::string> out;
        for (const LogLine& l : capture.Lines())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }
    JsonParseResult parsed = ParseJsonText(text, file);
    // Broken JSON ends here with a single error, so the loaders below receive only parsed values.
    if (!parsed.ok()) return {parsed.error};
    std::string error;
    switch (kind) {
        case LoaderKind::Scene:
            return world.scenes().LoadSceneFromJson(parsed.value, file).errors;
        case LoaderKind::InputScript:
            if (InputScript::FromJson(parsed.value, file, &error)) return {};
            return {error};
        case LoaderKind::BuildList: {
            ProjectSettings settings;
            std::vector<std::string> errors;
            // The error list alone is the result, so it can hold several entries, unlike the
            // single message of the input and timeline loaders.
            ProjectSettings::FromJson(parsed.value, file, settings, errors);
            return errors;
        }
        case LoaderKind::InputMap:
            if (InputMap::FromJson(parsed.value, file, &error)) return {};
            return {error};
        case LoaderKind::Timeline:
            if (TimelineAsset::Parse(parsed.value, file, &error)) return {};
            return {error};
        // The kinds handled above have already returned, so this covers only a value outside the
        // table.
        default:
            return {};
    }
}

}  // namespace hc
