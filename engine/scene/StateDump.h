#pragma once
// The JSON state dump of a world (runner's --dump): active scene, time, the settings store, log
// counts and every object with every reflected field of every component. Keys are sorted and
// objects come in hierarchy order, so equal runs give equal files.
#include <string>

#include <nlohmann/json.hpp>

namespace hc {

class World;

nlohmann::json DumpWorld(World& w);
// Writes the dump; false (with the reason in `error`) when the file cannot be written.
bool WriteDump(World& w, const std::string& path, std::string& error);

}  // namespace hc
