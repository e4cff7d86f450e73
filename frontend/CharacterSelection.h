#pragma once
// The hero shop of the menu: browse the heroes one at a time with three stat bars, a price and a
// lock for heroes not owned yet, buy a locked hero with coins, and earn coins with a rewarded
// video. The owned hero on display becomes the selected one ("SelectedCharacter").
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Widgets.h"

namespace hc {

class PlayerPrefsManager;

// The shop values of one hero display model.
class CharacterDetails : public Component {
    HC_TYPE(CharacterDetails)
  public:
    bool owned = false;
    int price = 0;
    float speed = 0;     // 0..100
    float strength = 0;  // 0..100
    float height = 0;    // 0..100
    static void Reflect(TypeBuilder<CharacterDetails>& b);
};

class CharacterSelectionBehaviour : public Component {
    HC_TYPE(CharacterSelectionBehaviour)
  public:
    static constexpr int kOffers = 9;
    static constexpr int kRewardCoins = 1000;

    Ref<SceneObject> charactersParentObject;
    std::vector<Ref<SceneObject>> charactersList;
    int currentIndex = 0;
    Ref<SceneObject> previousButtonObject, nextButtonObject;
    Ref<Image> speedBar, StrengthBar, heightBar;
    Ref<Button> characterBuyButton;
    Ref<Text> characterPriceText;
    Ref<SceneObject> lockImage, UnlockIn;
    std::vector<Ref<SceneObject>> BuyButtons, Unlockbuttons;
    Ref<SceneObject> Thankyou;
    Ref<SceneObject> All_Quill;
    Ref<Text> coinTextplayer, coinTextplayerBuy;
    int playerCoins = 0;
    bool adCoinsReward = false;

    static void Reflect(TypeBuilder<CharacterSelectionBehaviour>& b);

    void ShowPreviousCharacter();
    void ShowNextCharacter();
    void BuyCharacter();
    void Rewardedvideonimbo();
    void ThankYouon();
    void ThankYouoff();
    void HideAll();
    void DisplayCharacter() { DisplayCharacter(currentIndex); }
    void DisplayCharacter(int _index);
    void SetupCharacterUIBars();
    Routine SetupCharacterUIBar(Ref<Image> _UI, float _value);
    void addcoin();

    void Start() override;
    void Update() override;

  private:
    CharacterDetails* Details(int index) const;
    void SetOffers(int shownFor);
};

}  // namespace hc
