#pragma once
// The project's settings file (assets/project.json): layer names, tags, physics step, frame
// rate, input map and the build list.
#include <string>
#include <vector>

#include "engine/scene/SceneManager.h"

namespace hc {

class World;

struct ProjectSettings {
    std::vector<std::pair<int, std::string>> layers;
    std::vector<std::string> tags;
    float stepTime = 0.02f;
    int frameRate = 20;
    std::string inputMap;  // relative to the assets folder
    std::vector<BuildEntry> buildList;

    // Reads the file; on failure returns false with one line per fault in `errors`.
    static bool Load(const std::string& path, const std::string& displayName, ProjectSettings& out,
                     std::vector<std::string>& errors);
    // The same from a parsed document.
    static bool FromJson(const nlohmann::json& j, const std::string& displayName,
                         ProjectSettings& out, std::vector<std::string>& errors);
    // Puts layers, tags, step and build list into the world.
    void ApplyTo(World& w) const;
};

}  // namespace hc
