/*
 * Drives the hero shop and the main menu through a generated scene and checks the effect on saved
 * coins, owned heroes and the selected hero. Values a test needs in the store, such as coins, are
 * written before Open, which loads the scene, starts the menu and then opens the hero panel.
 * Heroes are counted from 0 in object names and Character keys, while the selected hero is saved
 * counted from 1, so hero 3 is saved as 4. Purchases act at once; video rewards are paid in the
 * next frame.
 */
#include "ads/AdcoveAdManager.h"
#include "core/PrefKeys.h"
#include "engine/platform/Platform.h"
#include "frontend/CharacterSelection.h"
#include "frontend/MainMenuUIHandler.h"
#include "tests/core/GameTestWorld.h"

namespace hc::test {
namespace {

// The menu with its hero shop built from a scene, heroes priced 0, 300, 800, 1500.
class HeroShopTest : public GameTest {
  protected:
    void Open(std::vector<int> prices = {0, 300, 800, 1500}) {
        std::string heroes;
        for (size_t i = 0; i < prices.size(); ++i)
            heroes += (i ? "," : "") + std::string(R"({ "name": "Hero)") + std::to_string(i) +
                      R"(", "components": [ { "type": "CharacterDetails", "price": )" +
                      std::to_string(prices[i]) +
                      R"(, "speed": 50, "strength": 70, "height": 30 } ] })";
        std::string offers, unlocks;
        // Offers and unlock buttons are numbered from 1 because hero 0 has none: Offer1 belongs to
        // hero 1. References are given by path, so these names must match the objects made below.
        for (int k = 1; k <= 9; ++k) {
            offers += (k > 1 ? "," : "") + std::string(R"({ "ref": "/Menu/Shop/Offer)") +
                      std::to_string(k) + "\" }";
            unlocks += (k > 1 ? "," : "") + std::string(R"({ "ref": "/Menu/Shop/Unlock)") +
                       std::to_string(k) + "\" }";
        }
        std::string offerObjects;
        for (int k = 1; k <= 9; ++k)
            offerObjects += R"(, { "name": "Offer)" + std::to_string(k) +
                            R"(", "active": false }, { "name": "Unlock)" + std::to_string(k) +
                            R"(", "active": false })";
        const std::string scene = R"({ "objects": [ { "name": "Menu",
            "components": [ { "type": "MainMenuUIHandler", "mainMenuParent": { "ref": "/Menu/Main" },
                "characterSelectionParent": { "ref": "/Menu/Shop" }, "Thankyou": { "ref": "/Menu/Thanks" },
                "coinText": { "ref": "/Menu/Main/Coins", "component": "Text" } } ],
            "children": [
              { "name": "Main", "children": [ { "name": "Coins", "components": [ { "type": "Text" } ] } ] },
              { "name": "Thanks", "active": false },
              { "name": "Shop", "active": false, "components": [ { "type": "CharacterSelectionBehaviour",
                  "charactersParentObject": { "ref": "/Menu/Shop/Heroes" },
                  "previousButtonObject": { "ref": "/Menu/Shop/Prev" }, "nextButtonObject": { "ref": "/Menu/Shop/Next" },
                  "speedBar": { "ref": "/Menu/Shop/Speed", "component": "Image" },
                  "StrengthBar": { "ref": "/Menu/Shop/Strength", "component": "Image" },
                  "heightBar": { "ref": "/Menu/Shop/Height", "component": "Image" },
                  "characterBuyButton": { "ref": "/Menu/Shop/Buy", "component": "Button" },
                  "characterPriceText": { "ref": "/Menu/Shop/Price", "component": "Text" },
                  "lockImage": { "ref": "/Menu/Shop/Lock" }, "UnlockIn": { "ref": "/Menu/Shop/Locked" },
                  "BuyButtons": [ )" +
                                  offers + R"( ], "Unlockbuttons": [ )" + unlocks + R"( ],
                  "Thankyou": { "ref": "/Menu/Shop/ShopThanks" }, "All_Quill": { "ref": "/Menu/Shop/Heroes" },
                  "coinTextplayer": { "ref": "/Menu/Shop/Coins", "component": "Text" } } ],
                "children": [ { "name": "Heroes", "children": [ )" +
                                  heroes + R"( ] },
                  { "name": "Prev" }, { "name": "Next" }, { "name": "Lock" }, { "name": "Locked" },
                  { "name": "Speed", "components": [ { "type": "Image" } ] },
                  { "name": "Strength", "components": [ { "type": "Image" } ] },
                  { "name": "Height", "components": [ { "type": "Image" } ] },
                  { "name": "Buy", "components": [ { "type": "Button" } ] },
                  { "name": "Price", "components": [ { "type": "Text" } ] },
                  { "name": "Coins", "components": [ { "type": "Text" } ] },
                  { "name": "ShopThanks", "active": false } )" +
                                  offerObjects + R"( ] } ] } ] })";
        ASSERT_TRUE(
            world.scenes().LoadSceneFromJson(nlohmann::json::parse(scene), "menu.json").ok());
        // Named also finds switched-off objects, which matters for Shop: it is inactive until the
        // hero panel opens.
        menu = Named("Menu")->Get<MainMenuUIHandler>();
        shop = Named("Shop")->Get<CharacterSelectionBehaviour>();
        // Lets the menu start first. The shop sleeps until onHeropanel switches it on, so it needs
        // a frame of its own afterwards.
        Frames(1);
        menu->onHeropanel();
        Frames(1);
    }
    // Lowest hero that is switched on, looking at Hero0 to Hero9, or -1 when none is.
    int Shown() {
        for (int i = 0; i < 10; ++i)
            if (SceneObject* h = Named("Hero" + std::to_string(i)); h && h->switchedOn()) return i;
        return -1;
    }
    int Get(std::string_view key) { return world.store().GetInt(key); }
    MainMenuUIHandler* menu = nullptr;
    CharacterSelectionBehaviour* shop = nullptr;
};

TEST_F(HeroShopTest, AFreshInstallOwnsAndSelectsTheFirstHero) {
    Open();
    // No key was written by the test, so the game itself must have granted hero 0.
    EXPECT_EQ(Get("Character0"), 1);
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(Get(prefs::kSelectedCharacter), 1);
    EXPECT_FALSE(Named("Lock")->switchedOn());
    EXPECT_FALSE(Named("Prev")->switchedOn());
    EXPECT_TRUE(Named("Next")->switchedOn());
}

TEST_F(HeroShopTest, TheSavedSelectionIsShownAndOnlyOwnedHeroesBecomeSelected) {
    // Ownership has to be stored as well: the selection 4 means hero 3, and only an owned hero may
    // be selected.
    world.store().SetInt("Character3", 1);
    world.store().SetInt(prefs::kSelectedCharacter, 4);
    Open();
    EXPECT_EQ(Shown(), 3);
    Log::Capture cap;
    shop->ShowPreviousCharacter();  // hero 2: locked
    // Browsing to a locked hero shows its price and lock but leaves the saved choice on hero 3.
    EXPECT_EQ(Get(prefs::kSelectedCharacter), 4);
    EXPECT_TRUE(Named("Lock")->switchedOn());
    EXPECT_EQ(Named("Price")->Get<Text>()->text, "800");
    EXPECT_EQ(cap.Count(LogLevel::Info, "char index back2"), 1);
    shop->ShowPreviousCharacter();
    shop->ShowPreviousCharacter();  // hero 0: owned
    EXPECT_EQ(Get(prefs::kSelectedCharacter), 1);
}

TEST_F(HeroShopTest, BuyingTakesTheExactPriceAndMakesTheHeroTheSelectedOne) {
    // Exactly the price, the edge case: 300 coins must be enough for 300 and leave 0.
    world.store().SetInt(prefs::kCoins, 300);
    Open();
    shop->ShowNextCharacter();
    Frames(1);
    EXPECT_TRUE(Named("Offer1")->switchedOn());
    shop->BuyCharacter();
    EXPECT_EQ(Get(prefs::kCoins), 0);
    EXPECT_EQ(Get("Character1"), 1);
    EXPECT_EQ(Get("unlock1"), 1);
    EXPECT_EQ(Get(prefs::kSelectedCharacter), 2);
    EXPECT_FALSE(Named("Lock")->switchedOn());
    EXPECT_FALSE(Named("Offer1")->switchedOn());
    EXPECT_EQ(Named("Coins")->Get<Text>()->text, "0");  // the menu's balance is refreshed
    // Character1 is the start of Character10, so this catches a purchase that writes a wrongly
    // built key.
    EXPECT_EQ(Get("Character10"), 0);
    Log::Capture cap;
    shop->ShowNextCharacter();
    shop->BuyCharacter();  // 800 with 0 coins
    EXPECT_EQ(cap.Count(LogLevel::Info, "Not Enough Money!"), 1);
    EXPECT_EQ(Get("Character2"), 0);
    EXPECT_EQ(Get(prefs::kSelectedCharacter), 2);
}

TEST_F(HeroShopTest, ANegativePriceWarnsAndTheHeroIsNotForSale) {
    world.store().SetInt(prefs::kCoins, 50);
    // Started before Open, because the warning is logged while the shop is being set up.
    Log::Capture cap;
    Open({0, -1});
    EXPECT_EQ(cap.Count(LogLevel::Warning, "price -1 is negative"), 1);
    shop->ShowNextCharacter();
    shop->BuyCharacter();
    EXPECT_EQ(Get("Character1"), 0);
    // Subtracting -1 would have raised the balance to 51; the sale must not happen at all.
    EXPECT_EQ(Get(prefs::kCoins), 50);
}

TEST_F(HeroShopTest, TwoRewardsBeforeTheNextFrameGrantOneThousandCoinsOnce) {
    Open();
    // The callbacks of two finished videos are imitated by hand: the flag once, the amount twice,
    // all before a frame runs.
    shop->adCoinsReward = true;
    shop->playerCoins += 1000;
    shop->playerCoins += 1000;
    Frames(1);
    // The pending 2000 counts as one reward of 1000, and the three frames further down must not
    // pay it again.
    EXPECT_EQ(Get(prefs::kCoins), 1000);
    EXPECT_TRUE(Named("ShopThanks")->switchedOn());
    Frames(3);
    EXPECT_EQ(Get(prefs::kCoins), 1000);
}

TEST_F(HeroShopTest, AStatBarClosesHalfTheGapEachFrameAndStopsJustPastItsValue) {
    Open();
    Image* speed = Named("Speed")->Get<Image>();
    shop->DisplayCharacter(0);
    int frames = 0;
    // Halving a gap never quite closes it: from 0.5 it is still about 0.0005 after ten frames. The
    // bar therefore has to aim slightly past 0.5, by at most 0.001. The limit of 30 stops the loop
    // if it never arrives.
    while (speed->fillAmount() < 0.5f && frames < 30) {
        Frames(1);
        ++frames;
    }
    EXPECT_LE(frames, 11);
    EXPECT_LE(speed->fillAmount(), 0.501f);
}

TEST_F(HeroShopTest, TheMenusOwnVideoPaysTheReportedAmountOnce) {
    world.store().SetInt(prefs::kCoins, 10);
    Open();
    menu->adCoinsReward = true;  // as Rewardedvideonimbo leaves it
    // Flag and amount may arrive in different frames; the flag alone pays nothing and stays
    // pending.
    Frames(2);
    EXPECT_EQ(Get(prefs::kCoins), 10);  // nothing reported yet
    menu->playerCoins += 500;
    // The second frame would pay again if the reward were still pending: 10 + 500, once, is 510.
    Frames(2);
    EXPECT_EQ(Get(prefs::kCoins), 510);
    EXPECT_EQ(Named("Coins")->Get<Text>()->text, "510");
}

TEST_F(HeroShopTest, GoingHomeShowsTheSelectedHeroAndTheCoins) {
    world.store().SetInt(prefs::kCoins, 42);
    Open();
    menu->GotoHome();
    EXPECT_EQ(Named("Coins")->Get<Text>()->text, "42");
    EXPECT_TRUE(Named("Main")->switchedOn());
    EXPECT_FALSE(Named("Shop")->switchedOn());
}

TEST_F(HeroShopTest, SharingPutsTheRecommendationOnTheClipboardAndSaysSo) {
    // The address is joined from storeBase and package, and the product name goes into the shared
    // text, so the file must exist before the sharing calls.
    Write("links.json", R"({ "storeBase": "https://store.example", "package": "com.example.hero",
        "product": "Hero City", "privacyPolicy": "https://example.com/privacy" })");
    auto* s = Make("Share")->Add<SocialSharing>();
    s->shareNotice = Make("Notice")->Add<Text>();
    s->ShareAapp();
    s->RateUS();
    ASSERT_EQ(world.platform().sharedTexts().size(), 1u);
    EXPECT_EQ(
        world.platform().sharedTexts()[0].text,
        "Check out Hero City? \nhttps://store.example/store/apps/details?id=com.example.hero");
    EXPECT_NE(s->shareNotice->text.find("clipboard"), std::string::npos);
    EXPECT_EQ(world.platform().openedUrls().back(),
              "https://store.example/store/apps/details?id=com.example.hero");
}

}  // namespace
}  // namespace hc::test
