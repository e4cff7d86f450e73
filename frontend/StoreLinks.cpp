#include "frontend/StoreLinks.h"

#include <filesystem>

#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneReader.h"
#include "engine/world/World.h"

namespace hc {

std::optional<std::string> ReadStoreLink(World& world, std::string_view key) {
    const std::string file(kLinksFile);
    const std::string path = world.scenes().ResolveAssetPath(file);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        Log::Warning("{}: no such file; the '{}' link does nothing", file, key);
        return std::nullopt;
    }
    nlohmann::json j;
    std::string error;
    if (!ReadJsonFile(path, file, j, error)) {
        Log::Error("{}", error);
        return std::nullopt;
    }
    if (!j.is_object()) {
        Log::Error("{}: /: expected an object of addresses", file);
        return std::nullopt;
    }
    auto it = j.find(key);
    if (it == j.end() || !it->is_string() || it->get<std::string>().empty()) {
        Log::Error("{}: /{}: expected an address text", file, key);
        return std::nullopt;
    }
    return it->get<std::string>();
}

bool OpenStoreLink(World& world, std::string_view key) {
    std::optional<std::string> url = ReadStoreLink(world, key);
    return url && world.platform().OpenURL(*url);
}

}  // namespace hc
