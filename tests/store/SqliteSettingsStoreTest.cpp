#include "engine/store/SqliteSettingsStore.h"

#include <sqlite3.h>

#include <climits>

#include "engine/store/MemorySettingsStore.h"

#include "engine/log/Log.h"
#include "tests/store/SqliteTestUtil.h"
#include "tests/store/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <functional>

namespace hc {
namespace {

using Rows = std::map<std::string, long long>;

class SqliteStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { Log::SetConsoleLevel(LogLevel::Off); }
    void TearDown() override { Log::SetConsoleLevel(LogLevel::Info); }
    std::filesystem::path File() const { return folder_.path() / "settings.db"; }
    test::TempFolder folder_;
};

TEST_F(SqliteStoreTest, ValuesSurviveReopening) {
    {
        SqliteSettingsStore store(File());
        EXPECT_TRUE(store.persistent());
        store.SetInt("Coins", 1250);
        store.SetInt("Character0", 1);
        store.SetInt("AC_ConsentGiven", 1);
        store.EndFrame();
        store.DeleteKey("AC_ConsentGiven");
        store.SetInt("SelectedCharacter", 1);
        // No EndFrame: closing the store commits the rest.
    }
    SqliteSettingsStore store(File());
    EXPECT_EQ(store.All(), (std::map<std::string, int>{
                               {"Character0", 1}, {"Coins", 1250}, {"SelectedCharacter", 1}}));
    store.DeleteAll();
    store.SetInt("FirstRun", 1);
    store.Save();
    EXPECT_EQ(test::CommittedRows(File()), (Rows{{"FirstRun", 1}}));
}

TEST_F(SqliteStoreTest, WritesReachTheFileAtEndFrameOrSaveOnly) {
    SqliteSettingsStore store(File());
    store.SetInt("Coins", 10);
    store.SetInt("Coins", 20);
    store.SetInt("unlock3", 3);
    EXPECT_EQ(test::CommittedRows(File()), Rows{}) << "nothing is written mid-frame";
    EXPECT_EQ(store.pendingWrites(), 2);
    store.EndFrame();
    EXPECT_EQ(test::CommittedRows(File()), (Rows{{"Coins", 20}, {"unlock3", 3}}));
    EXPECT_EQ(store.pendingWrites(), 0);

    store.SetInt("Coins", 20);  // unchanged: nothing to commit
    EXPECT_EQ(store.pendingWrites(), 0);
    store.SetInt("AC_ConsentGDPR", 0);
    store.DeleteKey("unlock3");
    store.Save();
    EXPECT_EQ(test::CommittedRows(File()), (Rows{{"AC_ConsentGDPR", 0}, {"Coins", 20}}));
    EXPECT_EQ(test::IntegrityCheck(File()), "ok");
}

TEST_F(SqliteStoreTest, RowsThatAreNotIntegersAreSkippedWithOneWarning) {
    ASSERT_TRUE(test::RawExec(File(),
                              "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER "
                              "NOT NULL);"
                              "INSERT INTO settings VALUES('Coins', 5), ('big', 1099511627776),"
                              "('text', 'abc'), ('real', 1.5), ('low', -2147483648);"));
    Log::Capture capture;
    SqliteSettingsStore store(File());
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(store.All(), (std::map<std::string, int>{{"Coins", 5}, {"low", -2147483648}}));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "3 entries"), 1);
    EXPECT_TRUE(std::filesystem::exists(File())) << "one bad row does not make the file damaged";
}

// A damaged file is moved aside untouched and the store starts over from defaults.
struct DamageCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
};

class DamagedFileTest : public SqliteStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, IsMovedAsideWithOneWarning) {
    GetParam().make(File());
    const std::string original = test::ReadBytes(File());
    ASSERT_FALSE(original.empty());

    {
        Log::Capture capture;
        SqliteSettingsStore store(File());
        std::filesystem::path aside = File().string() + ".damaged-1";
        ASSERT_EQ(capture.Count(LogLevel::Warning), 1);
        EXPECT_EQ(capture.Count(LogLevel::Warning, aside.string()), 1) << capture.Lines()[0].text;
        EXPECT_EQ(test::ReadBytes(aside), original) << "the damaged file is kept as it was";
        EXPECT_TRUE(store.persistent());
        EXPECT_TRUE(store.All().empty());
        EXPECT_EQ(store.GetInt("AC_ConsentGDPR", 1), 1);
        store.SetInt("Coins", 7);
    }
    SqliteSettingsStore reopened(File());
    EXPECT_EQ(reopened.GetInt("Coins"), 7) << "the fresh file keeps new progress";
}

void WriteValidDatabase(const std::filesystem::path& path, const std::string& schema) {
    ASSERT_TRUE(test::RawExec(path, schema));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    ::testing::Values(
        DamageCase{"garbage",
                   [](const auto& p) {
                       std::string bytes;
                       for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 37) & 0xff);
                       test::WriteBytes(p, bytes);
                   }},
        DamageCase{"text_file", [](const auto& p) { test::WriteBytes(p, "Coins=100\naudio=1\n"); }},
        DamageCase{"sqlite_header_then_garbage",
                   [](const auto& p) {
                       std::string bytes("SQLite format 3\0", 16);
                       bytes += std::string(4096 - 16, '\x5a');
                       test::WriteBytes(p, bytes);
                   }},
        DamageCase{"other_tables_only",
                   [](const auto& p) {
                       WriteValidDatabase(p,
                                          "CREATE TABLE prefs(name TEXT, v REAL);"
                                          "INSERT INTO prefs VALUES('Coins', 3.5);");
                   }},
        DamageCase{"settings_with_wrong_columns",
                   [](const auto& p) {
                       WriteValidDatabase(p,
                                          "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT, "
                                          "extra INTEGER);");
                   }},
        DamageCase{"settings_without_primary_key",
                   [](const auto& p) {
                       WriteValidDatabase(p,
                                          "CREATE TABLE settings(key TEXT, value INTEGER);"
                                          "INSERT INTO settings VALUES('Coins', 1);");
                   }},
        DamageCase{"corrupt_table_page",
                   [](const auto& p) {
                       std::string sql =
                           "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER "
                           "NOT NULL); BEGIN;";
                       for (int i = 0; i < 400; ++i)
                           sql += "INSERT INTO settings VALUES('key" + std::to_string(i) + "', " +
                                  std::to_string(i) + ");";
                       WriteValidDatabase(p, sql + "COMMIT;");
                       std::string bytes = test::ReadBytes(p);
                       ASSERT_GT(bytes.size(), 3u * 4096u);
                       for (std::size_t i = 4096; i < 2 * 4096; ++i) bytes[i] = '\x5a';
                       test::WriteBytes(p, bytes);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStoreTest, EachDamagedCopyGetsItsOwnNumber) {
    test::WriteBytes(File(), "first broken file");
    { SqliteSettingsStore store(File()); }
    test::WriteBytes(File(), "second broken file");
    {
        Log::Capture capture;
        SqliteSettingsStore store(File());
        EXPECT_EQ(capture.Count(LogLevel::Warning, ".damaged-2"), 1);
    }
    EXPECT_EQ(test::ReadBytes(File().string() + ".damaged-1"), "first broken file");
    EXPECT_EQ(test::ReadBytes(File().string() + ".damaged-2"), "second broken file");
}

// A file that cannot be opened at all: one warning, then the session goes on in memory.
TEST_F(SqliteStoreTest, UnusableLocationKeepsValuesInMemoryWithOneWarning) {
    test::WriteBytes(folder_.path() / "a-file", "x");
    const std::filesystem::path cases[] = {
        folder_.path() / "a-file" / "settings.db",   // parent is not a folder
        folder_.path() / "missing" / "settings.db",  // parent does not exist
        folder_.path(),                              // a folder, not a file
    };
    for (const auto& path : cases) {
        Log::Capture capture;
        SqliteSettingsStore store(path);
        EXPECT_FALSE(store.persistent()) << path;
        for (int frame = 0; frame < 50; ++frame) {
            store.SetInt("Coins", frame);
            store.EndFrame();
        }
        store.Save();
        EXPECT_EQ(store.GetInt("Coins"), 49) << path;
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1) << path;
        EXPECT_EQ(capture.Count(LogLevel::Warning, path.string()), 1) << path;
    }
    EXPECT_EQ(test::ReadBytes(folder_.path() / "a-file"), "x");
}

TEST_F(SqliteStoreTest, ReadOnlyFolderShowsSavedProgressAndKeepsNewWritesInMemory) {
    { SqliteSettingsStore(File()).SetInt("Coins", 300); }
    // Returns what went wrong, empty when all is well (it may run in a child process).
    auto scenario = [&]() -> std::string {
        Log::Capture capture;
        SqliteSettingsStore store(File());
        if (store.persistent()) return "the store claims it can save";
        if (store.GetInt("Coins") != 300)
            return "saved coins read as " + std::to_string(store.GetInt("Coins"));
        store.SetInt("Coins", 400);
        for (int frame = 0; frame < 10; ++frame) store.EndFrame();
        if (store.GetInt("Coins") != 400) return "a write was lost in memory";
        if (capture.Count(LogLevel::Warning) != 1)
            return std::to_string(capture.Count(LogLevel::Warning)) + " warnings instead of 1";
        return "";
    };
    namespace fs = std::filesystem;
    fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(folder_.path(), fs::perms::owner_read | fs::perms::owner_exec);
    if (geteuid() != 0) {
        EXPECT_EQ(scenario(), "");
        return;
    }
    // Permissions do not bind root: run the scenario as an unprivileged user in a child.
    ASSERT_EQ(chown(folder_.path().c_str(), 65534, 65534), 0);
    EXPECT_EXIT(
        {
            if (setgid(65534) != 0 || setuid(65534) != 0) {
                std::fprintf(stderr, "cannot drop privileges\n");
                std::_Exit(2);
            }
            std::string failure = scenario();
            std::fprintf(stderr, "%s\n", failure.c_str());
            std::_Exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SqliteStoreTest, FullDiskKeepsWritesInMemoryAndRetriesQuietly) {
    SqliteStoreOptions options;
    options.maxPages = 4;  // room for the empty table and a little more
    options.retryEveryFrames = 5;
    Log::Capture capture;
    SqliteSettingsStore store(File(), options);
    ASSERT_TRUE(store.persistent());
    store.SetInt("Coins", 1);
    store.EndFrame();
    ASSERT_FALSE(store.failing());

    std::vector<std::string> bigKeys;
    for (int i = 0; i < 200; ++i)
        bigKeys.push_back("filler" + std::to_string(i) + std::string(200, 'k'));
    for (const std::string& key : bigKeys) store.SetInt(key, 1);
    store.SetInt("Coins", 2);
    store.EndFrame();
    EXPECT_TRUE(store.failing());
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning, File().string()), 1);
    EXPECT_EQ(test::CommittedRows(File()), (Rows{{"Coins", 1}}))
        << "a failed frame is all or nothing";
    EXPECT_EQ(test::IntegrityCheck(File()), "ok");

    // The game goes on: reads see the new values, more frames bring no more warnings.
    for (int frame = 0; frame < 12; ++frame) {
        store.SetInt("CurrentLevel", frame);
        store.EndFrame();
    }
    EXPECT_EQ(store.GetInt("Coins"), 2);
    EXPECT_EQ(store.GetInt(bigKeys[0]), 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);

    // Space comes back (here: the big writes are dropped); the next retry commits the rest.
    for (const std::string& key : bigKeys) store.DeleteKey(key);
    for (int frame = 0; frame < 5 && store.failing(); ++frame) store.EndFrame();
    EXPECT_FALSE(store.failing());
    EXPECT_EQ(capture.Count(LogLevel::Info, "again"), 1);
    EXPECT_EQ(test::CommittedRows(File()), (Rows{{"Coins", 2}, {"CurrentLevel", 11}}));
}

TEST_F(SqliteStoreTest, SaveRetriesAtOnceDuringAFailure) {
    SqliteStoreOptions options;
    options.maxPages = 4;
    options.retryEveryFrames = 1000;
    SqliteSettingsStore store(File(), options);
    for (int i = 0; i < 200; ++i)
        store.SetInt("filler" + std::to_string(i) + std::string(200, 'k'), i);
    store.EndFrame();
    ASSERT_TRUE(store.failing());
    store.DeleteAll();
    store.SetInt("AC_ConsentGiven", 1);
    store.Save();  // the consent save does not wait for the retry interval
    EXPECT_FALSE(store.failing());
    EXPECT_EQ(test::CommittedRows(File()), (Rows{{"AC_ConsentGiven", 1}}));
}

}  // namespace
TEST_F(SqliteStoreTest, AFileLockedAtStartIsTriedAgainAndGetsTheValuesKeptInMemory) {
    ASSERT_TRUE(test::RawExec(File(),
                              "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER "
                              "NOT NULL); INSERT INTO settings VALUES('Coins', 100)"));
    // Another program holds the file (a rollback-journal lock keeps every reader out).
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    SqliteStoreOptions options;
    options.retryEveryFrames = 5;
    Log::Capture capture;
    SqliteSettingsStore store(File(), options);
    ASSERT_FALSE(store.persistent());
    EXPECT_EQ(store.GetInt("Coins"), 100) << "the saved coins still show";
    store.AddInt("Coins", 50);  // earned while the file is locked
    store.SetInt("CurrentLevel", 2);
    for (int frame = 0; frame < 7; ++frame) store.EndFrame();  // retried once, still locked
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1) << "retries are quiet";

    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    for (int frame = 0; frame < 5 && !store.persistent(); ++frame) store.EndFrame();
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(test::CommittedRows(File()), (Rows{{"Coins", 150}, {"CurrentLevel", 2}}));
    EXPECT_EQ(capture.Count(LogLevel::Info, "can be used again"), 1);
}

TEST(SettingsStoreSumTest, AddingSaturatesAtTheIntegerLimits) {
    struct Case {
        int start, delta, expected;
    };
    for (const Case& c :
         {Case{5, 3, 8}, Case{INT_MAX - 10, 100, INT_MAX}, Case{INT_MAX, INT_MAX, INT_MAX},
          Case{INT_MIN + 5, -100, INT_MIN}, Case{INT_MIN, INT_MAX, -1}}) {
        MemorySettingsStore store;
        store.SetInt("Coins", c.start);
        EXPECT_EQ(store.AddInt("Coins", c.delta), c.expected) << c.start << " + " << c.delta;
        EXPECT_EQ(store.GetInt("Coins"), c.expected);
    }
}

}  // namespace hc
