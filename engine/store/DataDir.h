#pragma once
// Where the game keeps its files (settings database, log). Chosen in this order: the --data-dir
// override, $XDG_DATA_HOME/herocity, $HOME/.local/share/herocity, ./herocity-data.
#include <filesystem>
#include <string>
#include <string_view>

namespace hc {

// Sets (non-empty) or clears (empty) the --data-dir override. Call before the first DataDir().
// Process-wide, like the logger: the one setting the command line feeds into the engine.
void SetDataDirOverride(const std::filesystem::path& dir);

// The data folder, created (with its parents) when missing. A folder that cannot be created is
// one warning; the path is returned anyway and the callers' own failure handling takes over.
std::filesystem::path DataDir();

// The pure choice behind DataDir(), from the override and the two environment values (empty or
// null when unset). Relative XDG_DATA_HOME values are ignored, as XDG says.
std::filesystem::path ResolveDataDir(const std::filesystem::path& overrideDir,
                                     const char* xdgDataHome, const char* home);

// A place inside the data folder named by outside text (a scene's cache folder): true with
// `out` = <data dir>/<relative> when `relative` is a relative path without ".." steps; false with
// the reason in `why` otherwise (absolute paths and "../x" would write outside the game's place).
bool PathInsideDataDir(std::string_view relative, std::filesystem::path& out, std::string* why);
// The check alone, without touching the disk.
bool RelativePathStaysInside(std::string_view relative, std::string* why);

// <data dir>/herocity.log and <data dir>/settings.db.
std::filesystem::path DefaultLogFile();
std::filesystem::path DefaultSettingsFile();

}  // namespace hc
