#include "engine/store/SqliteSettingsStore.h"

#include "engine/log/Log.h"

#include <sqlite3.h>

#include <spdlog/fmt/fmt.h>

#include <cctype>
#include <climits>
#include <system_error>

namespace hc {
namespace {

// Errors that mean the file itself is broken, as opposed to a folder or disk that refuses us.
bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Describe(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " (code " + std::to_string(rc) + ")";
}

// Runs `sql` and returns the first column of its first row in `firstRow` (when given).
int Exec(sqlite3* db, const char* sql, std::string* firstRow = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && firstRow) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            *firstRow = text ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

SqliteSettingsStore::SqliteSettingsStore(std::filesystem::path path, SqliteStoreOptions options)
    : path_(std::move(path)), options_(options) {
    std::string reason;
    OpenResult result = TryOpen(reason);
    const bool damaged = result == OpenResult::Damaged;
    if (damaged) {
        Close();
        values_.clear();
        std::filesystem::path movedTo;
        std::string moveError;
        if (MoveAside(movedTo, moveError)) {
            Log::Warning(
                "Settings file {} is damaged ({}); moved it to {} and starting from defaults",
                path_.string(), reason, movedTo.string());
            result = TryOpen(reason);
            if (result != OpenResult::Ok) result = OpenResult::Unusable;
        } else {
            reason += "; cannot move it aside: " + moveError;
            result = OpenResult::Unusable;
        }
    }
    if (result != OpenResult::Ok) {
        // Whatever can be read stays: the session goes on from it in memory, and the file is
        // tried again now and then (a lock released, space freed).
        Close();
        if (!damaged && values_.empty()) LoadSnapshot();
        Log::Warning(
            "Cannot use settings file {}: {}; settings are kept in memory and the file is tried "
            "again later",
            path_.string(), reason);
    }
}

SqliteSettingsStore::~SqliteSettingsStore() {
    if (!db_) RetryOpen();
    Commit(true);
    Close();
}

bool SqliteSettingsStore::RetryOpen() {
    // TryOpen loads the file's values over values_; the session's own keep their place.
    std::map<std::string, int, std::less<>> kept = values_;
    values_.clear();
    std::string reason;
    if (TryOpen(reason) != OpenResult::Ok) {
        Close();
        values_ = std::move(kept);
        return false;
    }
    if (clearAll_) values_.clear();
    for (const auto& [key, value] : pending_) {
        if (value)
            values_.insert_or_assign(key, *value);
        else
            values_.erase(key);
    }
    Log::Info("Settings file {} can be used again; writing the {} changes kept in memory",
              path_.string(), pendingWrites());
    return true;
}

SqliteSettingsStore::OpenResult SqliteSettingsStore::TryOpen(std::string& reason) {
    int rc =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = Describe(db_, rc);
        return OpenResult::Unusable;
    }
    sqlite3_extended_result_codes(db_, 1);
    // A read-only file still shows the player's progress; it just cannot keep new writes.
    const bool readOnly = sqlite3_db_readonly(db_, "main") == 1;
    // Another process holding the file (a second game instance) gets a short wait, not a stall.
    sqlite3_busy_timeout(db_, 200);

    // Look before writing anything: a file that turns out to be damaged is moved aside exactly
    // as it was found.
    std::string check;
    rc = Exec(db_, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) {
        reason = Describe(db_, rc);
        return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Unusable;
    }
    if (check != "ok") {
        reason = "integrity check: " + check;
        return OpenResult::Damaged;
    }
    bool empty = false;
    OpenResult result = CheckSchema(empty, reason);
    if (result != OpenResult::Ok) return result;

    if (readOnly) {
        if (!empty) LoadValues(reason);
        reason = "the file is read-only";
        return OpenResult::Unusable;
    }

    // WAL: a commit appends to the log and never rewrites pages in place, so a kill mid-write
    // leaves the previous commit intact. synchronous=FULL syncs the log at each commit, so a
    // frame that reported success survives a power cut too; commits only happen in frames that
    // changed something, which keeps the sync rare.
    rc = Exec(db_, "PRAGMA journal_mode=WAL");
    if (rc == SQLITE_OK) rc = Exec(db_, "PRAGMA synchronous=FULL");
    if (rc == SQLITE_OK && empty)
        rc = Exec(db_,
                  "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)");
    if (rc == SQLITE_OK && options_.maxPages > 0) {
        std::string sql = "PRAGMA max_page_count=" + std::to_string(options_.maxPages);
        rc = Exec(db_, sql.c_str());
    }
    if (rc != SQLITE_OK) {
        reason = Describe(db_, rc);
        return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Unusable;
    }
    result = LoadValues(reason);
    if (result != OpenResult::Ok) return result;

    const char* upsert =
        "INSERT INTO settings(key, value) VALUES(?1, ?2) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
    rc = sqlite3_prepare_v2(db_, upsert, -1, &upsert_, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE key = ?1", -1, &erase_, nullptr);
    if (rc != SQLITE_OK) {
        reason = Describe(db_, rc);
        return OpenResult::Unusable;
    }
    return OpenResult::Ok;
}

SqliteSettingsStore::OpenResult SqliteSettingsStore::CheckSchema(bool& empty, std::string& reason) {
    std::string objects;
    int rc =
        Exec(db_, "SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'", &objects);
    if (rc != SQLITE_OK) {
        reason = Describe(db_, rc);
        return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Unusable;
    }
    empty = objects == "0";
    if (empty) return OpenResult::Ok;

    // The table must be exactly (key TEXT primary key, value INTEGER); anything else is a file
    // we did not write, and guessing at it could lose the player's progress.
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT name, type, pk FROM pragma_table_info('settings')", -1,
                            &stmt, nullptr);
    if (rc != SQLITE_OK) {
        reason = Describe(db_, rc);
        return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Unusable;
    }
    std::string columns;
    bool keyOk = false, valueOk = false;
    int count = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        std::string type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        int pk = sqlite3_column_int(stmt, 2);
        columns += (count++ ? ", " : "") + name + " " + type;
        if (name == "key" && sqlite3_stricmp(type.c_str(), "TEXT") == 0 && pk == 1) keyOk = true;
        if (name == "value" && sqlite3_stricmp(type.c_str(), "INTEGER") == 0 && pk == 0)
            valueOk = true;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        reason = Describe(db_, rc);
        return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Unusable;
    }
    if (count == 0) {
        reason = "no settings table";
        return OpenResult::Damaged;
    }
    if (count != 2 || !keyOk || !valueOk) {
        reason = "settings table has columns (" + columns +
                 "), expected (key TEXT PRIMARY KEY, value INTEGER)";
        return OpenResult::Damaged;
    }
    return OpenResult::Ok;
}

SqliteSettingsStore::OpenResult SqliteSettingsStore::LoadValues(std::string& reason) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM settings", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        reason = Describe(db_, rc);
        return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Unusable;
    }
    int skipped = 0;
    std::string firstSkipped;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* keyText = sqlite3_column_text(stmt, 0);
        std::string key = keyText ? reinterpret_cast<const char*>(keyText) : "";
        sqlite3_int64 value = sqlite3_column_int64(stmt, 1);
        if (sqlite3_column_type(stmt, 1) != SQLITE_INTEGER || value < INT_MIN || value > INT_MAX) {
            if (skipped++ == 0) firstSkipped = key;
            continue;
        }
        values_[key] = static_cast<int>(value);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        values_.clear();
        reason = Describe(db_, rc);
        return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Unusable;
    }
    if (skipped > 0) {
        // Hand-edited rows: keep the rest of the progress, the bad keys read as absent.
        Log::Warning(
            "Settings file {}: {} entries are not 32-bit integers (first: key \"{}\"); ignoring "
            "them",
            path_.string(), skipped, firstSkipped);
    }
    return OpenResult::Ok;
}

void SqliteSettingsStore::LoadSnapshot() {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path_, ec)) return;
    // A WAL file in a read-only folder cannot be opened the normal way (SQLite needs to create
    // its index file next to it); "immutable" reads it as a plain file, without locks or index.
    std::string uri = "file:";
    for (unsigned char c : path_.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            uri += static_cast<char>(c);
        else
            uri += fmt::format("%{:02X}", c);
    }
    uri += "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        bool empty = false;
        std::string reason;
        if (CheckSchema(empty, reason) == OpenResult::Ok && !empty) LoadValues(reason);
    }
    Close();
}

bool SqliteSettingsStore::MoveAside(std::filesystem::path& movedTo, std::string& reason) {
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
        std::filesystem::path target = path_;
        target += ".damaged-" + std::to_string(n);
        if (std::filesystem::exists(target, ec) ||
            std::filesystem::exists(target.string() + "-wal", ec))
            continue;
        std::filesystem::rename(path_, target, ec);
        if (ec) {
            reason = ec.message();
            return false;
        }
        // The log and index belong to the damaged file; a fresh file must not pick them up.
        for (const char* suffix : {"-wal", "-shm"}) {
            std::filesystem::path side = path_.string() + suffix;
            if (std::filesystem::exists(side, ec))
                std::filesystem::rename(side, target.string() + suffix, ec);
        }
        movedTo = target;
        return true;
    }
    reason = "too many damaged copies";
    return false;
}

void SqliteSettingsStore::Close() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    upsert_ = erase_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqliteSettingsStore::Commit(bool force) {
    if (!db_) {
        // Memory only: values_ holds everything; pending_ keeps what the file is owed for when
        // it can be opened again.
        return false;
    }
    if (pending_.empty() && !clearAll_) return true;
    if (failing_ && !force && ++framesSinceFailure_ < options_.retryEveryFrames) return false;

    int rc = Exec(db_, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK && clearAll_) rc = Exec(db_, "DELETE FROM settings");
    for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) {
        const auto& [key, value] = *it;
        sqlite3_stmt* stmt = value ? upsert_ : erase_;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (value) sqlite3_bind_int(stmt, 2, *value);
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    if (rc == SQLITE_OK) rc = Exec(db_, "COMMIT");
    if (rc != SQLITE_OK) {
        std::string reason = Describe(db_, rc);
        if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
        if (!failing_) {
            Log::Warning(
                "Cannot save settings to {}: {}; keeping them in memory and trying again later",
                path_.string(), reason);
        }
        failing_ = true;
        framesSinceFailure_ = 0;
        return false;
    }
    pending_.clear();
    clearAll_ = false;
    if (failing_) Log::Info("Settings saved to {} again", path_.string());
    failing_ = false;
    return true;
}

int SqliteSettingsStore::GetInt(std::string_view key, int def) const {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

void SqliteSettingsStore::SetInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;  // unchanged: nothing to write
    values_.insert_or_assign(std::string(key), value);
    pending_.insert_or_assign(std::string(key), value);
}

void SqliteSettingsStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    pending_.insert_or_assign(std::string(key), std::nullopt);
}

bool SqliteSettingsStore::HasKey(std::string_view key) const {
    return values_.contains(key);
}

void SqliteSettingsStore::DeleteAll() {
    values_.clear();
    pending_.clear();
    clearAll_ = true;
}

std::map<std::string, int> SqliteSettingsStore::All() const {
    return {values_.begin(), values_.end()};
}

void SqliteSettingsStore::EndFrame() {
    if (!db_) {
        if (++framesSinceOpenFailure_ < options_.retryEveryFrames) return;
        framesSinceOpenFailure_ = 0;
        if (!RetryOpen()) return;
    }
    Commit(false);
}

void SqliteSettingsStore::Save() {
    if (!db_ && !RetryOpen()) return;
    Commit(true);
}

}  // namespace hc
