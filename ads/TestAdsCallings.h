#pragma once
// A panel of buttons that exercise the ad and analytics managers by hand.
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class TestAdsCallings : public Component {
    HC_TYPE(TestAdsCallings)
  public:
    static void Reflect(TypeBuilder<TestAdsCallings>& b);

    void LevelStartEvent();
    void LevelCompleteEvent();
    void ShowBanner();
    void HideBanner();
    void ShowAd();
    void ShowRewarded();
    void ShowDebuger();
    void ChangeConsent();
    void OpenShop() {}

    int coins() const { return playerCoins; }

  private:
    int playerCoins = 0;  // what rewarded test ads added; nothing else reads it
};

}  // namespace hc

namespace hc {

// The mission's ad-break notice: while it shows, the interstitial is asked for.
class AdBreakNotice : public Component {
    HC_TYPE(AdBreakNotice)
  public:
    static void Reflect(TypeBuilder<AdBreakNotice>& b);
    void OnSwitchOn() override;

  private:
    bool noted_ = false;
};

}  // namespace hc
