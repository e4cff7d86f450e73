#pragma once
// The analytics service the game reports to: a dependency check at start-up, a collection switch
// and named events with long, double or text parameters. LocalAnalytics, the one implementation,
// keeps every event as a row of an SQLite file (analytics.db in the data folder).
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace hc {

// Result of the dependency check; anything but Available is a failure kind.
enum class AnalyticsStatus {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableMissing = 2,
    UnavailableOther = 3
};
std::string_view AnalyticsStatusName(AnalyticsStatus s);

struct AnalyticsParam {
    std::string name;
    std::variant<long long, double, std::string> value;
};

class AnalyticsSdk {
  public:
    virtual ~AnalyticsSdk() = default;
    // Checks (and repairs where it can) what the service needs; `done` runs on the main thread
    // in a later frame, never inside this call.
    virtual void CheckAndFixDependencies(std::function<void(AnalyticsStatus)> done) = 0;
    // Events are kept only while collection is on (off until switched on).
    virtual void SetCollectionEnabled(bool on) = 0;
    virtual void LogEvent(std::string_view name, const std::vector<AnalyticsParam>& params) = 0;
    // Runs finished checks whose time has come (called once a frame).
    virtual void Pump() {}
};

// One table events(id, time, name, params): `time` is the game's real-time clock in seconds,
// `params` a JSON object of the parameters in their order. Each event is committed at once.
// A file that is not a usable events database is moved aside as "<name>.damaged-<n>" with one
// warning and a fresh one is started; a file that cannot be written at all makes the dependency
// check fail (events are then dropped by the caller).
class LocalAnalytics final : public AnalyticsSdk {
  public:
    // `clock` gives the event time; `path` is the database file.
    LocalAnalytics(std::filesystem::path path, std::function<double()> clock);
    ~LocalAnalytics() override;
    LocalAnalytics(const LocalAnalytics&) = delete;
    LocalAnalytics& operator=(const LocalAnalytics&) = delete;

    void CheckAndFixDependencies(std::function<void(AnalyticsStatus)> done) override;
    void SetCollectionEnabled(bool on) override { collecting_ = on; }
    void LogEvent(std::string_view name, const std::vector<AnalyticsParam>& params) override;
    void Pump() override;

    const std::filesystem::path& path() const { return path_; }
    bool collecting() const { return collecting_; }

  private:
    AnalyticsStatus Open();
    bool TryOpen(std::string& reason);
    void Close();

    std::filesystem::path path_;
    std::function<double()> clock_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    bool collecting_ = false;
    std::vector<std::function<void(AnalyticsStatus)>> pendingChecks_;
};

}  // namespace hc
