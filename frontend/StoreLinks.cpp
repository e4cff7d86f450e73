/*
 * Looks up one address by key in the links file, which is read and parsed afresh at each call.
 * ReadStoreLink gets the text, StoreLinkFromText parses and checks it, and OpenStoreLink passes a
 * found address to the platform.
 */
#include "frontend/StoreLinks.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/json/JsonRead.h"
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
    // With the error code overload a failed query does not throw; it counts as a missing file.
    if (!std::filesystem::exists(path, ec)) {
        Log::Warning("{}: no such file; the '{}' link does nothing", file, key);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return StoreLinkFromText(text.str(), file, key);
}

std::optional<std::string> StoreLinkFromText(std::string_view text, std::string_view file,
                                             std::string_view key) {
    JsonParseResult parsed = ParseJsonText(text, file);
    if (!parsed.ok()) {
        Log::Error("{}", parsed.error);
        return std::nullopt;
    }
    const nlohmann::json& j = parsed.value;
    if (!j.is_object()) {
        Log::Error("{}", LoadErrorLine(file, "/", "expected an object of addresses"));
        return std::nullopt;
    }
    auto it = j.find(key);
    // The order matters: the type is checked before get, which throws on a non-string. An empty
    // text is refused like a missing entry.
    if (it == j.end() || !it->is_string() || it->get<std::string>().empty()) {
        Log::Error("{}", LoadErrorLine(file, PointerChild("", key), "expected an address text"));
        return std::nullopt;
    }
    return it->get<std::string>();
}

bool OpenStoreLink(World& world, std::string_view key) {
    std::optional<std::string> url = ReadStoreLink(world, key);
    // Also false when the platform's own OpenURL returns false.
    return url && world.platform().OpenURL(*url);
}

}  // namespace hc
