/*
 * Checks the analytics manager by what ends up in its SQLite file and in the log. A test creates
 * the manager, runs a frame so that the start-up check can report, sends events and then reads the
 * table back through a separate connection. Events sent before a successful check are dropped, so
 * that frame has to come first. Other tests put a damaged or unreachable file in place before the
 * manager is created and look at how the check copes.
 */
#include <sqlite3.h>

#include <fstream>

#include "ads/TallyAnalyticsManager.h"
#include "tests/core/GameTestWorld.h"

namespace hc::test {
namespace {

class AnalyticsTest : public GameTest {
  protected:
    TallyAnalyticsManager* MakeManager() {
        auto* m = Make("Analytics")->Add<TallyAnalyticsManager>();
        return m;
    }
    // (name, params) rows of the test's analytics file, in order.
    std::vector<std::pair<std::string, std::string>> Rows() {
        // Any failure yields an empty or short list instead of an error, so a test should compare
        // sizes or contents and not treat an empty result as proof that the file was readable.
        std::vector<std::pair<std::string, std::string>> out;
        sqlite3* db = nullptr;
        if (sqlite3_open((dir / "analytics.db").string().c_str(), &db) != SQLITE_OK) return out;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name, params FROM events ORDER BY id", -1, &st, nullptr);
        // `st` stays null when the query cannot be prepared, for example because the table is
        // missing; the loop is then skipped, and finalizing a null statement is a harmless no-op.
        // The column text is valid only until the next step, so it is copied into strings here.
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                             reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
};

TEST_F(AnalyticsTest, EventsBeforeTheStartUpCheckAreDroppedLaterOnesAreStoredAndLogged) {
    Log::Capture cap;
    TallyAnalyticsManager* m = MakeManager();
    // Sent before any frame has run. It must leave neither a row nor a log line, which is why
    // three rows are expected below and the count for lvl_start is 0.
    m->LogLevelStart(3);  // the check has not reported yet
    EXPECT_FALSE(m->initialized());
    Frames(1);
    ASSERT_TRUE(m->initialized());
    EXPECT_EQ(cap.Count(LogLevel::Info, "[TallyAnalytics] Tally successfully initialized."), 1);
    m->LogLevelComplete(3, 250);
    m->LogEvent("empty", {});
    m->LogEvent("typed",
                {{"i", 7}, {"f", 1.5f}, {"d", 2.25}, {"s", std::string("x")}, {"none", {}}});
    // Read with no frame in between, so an event has to be in the file by the time its log call
    // returns.
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0],
              std::make_pair(std::string("lvl_complete"),
                             std::string(R"({"lvl_number":3,"score":250,"test_mode":0})")));
    EXPECT_EQ(rows[1].second, "{}");
    // Integers arrive as whole numbers, floats as doubles, an empty value as empty text.
    EXPECT_EQ(rows[2].second, R"({"i":7,"f":1.5,"d":2.25,"s":"x","none":""})");
    EXPECT_EQ(cap.Count(LogLevel::Info, "[TallyAnalytics] Event: lvl_start"), 0);
    EXPECT_EQ(
        cap.Count(
            LogLevel::Info,
            "[TallyAnalytics] Event: lvl_complete | lvl_number: 3 | score: 250 | test_mode: 0"),
        1);
    // The empty value still prints its name, which leaves the text ending in a colon and a space.
    EXPECT_EQ(cap.Count(LogLevel::Info,
                        "[TallyAnalytics] Event: typed | i: 7 | f: 1.5 | d: 2.25 | s: x | none: "),
              1);
}

// Names and parameters are spelled out as stored text, because renaming one would split the
// recorded data. Some events carry a test mode field and others, such as the clicks and the level
// restart, do not.
TEST_F(AnalyticsTest, EveryTypedSenderUsesItsEventAndParameterNames) {
    TallyAnalyticsManager* m = MakeManager();
    Frames(1);
    m->LogLevelFailed(2, "temp");
    m->LogLevelRestart(2);
    m->LogInterstitialImpression("", "Net");
    m->LogInterstitialClick("Net");
    m->LogRewardedImpression("", "Net");
    m->LogRewardedGranted("coins", 1000, "Net");
    m->LogRewardedClick("Net");
    m->LogBannerImpression("Net");
    // A negative amount is money spent; the sign has to survive into the file.
    m->LogCurrencyChange("coins", -300, "shop");
    const std::vector<std::pair<std::string, std::string>> want = {
        {"lvl_failed", R"({"lvl_number":2,"fail_reason":"temp","test_mode":0})"},
        {"lvl_restart", R"({"lvl_number":2})"},
        {"ad_impression_interstitial",
         R"({"adformat":"interstitial","placementid":"","adnetwork":"Net","testmode":0})"},
        {"adclick_interstitial", R"({"adformat":"interstitial","adnetwork":"Net"})"},
        {"ad_impression_rewarded",
         R"({"adformat":"rewarded","placementid":"","adnetwork":"Net","testmode":0})"},
        {"adreward_granted", R"({"rewardtype":"coins","rewardamount":1000,"adnetwork":"Net"})"},
        {"adclick_rewarded", R"({"adformat":"rewarded","adnetwork":"Net"})"},
        {"adimpression_banner", R"({"adformat":"banner","adnetwork":"Net","testmode":0})"},
        {"currency_change", R"({"currencytype":"coins","amount":-300,"source":"shop"})"},
    };
    // Comparing the whole list also fixes the number of rows, their order and the order of keys
    // within the JSON text.
    EXPECT_EQ(Rows(), want);
}

TEST_F(AnalyticsTest, ADamagedFileIsMovedAsideAndAFreshOneKeepsTheEvents) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // manager is created.
    std::ofstream(dir / "analytics.db") << "this is not a database at all, just some text";
    Log::Capture cap;
    TallyAnalyticsManager* m = MakeManager();
    Frames(1);
    ASSERT_TRUE(m->initialized());
    EXPECT_EQ(cap.Count(LogLevel::Warning, "moved aside as analytics.db.damaged-1"), 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "analytics.db.damaged-1"));
    // One row proves that the replacement file has a working table; the old text survives under
    // the new name.
    m->LogLevelStart(0);
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(AnalyticsTest, AnUnwritableFileFailsTheCheckOnceAndEventsAreDropped) {
    SdkServices::Of(world).Install(std::make_unique<LocalAnalytics>(
        dir / "no-such-folder" / "x" / "analytics.db", [] { return 0.0; }));
    // A regular file now holds the name that the path needs as a folder, so the database below it
    // can neither be created nor opened.
    std::ofstream(dir / "no-such-folder") << "a file where a folder should be";
    Log::Capture cap;
    TallyAnalyticsManager* m = MakeManager();
    // Two frames, so that a check repeated on each frame would log its error twice and fail the
    // count of 1.
    Frames(2);
    EXPECT_FALSE(m->initialized());
    EXPECT_EQ(cap.Count(LogLevel::Error, "[TallyAnalytics] Tally initialize nahi hua: Unavailable"),
              1);
    m->LogLevelStart(0);
    EXPECT_EQ(cap.Count(LogLevel::Info, "Event:"), 0);
}

TEST_F(AnalyticsTest, ASecondManagerRemovesItselfAndTheFirstKeepsServing) {
    TallyAnalyticsManager* first = MakeManager();
    Make("Second")->Add<TallyAnalyticsManager>();
    Frames(1);
    EXPECT_EQ(TallyAnalyticsManager::Instance(), first);
    // The second manager's object is gone as a whole, while the instance pointer still names the
    // first.
    EXPECT_EQ(world.Find("Second"), nullptr);
}

}  // namespace
}  // namespace hc::test
