#pragma once
// The scene checker: reads scene and template files without running them and lists every set-up
// fault it finds, one line each: the file's JSON faults, unknown types, fields and members,
// dangling references, missing assets and templates, and designer values the components refuse.
#include <string>
#include <string_view>
#include <vector>

namespace hc {

class World;

// Checks one file (a template when its path has a "templates" folder: exactly one root object).
// `world` gives the project's layers, tags and assets folder; nothing in it is started, and the
// file's objects are removed again. Returns the faults, empty when the file is sound.
std::vector<std::string> CheckSceneFile(World& world, const std::string& path,
                                        const std::string& displayName);
// The same for the text of a file.
std::vector<std::string> CheckSceneText(World& world, std::string_view text,
                                        const std::string& displayName);

}  // namespace hc
