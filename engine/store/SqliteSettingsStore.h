#pragma once
// The game's settings store: a SQLite file with one table settings(key TEXT PRIMARY KEY,
// value INTEGER), in WAL mode with synchronous=FULL. All values are loaded at open and read from
// memory; writes are committed together at EndFrame, Save and destruction, so a crash or a kill
// loses at most the writes of the frame in progress and never leaves a torn file.
//
// Failures never stop the game:
// - a file or folder that cannot be opened or written (a lock, permissions, read-only media):
//   one warning, and the store keeps working on its in-memory values; EndFrame tries the file
//   again every `retryEveryFrames` frames (Save and destruction at once), quietly, and once it
//   opens the writes kept in memory are committed to it (one information line);
// - a failed commit (disk full, I/O error): one warning; the writes stay in memory and pending,
//   EndFrame retries every `retryEveryFrames` frames (Save and destruction retry at once), and a
//   later success is logged once;
// - a damaged file (not a database, corrupt, or another schema): moved aside as
//   "<name>.damaged-<n>" (never deleted), one warning, and the store starts from defaults.
#include "engine/store/SettingsStore.h"

#include <filesystem>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace hc {

struct SqliteStoreOptions {
    // Upper bound of the database size in pages (0 = none); a small bound stands in for a full
    // disk in tests.
    int maxPages = 0;
    // After a failed commit or open, EndFrame tries again once per this many frames (default
    // ~5 s at 20 frames per second).
    int retryEveryFrames = 100;
};

class SqliteSettingsStore final : public SettingsStore {
  public:
    // Opens or creates the database at `path` and loads it; see the failure rules above.
    explicit SqliteSettingsStore(std::filesystem::path path, SqliteStoreOptions options = {});
    // Commits what is pending, then closes the file.
    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    int GetInt(std::string_view key, int def = 0) const override;
    void SetInt(std::string_view key, int value) override;
    void DeleteKey(std::string_view key) override;
    bool HasKey(std::string_view key) const override;
    void DeleteAll() override;
    std::map<std::string, int> All() const override;
    void EndFrame() override;
    void Save() override;

    const std::filesystem::path& path() const { return path_; }
    // False while the file cannot be used: the values live in memory only (for now).
    bool persistent() const { return db_ != nullptr; }
    // True while the last commit failed and writes are waiting for a retry.
    bool failing() const { return failing_; }
    // Number of writes not yet committed.
    int pendingWrites() const { return static_cast<int>(pending_.size()) + (clearAll_ ? 1 : 0); }

  private:
    enum class OpenResult { Ok, Damaged, Unusable };
    OpenResult TryOpen(std::string& reason);
    OpenResult CheckSchema(bool& empty, std::string& reason);
    OpenResult LoadValues(std::string& reason);
    void LoadSnapshot();
    bool MoveAside(std::filesystem::path& movedTo, std::string& reason);
    bool Commit(bool force);
    // Opens the file again after a failed start; true when it is in use now.
    bool RetryOpen();
    void Close();

    std::filesystem::path path_;
    SqliteStoreOptions options_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    std::map<std::string, int, std::less<>> values_;
    std::map<std::string, std::optional<int>, std::less<>> pending_;  // nullopt = delete
    bool clearAll_ = false;
    bool failing_ = false;
    int framesSinceFailure_ = 0;
    int framesSinceOpenFailure_ = 0;
};

}  // namespace hc
