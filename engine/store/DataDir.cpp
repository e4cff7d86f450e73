/*
 * Chooses the game's data folder, creates it when missing and builds the paths of files inside it.
 * The override sits behind a mutex, while the environment and the disk are consulted afresh on
 * each DataDir call, so a folder deleted meanwhile is made again. Names from outside are checked
 * as text before any folder is touched.
 */
#include "engine/store/DataDir.h"

#include "engine/log/Log.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace hc {
namespace {

struct DataDirState {
    std::mutex mutex;
    std::filesystem::path overrideDir;
};

DataDirState& State() {
    static DataDirState state;
    return state;
}

}  // namespace

void SetDataDirOverride(const std::filesystem::path& dir) {
    std::lock_guard lock(State().mutex);
    State().overrideDir = dir;
}

std::filesystem::path ResolveDataDir(const std::filesystem::path& overrideDir,
                                     const char* xdgDataHome, const char* home) {
    if (!overrideDir.empty()) return overrideDir;
    // "/data" gives /data/herocity; an empty or relative value falls through to `home`.
    if (xdgDataHome && *xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute())
        return std::filesystem::path(xdgDataHome) / "herocity";
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "herocity";
    return std::filesystem::path("herocity-data");
}

std::filesystem::path DataDir() {
    std::filesystem::path overrideDir;
    {
        // Copied out under the lock, so the mutex is not held during disk work or logging.
        std::lock_guard lock(State().mutex);
        overrideDir = State().overrideDir;
    }
    std::filesystem::path dir =
        ResolveDataDir(overrideDir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        std::filesystem::create_directories(dir, ec);
        if (ec) Log::Warning("Cannot create data folder {}: {}", dir.string(), ec.message());
    }
    return dir;
}

bool PathInsideDataDir(std::string_view relative, std::filesystem::path& out, std::string* why) {
    // On refusal `out` keeps its old value and no folder is created.
    if (!RelativePathStaysInside(relative, why)) return false;
    out = DataDir() / std::filesystem::path(relative);
    return true;
}

bool RelativePathStaysInside(std::string_view relative, std::string* why) {
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    const std::filesystem::path p(relative);
    if (p.empty()) return fail("expected a folder name");
    if (p.has_root_path()) return fail("expected a path relative to the data folder");
    // Whole steps are compared: "a..b" passes, while "a/../b" is refused even though it would end
    // up inside.
    for (const auto& part : p)
        if (part == "..") return fail("expected a path without \"..\" steps");
    return true;
}

std::filesystem::path DefaultLogFile() {
    return DataDir() / "herocity.log";
}
std::filesystem::path DefaultSettingsFile() {
    return DataDir() / "settings.db";
}

}  // namespace hc
