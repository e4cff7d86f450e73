#pragma once
// Every kind of file the game reads, loaded from its text the way the game loads it: the shared
// entry of the fuzz targets and of the tests that pin down loader faults.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hc {

class World;

enum class LoaderKind {
    Scene,        // a scene file, loaded and activated
    Template,     // a template file (one root object), read without running it
    InputScript,  // --input scripts
    BuildList,    // the project settings file with the build list
    InputMap,     // the input map
    Controller,   // an animator controller
    Timeline,     // a timeline asset
    Links,        // the links file of web and store addresses
};

struct LoaderKindInfo {
    LoaderKind kind;
    const char* name;      // also the fuzz target's name: "scene", "input_script", ...
    const char* fileName;  // the name errors give the text
};
const std::vector<LoaderKindInfo>& LoaderKinds();

// A world set up as the game sets one up for loading: every component registered, headless
// platform, the project's layers and tags from `assets`/project.json.
std::unique_ptr<World> MakeLoaderWorld(const std::string& assets);

// Loads `text` as a file of `kind`; returns its error lines (warnings too for templates, which
// go through the scene checker), empty when it loaded.
std::vector<std::string> LoadAs(World& world, LoaderKind kind, std::string_view text);

}  // namespace hc
