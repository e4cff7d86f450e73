#include "engine/store/DataDir.h"

#include "engine/log/Log.h"
#include "tests/store/SqliteTestUtil.h"
#include "tests/store/TempFolder.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

struct DataDirCase {
    const char* name;
    const char* overrideDir;
    const char* xdgDataHome;  // nullptr = unset
    const char* home;
    const char* expected;
};

class ResolveDataDirTest : public ::testing::TestWithParam<DataDirCase> {};

TEST_P(ResolveDataDirTest, PicksTheFirstUsableSource) {
    const DataDirCase& c = GetParam();
    EXPECT_EQ(ResolveDataDir(c.overrideDir, c.xdgDataHome, c.home),
              std::filesystem::path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResolveDataDirTest,
    ::testing::Values(DataDirCase{"override_wins", "/tmp/hc", "/xdg", "/home/u", "/tmp/hc"},
                      DataDirCase{"xdg", "", "/xdg", "/home/u", "/xdg/herocity"},
                      DataDirCase{"home", "", nullptr, "/home/u", "/home/u/.local/share/herocity"},
                      DataDirCase{"empty_xdg_is_unset", "", "", "/home/u",
                                  "/home/u/.local/share/herocity"},
                      DataDirCase{"relative_xdg_is_ignored", "", "data", "/home/u",
                                  "/home/u/.local/share/herocity"},
                      DataDirCase{"nothing_set", "", nullptr, nullptr, "herocity-data"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataDirTest, OverrideIsCreatedAndHoldsTheDefaultFiles) {
    test::TempFolder folder;
    const std::filesystem::path dir = folder.path() / "a" / "b";
    SetDataDirOverride(dir);
    EXPECT_EQ(DataDir(), dir);
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_EQ(DefaultSettingsFile(), dir / "settings.db");
    EXPECT_EQ(DefaultLogFile(), dir / "herocity.log");

    test::WriteBytes(folder.path() / "file", "x");
    SetDataDirOverride(folder.path() / "file" / "sub");
    Log::SetConsoleLevel(LogLevel::Off);
    Log::Capture capture;
    EXPECT_EQ(DataDir(), folder.path() / "file" / "sub");
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Cannot create data folder"), 1);
    Log::SetConsoleLevel(LogLevel::Info);
    SetDataDirOverride({});
}

}  // namespace
}  // namespace hc
