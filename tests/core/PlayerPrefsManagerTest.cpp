/*
 * Checks that saved numbers live in the settings store under keys that a PlayerPrefsManager can
 * rename, with standard names when no manager exists.
 */
#include "GameTestWorld.h"
#include "core/PlayerPrefsManager.h"
#include "core/PrefKeys.h"
#include "engine/store/SettingsStore.h"

namespace hc::test {
namespace {

using PlayerPrefsManagerTest = GameTest;

TEST_F(PlayerPrefsManagerTest, ReadsAbsentKeysAsZeroAndReplacesOnWrite) {
    auto* p = Make("Prefs")->Add<PlayerPrefsManager>();
    EXPECT_EQ(p->GetPrefs(p->coinPrefName), 0);
    // A write replaces: adding would leave 350 after these two calls, not -20.
    p->SetPrefs(p->coinPrefName, 370);
    p->SetPrefs(p->coinPrefName, -20);  // no clamping: a negative total stays as it is
    EXPECT_EQ(p->GetPrefs("Coins"), -20);
    EXPECT_EQ(world.store().GetInt("Coins"), -20);
}

TEST_F(PlayerPrefsManagerTest, NamesFallBackToTheStandardKeysWithoutAManager) {
    // Has to run before the manager below is made, or it wouldn't test the fallback.
    PrefNames standard = PlayerPrefsManager::Names();
    EXPECT_EQ(standard.coin, "Coins");
    EXPECT_EQ(standard.currentLevel, "CurrentLevel");
    EXPECT_EQ(standard.unlockLevels, "UnlockedLevel");
    EXPECT_EQ(standard.audio, "audio");
    EXPECT_EQ(standard.characterPrefix, "Character");
    EXPECT_EQ(standard.selectedCharacter, "SelectedCharacter");

    auto* p = Make("Prefs")->Add<PlayerPrefsManager>();
    // Names() is called without an object yet must see the field of the live manager, so the coin
    // key changes from Coins to Gold.
    p->coinPrefName = "Gold";
    EXPECT_EQ(PlayerPrefsManager::Names().coin, "Gold");
}

TEST(PrefKeysTest, HeroKeysAreDistinctPerPosition) {
    EXPECT_EQ(prefs::CharacterKey(prefs::kCharacter, 0), "Character0");
    EXPECT_EQ(prefs::CharacterKey(prefs::kCharacter, 12), "Character12");
    EXPECT_NE(prefs::CharacterKey(prefs::kCharacter, 10),
              prefs::CharacterKey(prefs::kCharacter, 1));
    EXPECT_EQ(prefs::UnlockKey(9), "unlock9");
}

}  // namespace
}  // namespace hc::test
