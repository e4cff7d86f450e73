#include "engine/sdk/AnalyticsSdk.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"

namespace hc {

std::string_view AnalyticsStatusName(AnalyticsStatus s) {
    switch (s) {
        case AnalyticsStatus::Available:
            return "Available";
        case AnalyticsStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case AnalyticsStatus::UnavailableMissing:
            return "UnavailableMissing";
        case AnalyticsStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

LocalAnalytics::LocalAnalytics(std::filesystem::path path, std::function<double()> clock)
    : path_(std::move(path)), clock_(std::move(clock)) {}

LocalAnalytics::~LocalAnalytics() {
    Close();
}

void LocalAnalytics::Close() {
    if (insert_) sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool LocalAnalytics::TryOpen(std::string& reason) {
    Close();
    if (sqlite3_open_v2(path_.string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        reason = db_ ? sqlite3_errmsg(db_) : "cannot open";
        Close();
        return false;
    }
    sqlite3_busy_timeout(db_, 200);
    char* err = nullptr;
    const char* schema =
        "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, time REAL NOT NULL, "
        "name TEXT NOT NULL, params TEXT NOT NULL);";
    if (sqlite3_exec(db_, schema, nullptr, nullptr, &err) != SQLITE_OK) {
        reason = err ? err : "cannot create the events table";
        sqlite3_free(err);
        Close();
        return false;
    }
    // A table of the same name but another shape is as bad as a damaged file.
    if (sqlite3_prepare_v2(db_, "INSERT INTO events(time, name, params) VALUES(?, ?, ?);", -1,
                           &insert_, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "SELECT id, time, name, params FROM events LIMIT 1;", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        reason = sqlite3_errmsg(db_);
        Close();
        return false;
    }
    return true;
}

AnalyticsStatus LocalAnalytics::Open() {
    if (db_) return AnalyticsStatus::Available;
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    std::string reason;
    if (TryOpen(reason)) return AnalyticsStatus::Available;
    if (!std::filesystem::exists(path_, ec)) {
        Log::Warning("{}: cannot create the analytics file: {}", path_.string(), reason);
        return AnalyticsStatus::UnavailableMissing;
    }
    // Damaged: keep it for inspection, start a fresh one.
    for (int n = 1; n < 1000; ++n) {
        std::filesystem::path aside = path_;
        aside += ".damaged-" + std::to_string(n);
        if (std::filesystem::exists(aside, ec)) continue;
        std::filesystem::rename(path_, aside, ec);
        if (ec) break;
        Log::Warning("{}: not a usable analytics file ({}); moved aside as {} and started afresh",
                     path_.string(), reason, aside.filename().string());
        if (TryOpen(reason)) return AnalyticsStatus::Available;
        break;
    }
    Log::Warning("{}: analytics file unusable: {}", path_.string(), reason);
    return AnalyticsStatus::UnavailableOther;
}

void LocalAnalytics::CheckAndFixDependencies(std::function<void(AnalyticsStatus)> done) {
    pendingChecks_.push_back(std::move(done));
}

void LocalAnalytics::Pump() {
    if (pendingChecks_.empty()) return;
    const AnalyticsStatus status = Open();
    auto checks = std::move(pendingChecks_);
    pendingChecks_.clear();
    for (auto& fn : checks)
        if (fn) fn(status);
}

void LocalAnalytics::LogEvent(std::string_view name, const std::vector<AnalyticsParam>& params) {
    if (!collecting_ || !insert_) return;
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const AnalyticsParam& p : params)
        std::visit([&](const auto& v) { j[p.name] = v; }, p.value);
    const std::string text = j.dump();
    sqlite3_reset(insert_);
    sqlite3_bind_double(insert_, 1, clock_ ? clock_() : 0.0);
    sqlite3_bind_text(insert_, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_, 3, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(insert_) != SQLITE_DONE)
        Log::Warning("{}: analytics event '{}' not written: {}", path_.string(), name,
                     sqlite3_errmsg(db_));
}

}  // namespace hc
