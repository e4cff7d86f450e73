/*
 * Switches the menu's screens and panels on and off, keeps the coin texts in step with the stored
 * balance, and serves the link and share buttons. The menu handler looks up the hero shop among
 * its children in Start and drives its display when a screen changes. A rewarded video passes its
 * amount through playerCoins and adCoinsReward to Update, which adds it to the settings store. The
 * store holds the real balance; playerCoins is only the part not yet paid in. The link buttons
 * read their addresses from the links file at each press.
 */
#include "frontend/MainMenuUIHandler.h"

#include "ads/AdcoveAdManager.h"
#include "core/PlayerPrefsManager.h"
#include "core/Show.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/store/SettingsStore.h"
#include "engine/world/World.h"
#include "frontend/CharacterSelection.h"
#include "frontend/StoreLinks.h"

namespace hc {

void MainMenuUIHandler::Reflect(TypeBuilder<MainMenuUIHandler>& b) {
    b.Base<Component>()
        .Field("mainMenuParent", &MainMenuUIHandler::mainMenuParent)
        .Field("characterSelectionParent", &MainMenuUIHandler::characterSelectionParent)
        .Field("Exitpanel", &MainMenuUIHandler::Exitpanel)
        .Field("SettingPanel", &MainMenuUIHandler::SettingPanel)
        .Field("StoreP", &MainMenuUIHandler::StoreP)
        .Field("BuySuperhero", &MainMenuUIHandler::BuySuperhero)
        .Field("Thankyou", &MainMenuUIHandler::Thankyou)
        .Field("Character", &MainMenuUIHandler::Character)
        .Field("ImageLockOff", &MainMenuUIHandler::ImageLockOff)
        .Field("coinText", &MainMenuUIHandler::coinText)
        .Field("coinTextplayer", &MainMenuUIHandler::coinTextplayer)
        .Field("coinTextplayerBuy", &MainMenuUIHandler::coinTextplayerBuy)
        .Field("adCoinsReward", &MainMenuUIHandler::adCoinsReward)
        .Field("playerCoins", &MainMenuUIHandler::playerCoins)
        .Method("GotoHome", &MainMenuUIHandler::GotoHome)
        .Method("GotoCharacterSelection", &MainMenuUIHandler::GotoCharacterSelection)
        .Method("onHeropanel", &MainMenuUIHandler::onHeropanel)
        .Method("backtimainmenu", &MainMenuUIHandler::backtimainmenu)
        .Method("PlayerChrpanel", &MainMenuUIHandler::PlayerChrpanel)
        .Method("exitpanelON", &MainMenuUIHandler::exitpanelON)
        .Method("exitpanelOff", &MainMenuUIHandler::exitpanelOff)
        .Method("GameOff", &MainMenuUIHandler::GameOff)
        .Method("SettingPanelON", &MainMenuUIHandler::SettingPanelON)
        .Method("SettingPanelOFF", &MainMenuUIHandler::SettingPanelOFF)
        .Method("StorepanelOn", &MainMenuUIHandler::StorepanelOn)
        .Method("StorepanelOFF", &MainMenuUIHandler::StorepanelOFF)
        .Method("ThankYouon", &MainMenuUIHandler::ThankYouon)
        .Method("ThankYouoff", &MainMenuUIHandler::ThankYouoff)
        .Method("Rewardedvideonimbo", &MainMenuUIHandler::Rewardedvideonimbo)
        .Method("UpdateCoinUI", &MainMenuUIHandler::UpdateCoinUI);
}

namespace {}  // namespace

void MainMenuUIHandler::Start() {
    // Looked up before GotoHome, which uses it to show the selected hero. Without a shop among the
    // children the reference stays empty and the shop steps are skipped.
    characterSelection = sceneObject().FindInChildren<CharacterSelectionBehaviour>(true);
    GotoHome();
}

void MainMenuUIHandler::GotoHome() {
    if (CharacterSelectionBehaviour* c = characterSelection.get()) {
        Show(c->lockImage, false);
        c->HideAll();
        // The stored number counts heroes from 1 while currentIndex counts from 0: a stored 3
        // gives index 2. With nothing stored the 0 becomes -1, which max lifts to 0, the first
        // hero.
        c->currentIndex = std::max(
            world().store().GetInt(PlayerPrefsManager::Names().selectedCharacter, 0) - 1, 0);
        // Must follow the assignment above, since the overload without arguments shows the hero at
        // currentIndex.
        c->DisplayCharacter();
    }
    UpdateCoinUI();
    Show(mainMenuParent, true);
    Show(characterSelectionParent, false);
}

void MainMenuUIHandler::GotoCharacterSelection() {
    Show(BuySuperhero, true);
}

// Opens the hero shop. Unlike GotoHome it does not reset currentIndex from the store, so the shop
// opens on the index it already holds.
void MainMenuUIHandler::onHeropanel() {
    if (CharacterSelectionBehaviour* c = characterSelection.get()) {
        c->HideAll();
        c->DisplayCharacter();
    }
    Show(mainMenuParent, false);
    Show(characterSelectionParent, true);
    Show(BuySuperhero, false);
}

// Only switches objects; the displayed hero and the coin texts are left as they are, unlike in
// GotoHome.
void MainMenuUIHandler::backtimainmenu() {
    Show(mainMenuParent, true);
    Show(characterSelectionParent, false);
    Show(Character, false);
    Show(ImageLockOff, false);
}

void MainMenuUIHandler::PlayerChrpanel() {
    Show(Character, true);
}
void MainMenuUIHandler::exitpanelON() {
    Show(Exitpanel, true);
}
void MainMenuUIHandler::exitpanelOff() {
    Show(Exitpanel, false);
}
void MainMenuUIHandler::GameOff() {
    world().platform().Quit();
}
void MainMenuUIHandler::SettingPanelON() {
    Show(SettingPanel, true);
}
void MainMenuUIHandler::SettingPanelOFF() {
    Show(SettingPanel, false);
}
void MainMenuUIHandler::StorepanelOn() {
    Show(StoreP, true);
}
void MainMenuUIHandler::StorepanelOFF() {
    Show(StoreP, false);
}
void MainMenuUIHandler::ThankYouon() {
    Show(Thankyou, true);
}
void MainMenuUIHandler::ThankYouoff() {
    Show(Thankyou, false);
}

// The menu's own video only records the amount here; the shop's video is the one that pays.
void MainMenuUIHandler::Rewardedvideonimbo() {
    // The callback may run after this component is gone, so it holds a Ref and checks it instead
    // of capturing a bare pointer.
    Ref<MainMenuUIHandler> self = this;
    if (auto* ads = AdcoveAdManager::Instance())
        ads->ShowRewardedAd([self](const AdInfo&, const AdReward& reward) {
            // Added rather than assigned, so that two rewards arriving before the next Update are
            // both paid.
            if (MainMenuUIHandler* m = self.get()) m->playerCoins += reward.amount;
        });
    adCoinsReward = true;
    Show(Thankyou, true);
}

// Pays a pending reward once both halves are there: the flag set by the button and a positive
// amount from the callback. With a balance of 200 and a reward of 50, it waits while playerCoins
// is 0, then stores 250.
void MainMenuUIHandler::Update() {
    if (!adCoinsReward || playerCoins <= 0) return;
    SettingsStore& store = world().store();
    const std::string key = PlayerPrefsManager::Names().coin;
    // The balance is read again at this moment, so coins earned or spent while the video ran are
    // kept.
    store.SetInt(key, store.GetInt(key, 0) + playerCoins);
    // Both are cleared together; otherwise the next frame would pay the same reward again.
    adCoinsReward = false;
    playerCoins = 0;
    UpdateCoinUI();
}

void MainMenuUIHandler::UpdateCoinUI() {
    const std::string coins =
        std::to_string(world().store().GetInt(PlayerPrefsManager::Names().coin, 0));
    // Any of the three texts may be unassigned; the others are still updated.
    for (Text* t : {coinText.get(), coinTextplayer.get(), coinTextplayerBuy.get()})
        if (t) t->text = coins;
}

// Joins the parts as they are, without trimming or escaping, so a base ending in a slash would
// give a double slash.
std::string StorePageAddress(const std::string& storeBase, const std::string& package) {
    return storeBase + "/store/apps/details?id=" + package;
}

void SocialSharing::Reflect(TypeBuilder<SocialSharing>& b) {
    b.Base<Component>()
        .Field("shareNotice", &SocialSharing::shareNotice)
        .Method("PrivacyPolicy", &SocialSharing::PrivacyPolicy)
        .Method("MoreApps", &SocialSharing::MoreApps)
        .Method("RateUS", &SocialSharing::RateUS)
        .Method("ShareAapp", &SocialSharing::ShareAapp);
}

void SocialSharing::PrivacyPolicy() {
    OpenStoreLink(world(), kPrivacyPolicyLink);
}
void SocialSharing::MoreApps() {
    OpenStoreLink(world(), kMoreAppsLink);
}

// Both entries are read before the test, so one press reports problems with either of them. The
// page opens only when both exist.
void SocialSharing::RateUS() {
    auto base = ReadStoreLink(world(), kStoreBaseLink);
    auto package = ReadStoreLink(world(), kPackageLink);
    if (base && package) world().platform().OpenURL(StorePageAddress(*base, *package));
}

void SocialSharing::ShareAapp() {
    auto base = ReadStoreLink(world(), kStoreBaseLink);
    auto package = ReadStoreLink(world(), kPackageLink);
    auto product = ReadStoreLink(world(), kProductLink);
    // All three entries are required, so no text with a gap in it is shared and the notice stays
    // unchanged.
    if (!base || !package || !product) return;
    const std::string text = "Check out " + *product + "? \n" + StorePageAddress(*base, *package);
    world().platform().ShareText("Share", text);
    if (Text* t = shareNotice.get())
        t->text = "Link copied to the clipboard - paste it to a friend!";
}

}  // namespace hc
