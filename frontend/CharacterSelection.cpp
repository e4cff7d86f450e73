/*
 * Runs a hero picker over the children of one parent object: one hero is shown at a time, with
 * stat bars, a price and a lock. The settings store holds ownership, coins, the selected hero and
 * the taken offers, so each screen refresh and purchase reads its state from there. Start builds
 * the hero list and shows the stored choice; browsing and buying then go through DisplayCharacter,
 * which also saves an owned hero as the selection. Rewarded ads work in two steps: a callback
 * raises a counter, and Update later turns it into coins. Update also drives the offer buttons for
 * the current hero.
 */
#include "frontend/CharacterSelection.h"

#include "ads/AdcoveAdManager.h"
#include "core/PlayerPrefsManager.h"
#include "core/PrefKeys.h"
#include "core/Show.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/store/SettingsStore.h"
#include "engine/world/World.h"
#include "frontend/MainMenuUIHandler.h"

namespace hc {

// A value set for owned does not last, since Start overwrites it from the store; the other fields
// are only read here.
void CharacterDetails::Reflect(TypeBuilder<CharacterDetails>& b) {
    b.Base<Component>()
        .Field("owned", &CharacterDetails::owned)
        .Field("price", &CharacterDetails::price)
        .Field("speed", &CharacterDetails::speed)
        .Field("strength", &CharacterDetails::strength)
        .Field("height", &CharacterDetails::height);
}

// charactersList is not registered, because Start rebuilds it from the parent's children.
void CharacterSelectionBehaviour::Reflect(TypeBuilder<CharacterSelectionBehaviour>& b) {
    b.Base<Component>()
        .Field("charactersParentObject", &CharacterSelectionBehaviour::charactersParentObject)
        .Field("currentIndex", &CharacterSelectionBehaviour::currentIndex)
        .Field("previousButtonObject", &CharacterSelectionBehaviour::previousButtonObject)
        .Field("nextButtonObject", &CharacterSelectionBehaviour::nextButtonObject)
        .Field("speedBar", &CharacterSelectionBehaviour::speedBar)
        .Field("StrengthBar", &CharacterSelectionBehaviour::StrengthBar)
        .Field("heightBar", &CharacterSelectionBehaviour::heightBar)
        .Field("characterBuyButton", &CharacterSelectionBehaviour::characterBuyButton)
        .Field("characterPriceText", &CharacterSelectionBehaviour::characterPriceText)
        .Field("lockImage", &CharacterSelectionBehaviour::lockImage)
        .Field("UnlockIn", &CharacterSelectionBehaviour::UnlockIn)
        .Field("BuyButtons", &CharacterSelectionBehaviour::BuyButtons)
        .Field("Unlockbuttons", &CharacterSelectionBehaviour::Unlockbuttons)
        .Field("Thankyou", &CharacterSelectionBehaviour::Thankyou)
        .Field("All_Quill", &CharacterSelectionBehaviour::All_Quill)
        .Field("coinTextplayer", &CharacterSelectionBehaviour::coinTextplayer)
        .Field("coinTextplayerBuy", &CharacterSelectionBehaviour::coinTextplayerBuy)
        .Field("playerCoins", &CharacterSelectionBehaviour::playerCoins)
        .Field("adCoinsReward", &CharacterSelectionBehaviour::adCoinsReward)
        .Method("ShowPreviousCharacter", &CharacterSelectionBehaviour::ShowPreviousCharacter)
        .Method("ShowNextCharacter", &CharacterSelectionBehaviour::ShowNextCharacter)
        .Method("BuyCharacter", &CharacterSelectionBehaviour::BuyCharacter)
        .Method("Rewardedvideonimbo", &CharacterSelectionBehaviour::Rewardedvideonimbo)
        .Method("ThankYouon", &CharacterSelectionBehaviour::ThankYouon)
        .Method("ThankYouoff", &CharacterSelectionBehaviour::ThankYouoff);
}

namespace {

// Store key for ownership of the hero at 0-based index i; a stored 1 means owned, and a missing
// key reads as not owned.
std::string OwnKey(int i) {
    return prefs::CharacterKey(PlayerPrefsManager::Names().characterPrefix, i);
}

}  // namespace

// Returns null for an index outside the list, a hero object that is gone, or one without the
// component, so callers must check the result.
CharacterDetails* CharacterSelectionBehaviour::Details(int index) const {
    if (index < 0 || index >= static_cast<int>(charactersList.size())) return nullptr;
    SceneObject* g = charactersList[static_cast<size_t>(index)].get();
    return g ? g->Get<CharacterDetails>() : nullptr;
}

void CharacterSelectionBehaviour::Start() {
    SettingsStore& store = world().store();
    charactersList.clear();
    if (SceneObject* parent = charactersParentObject.get()) {
        int i = 0;
        for (Transform* child : parent->transform().children()) {
            // Children without CharacterDetails are added too, so a hero's list index equals its
            // place among the children. Ownership keys use that index, so reordering the children
            // hands stored purchases to different heroes.
            charactersList.emplace_back(&child->sceneObject());
            // The first hero is always owned. This is written before the read below, so its owned
            // flag is already true on a first run.
            if (i == 0) store.SetInt(OwnKey(0), 1);
            if (auto* d = child->sceneObject().Get<CharacterDetails>()) {
                d->owned = store.GetInt(OwnKey(i), 0) == 1;
                if (d->price < 0) {
                    Log::Warning(
                        "CharacterDetails '{}': price {} is negative; expected 0 or more, the hero "
                        "cannot be bought",
                        child->sceneObject().path(), d->price);
                }
            }
            ++i;
        }
    }
    HideAll();
    // The store keeps the selection 1-based: a stored 3 gives index 2, while a missing entry gives
    // 0 - 1 = -1, raised to 0. The next line covers a stored hero that is no longer in the list.
    currentIndex = std::max(store.GetInt(PlayerPrefsManager::Names().selectedCharacter, 0) - 1, 0);
    if (currentIndex >= static_cast<int>(charactersList.size())) currentIndex = 0;
    DisplayCharacter(currentIndex);
}

void CharacterSelectionBehaviour::HideAll() {
    for (const Ref<SceneObject>& c : charactersList) Show(c, false);
}

// Callers move currentIndex first, because the stat bars read it rather than the argument.
void CharacterSelectionBehaviour::DisplayCharacter(int _index) {
    const int count = static_cast<int>(charactersList.size());
    if (count == 0) return;
    if (_index < 0 || _index >= count) {
        Log::Warning("CharacterSelectionBehaviour '{}': hero {} is outside the {} heroes",
                     sceneObject().path(), _index, count);
        // Writing the clamped value back keeps currentIndex valid for later calls: with 5 heroes,
        // stepping on from 4 asks for 5 and returns to 4.
        _index = std::clamp(_index, 0, count - 1);
        currentIndex = _index;
    }
    HideAll();
    Show(charactersList[static_cast<size_t>(_index)], true);
    SetupCharacterUIBars();
    Show(previousButtonObject, _index > 0);
    Show(nextButtonObject, _index < count - 1);
    SettingsStore& store = world().store();
    // Only an owned hero becomes the saved selection, so browsing past a locked one leaves the
    // last owned choice in place.
    if (store.GetInt(OwnKey(_index), 0) == 1) {
        store.SetInt(PlayerPrefsManager::Names().selectedCharacter, _index + 1);
        if (Button* b = characterBuyButton.get()) b->sceneObject().SetActive(false);
        Show(lockImage, false);
        Show(UnlockIn, false);
    } else {
        Show(lockImage, true);
        Show(UnlockIn, true);
        if (Button* b = characterBuyButton.get()) b->sceneObject().SetActive(true);
        if (Text* t = characterPriceText.get()) {
            CharacterDetails* d = Details(_index);
            t->text = std::to_string(d ? d->price : 0);
        }
    }
}

void CharacterSelectionBehaviour::ShowPreviousCharacter() {
    currentIndex -= 1;
    DisplayCharacter(currentIndex);
    Log::Info("char index back{}", currentIndex);
}

void CharacterSelectionBehaviour::ShowNextCharacter() {
    currentIndex += 1;
    DisplayCharacter(currentIndex);
    Log::Info("char index next{}", currentIndex);
}

// A hero without details returns early and leaves the bars as they were.
void CharacterSelectionBehaviour::SetupCharacterUIBars() {
    CharacterDetails* d = Details(currentIndex);
    if (!d) return;
    StartRoutine(SetupCharacterUIBar(speedBar, d->speed));
    StartRoutine(SetupCharacterUIBar(StrengthBar, d->strength));
    StartRoutine(SetupCharacterUIBar(heightBar, d->height));
}

// Takes the Ref by value so the coroutine holds its own copy across frames, and looks the image up
// again at each step in case it has been destroyed.
Routine CharacterSelectionBehaviour::SetupCharacterUIBar(Ref<Image> _UI, float _value) {
    const float target = _value / 100.0f;
    float fill = 0;
    if (Image* i = _UI.get()) i->SetFillAmount(fill);
    while (fill < target) {
        // Each frame halves the distance to a point 0.001 past the target, so fill really crosses
        // it and the loop ends. For a value of 50 the fill goes 0.2505, 0.37575 and so on, passing
        // 0.5 on the ninth step. A value of 0 or less never enters the loop and leaves the bar
        // empty.
        fill += (target + 0.001f - fill) * 0.5f;
        if (Image* i = _UI.get()) i->SetFillAmount(fill);
        co_await NextFrame{};
    }
}

void CharacterSelectionBehaviour::BuyCharacter() {
    CharacterDetails* d = Details(currentIndex);
    if (!d) return;
    // A negative price would pay the player for the hero: such a hero is not for sale.
    if (d->price < 0) {
        Log::Warning("CharacterDetails '{}': price {} is negative; the hero is not for sale",
                     d->sceneObject().path(), d->price);
        return;
    }
    SettingsStore& store = world().store();
    const std::string coinKey = PlayerPrefsManager::Names().coin;
    const int coins = store.GetInt(coinKey, 0);
    // Having exactly the price is enough: 300 coins buy a hero costing 300 and leave 0.
    if (coins < d->price) {
        Log::Info("Not Enough Money!");
        return;
    }
    // Ownership must be stored before the display is refreshed, since DisplayCharacter reads this
    // key to choose between the lock and the selection.
    store.SetInt(OwnKey(currentIndex), 1);
    store.SetInt(coinKey, coins - d->price);
    DisplayCharacter();
    d->owned = store.GetInt(OwnKey(currentIndex), 0) == 1;
    if (auto* menu = sceneObject().FindInParents<MainMenuUIHandler>()) menu->UpdateCoinUI();
    // Offers belong to heroes 1 to kOffers and sit one slot lower in the button lists, so hero 1
    // uses slot 0. Storing the non-zero index stops Update from showing that offer again.
    if (currentIndex >= 1 && currentIndex <= kOffers) {
        store.SetInt(prefs::UnlockKey(currentIndex), currentIndex);
        const size_t k = static_cast<size_t>(currentIndex - 1);
        if (k < BuyButtons.size()) Show(BuyButtons[k], false);
        if (k < Unlockbuttons.size()) Show(Unlockbuttons[k], false);
    }
    Log::Info("must remove unlock");
}

void CharacterSelectionBehaviour::Rewardedvideonimbo() {
    // The callback may run after this component is destroyed, so it captures a Ref and checks it
    // instead of using a raw this.
    Ref<CharacterSelectionBehaviour> self = this;
    if (auto* ads = AdcoveAdManager::Instance())
        ads->ShowRewardedAd([self](const AdInfo&, const AdReward& reward) {
            if (CharacterSelectionBehaviour* c = self.get()) c->playerCoins += reward.amount;
        });
    // The flag alone pays nothing; Update also waits for playerCoins to rise above 0, which only
    // the reward callback does.
    adCoinsReward = true;
}

// Pays the fixed kRewardCoins; the amount reported by the ad only triggers the payout.
void CharacterSelectionBehaviour::addcoin() {
    SettingsStore& store = world().store();
    const std::string coinKey = PlayerPrefsManager::Names().coin;
    const int coins = store.GetInt(coinKey, 0) + kRewardCoins;
    store.SetInt(coinKey, coins);
    for (Text* t : {coinTextplayer.get(), coinTextplayerBuy.get()})
        if (t) t->text = std::to_string(coins);
    ThankYouon();
}

void CharacterSelectionBehaviour::ThankYouon() {
    Show(Thankyou, true);
    Show(All_Quill, false);
}

void CharacterSelectionBehaviour::ThankYouoff() {
    Show(Thankyou, false);
    Show(All_Quill, true);
}

// Shows the offer of hero shownFor and hides the others. With 0, only Unlockbuttons are switched
// off and BuyButtons keep their state.
void CharacterSelectionBehaviour::SetOffers(int shownFor) {
    for (int k = 1; k <= kOffers; ++k) {
        const bool on = k == shownFor;
        const size_t i = static_cast<size_t>(k - 1);
        if (i < BuyButtons.size() && shownFor > 0) Show(BuyButtons[i], on);
        if (i < Unlockbuttons.size()) Show(Unlockbuttons[i], on);
    }
}

void CharacterSelectionBehaviour::Update() {
    if (adCoinsReward && playerCoins > 0) {
        // Both conditions are cleared before paying, so one reward is not paid again on the next
        // frame.
        adCoinsReward = false;
        playerCoins = 0;
        addcoin();
    }
    if (currentIndex == 0) {
        SetOffers(0);
    } else if (currentIndex >= 1 && currentIndex <= kOffers &&
               world().store().GetInt(prefs::UnlockKey(currentIndex), 0) == 0) {
        SetOffers(currentIndex);
    }
}

}  // namespace hc
