/*
 * Holds the player's pending consent choice in two flags, mirrors it in the labels after each
 * change and hands it to AdcoveAdManager on confirmation.
 */
#include "ads/ConsentPanel.h"

#include "ads/AdcoveAdManager.h"
#include "engine/reflect/TypeBuilder.h"

namespace hc {

void ConsentPanel::Reflect(TypeBuilder<ConsentPanel>& b) {
    b.Base<Component>()
        .Field("personalisedAds", &ConsentPanel::personalisedAds)
        .Field("doNotSell", &ConsentPanel::doNotSell)
        .Field("personalisedText", &ConsentPanel::personalisedText)
        .Field("doNotSellText", &ConsentPanel::doNotSellText)
        .Method("Open", &ConsentPanel::Open)
        .Method("SetPersonalised", &ConsentPanel::SetPersonalised)
        .Method("SetDoNotSell", &ConsentPanel::SetDoNotSell)
        .Method("Confirm", &ConsentPanel::Confirm);
}

// Resets both flags, so edits from an earlier showing do not carry over, and updates the labels
// before the panel becomes visible.
void ConsentPanel::Open() {
    personalisedAds = false;
    doNotSell = true;
    Refresh();
    sceneObject().SetActive(true);
}

void ConsentPanel::SetPersonalised(bool yes) {
    personalisedAds = yes;
    Refresh();
}

void ConsentPanel::SetDoNotSell(bool yes) {
    doNotSell = yes;
    Refresh();
}

void ConsentPanel::Confirm() {
    // Hidden first, because ConsentChosen may go straight on to start the SDK.
    sceneObject().SetActive(false);
    if (AdcoveAdManager* m = AdcoveAdManager::Instance())
        m->ConsentChosen(personalisedAds, doNotSell);
}

void ConsentPanel::Refresh() {
    if (Text* t = personalisedText.get())
        t->text = personalisedAds ? "Personalised ads: YES" : "Personalised ads: NO";
    // The label is the inverse of the flag: doNotSell true reads "Sell my data: NO".
    if (Text* t = doNotSellText.get())
        t->text = doNotSell ? "Sell my data: NO" : "Sell my data: YES";
}

}  // namespace hc
