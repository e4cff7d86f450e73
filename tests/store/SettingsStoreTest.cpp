// Component every settings store shares, run against the memory and the SQLite store.
#include "engine/log/Log.h"
#include "engine/store/MemorySettingsStore.h"
#include "engine/store/SqliteSettingsStore.h"
#include "tests/store/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace hc {
namespace {

struct MemoryMaker {
    std::unique_ptr<SettingsStore> Make(const std::filesystem::path&) {
        return std::make_unique<MemorySettingsStore>();
    }
};
struct SqliteMaker {
    std::unique_ptr<SettingsStore> Make(const std::filesystem::path& dir) {
        return std::make_unique<SqliteSettingsStore>(dir / "settings.db");
    }
};

template <typename Maker>
class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { store_ = Maker{}.Make(folder_.path()); }
    test::TempFolder folder_;
    std::unique_ptr<SettingsStore> store_;
    Log::Capture log_;
};

using Makers = ::testing::Types<MemoryMaker, SqliteMaker>;
TYPED_TEST_SUITE(SettingsStoreTest, Makers);

TYPED_TEST(SettingsStoreTest, AbsentKeysReadAsTheirDefault) {
    SettingsStore& s = *this->store_;
    EXPECT_EQ(s.GetInt("Coins"), 0);
    EXPECT_EQ(s.GetInt("AC_ConsentGDPR", 1), 1);
    EXPECT_EQ(s.GetInt("AC_ConsentCCPA", 0), 0);
    EXPECT_EQ(s.GetInt("missing", -7), -7);
    EXPECT_FALSE(s.HasKey("Coins"));
    EXPECT_TRUE(s.All().empty());
    EXPECT_EQ(this->log_.Lines().size(), 0u) << "a fresh store opens without a word";
}

TYPED_TEST(SettingsStoreTest, StoresAndReplacesValuesExactly) {
    SettingsStore& s = *this->store_;
    const std::pair<const char*, int> values[] = {{"Coins", -250},  {"CurrentLevel", 3},
                                                  {"min", INT_MIN}, {"max", INT_MAX},
                                                  {"", 5},          {"Ключ with spaces", 9}};
    for (const auto& [key, value] : values) s.SetInt(key, value);
    s.EndFrame();
    for (const auto& [key, value] : values) {
        EXPECT_TRUE(s.HasKey(key)) << key;
        EXPECT_EQ(s.GetInt(key, 42), value) << key;
    }
    s.SetInt("Coins", 1000);
    EXPECT_EQ(s.GetInt("Coins"), 1000) << "reads see writes of the same frame";
}

TYPED_TEST(SettingsStoreTest, SimilarKeysStayApart) {
    SettingsStore& s = *this->store_;
    s.SetInt("Character1", 1);
    s.SetInt("Character10", 0);
    s.SetInt("character1", 7);
    s.EndFrame();
    EXPECT_EQ(s.GetInt("Character1"), 1);
    EXPECT_EQ(s.GetInt("Character10"), 0);
    EXPECT_TRUE(s.HasKey("Character10"));
    EXPECT_EQ(s.GetInt("character1"), 7);
    EXPECT_FALSE(s.HasKey("Character"));
}

TYPED_TEST(SettingsStoreTest, DeleteBringsBackTheDefault) {
    SettingsStore& s = *this->store_;
    s.SetInt("AC_ConsentGiven", 1);
    s.SetInt("AC_ConsentGDPR", 0);
    s.EndFrame();
    s.DeleteKey("AC_ConsentGiven");
    s.DeleteKey("never-written");
    EXPECT_FALSE(s.HasKey("AC_ConsentGiven"));
    EXPECT_EQ(s.GetInt("AC_ConsentGiven"), 0);
    EXPECT_EQ(s.GetInt("AC_ConsentGDPR", 1), 0);
    // Written again in the same frame as the delete: the last operation wins.
    s.DeleteKey("AC_ConsentGDPR");
    s.SetInt("AC_ConsentGDPR", 1);
    s.EndFrame();
    EXPECT_EQ(s.GetInt("AC_ConsentGDPR", 5), 1);
}

TYPED_TEST(SettingsStoreTest, AllIsSortedAndDeleteAllEmptiesIt) {
    SettingsStore& s = *this->store_;
    s.SetInt("sky", 1);
    s.SetInt("Coins", 10);
    s.SetInt("audio", 1);
    EXPECT_EQ(s.All(), (std::map<std::string, int>{{"Coins", 10}, {"audio", 1}, {"sky", 1}}));
    s.EndFrame();
    s.DeleteAll();
    s.SetInt("FirstRun", 1);
    s.EndFrame();
    EXPECT_EQ(s.All(), (std::map<std::string, int>{{"FirstRun", 1}}));
}

}  // namespace
}  // namespace hc
