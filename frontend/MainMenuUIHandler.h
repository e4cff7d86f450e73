#pragma once
// The menu scene's two screens (main menu and hero shop) and its panels: exit confirmation,
// settings, store, heroes, hero and thank-you. Shows the coin balance and offers a rewarded video.
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Widgets.h"

namespace hc {

class CharacterSelectionBehaviour;

class MainMenuUIHandler : public Component {
    HC_TYPE(MainMenuUIHandler)
  public:
    Ref<SceneObject> mainMenuParent, characterSelectionParent;
    Ref<SceneObject> Exitpanel, SettingPanel, StoreP, BuySuperhero, Thankyou, Character,
        ImageLockOff;
    Ref<Text> coinText, coinTextplayer, coinTextplayerBuy;
    bool adCoinsReward = false;
    int playerCoins = 0;

    static void Reflect(TypeBuilder<MainMenuUIHandler>& b);

    void GotoHome();
    void GotoCharacterSelection();
    void onHeropanel();
    void backtimainmenu();
    void PlayerChrpanel();
    void exitpanelON();
    void exitpanelOff();
    void GameOff();
    void SettingPanelON();
    void SettingPanelOFF();
    void StorepanelOn();
    void StorepanelOFF();
    void ThankYouon();
    void ThankYouoff();
    void Rewardedvideonimbo();
    void UpdateCoinUI();

    void Start() override;
    // Pays the amount a rewarded video reported here (the shop's video pays its own 1000).
    void Update() override;

  private:
    Ref<CharacterSelectionBehaviour> characterSelection;
};

// Menu links: privacy page, the maker's store page, this game's store page, and sharing a
// recommendation (on the desktop: copied to the clipboard, with a note on screen).
class SocialSharing : public Component {
    HC_TYPE(SocialSharing)
  public:
    Ref<Text> shareNotice;  // says where the shared text went; may be empty
    static void Reflect(TypeBuilder<SocialSharing>& b);
    void PrivacyPolicy();
    void MoreApps();
    void RateUS();
    void ShareAapp();
};

// The store's details page of `package`: base + "/store/apps/details?id=" + package.
std::string StorePageAddress(const std::string& storeBase, const std::string& package);

}  // namespace hc
