/*
 * Forwards button presses to the analytics and ad managers, and asks for an interstitial when a
 * notice object is switched on. Handlers with a body look up their manager at each call and do
 * nothing when the lookup gives null, so they keep no manager pointer and need no call order. The
 * one result that comes back is the reward amount, which a callback adds to playerCoins.
 */
#include "ads/TestAdsCallings.h"

#include "ads/AdcoveAdManager.h"
#include "ads/TallyAnalyticsManager.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"

namespace hc {

// The strings are separate from the C++ names: renaming a method in the class leaves the name it
// is registered under unchanged.
void TestAdsCallings::Reflect(TypeBuilder<TestAdsCallings>& b) {
    b.Base<Component>()
        .Field("playerCoins", &TestAdsCallings::playerCoins)
        .Method("LevelStartEvent", &TestAdsCallings::LevelStartEvent)
        .Method("LevelCompleteEvent", &TestAdsCallings::LevelCompleteEvent)
        .Method("ShowBanner", &TestAdsCallings::ShowBanner)
        .Method("HideBanner", &TestAdsCallings::HideBanner)
        .Method("ShowAd", &TestAdsCallings::ShowAd)
        .Method("ShowRewarded", &TestAdsCallings::ShowRewarded)
        .Method("ShowDebuger", &TestAdsCallings::ShowDebuger)
        .Method("ChangeConsent", &TestAdsCallings::ChangeConsent)
        .Method("OpenShop", &TestAdsCallings::OpenShop);
}

void TestAdsCallings::LevelStartEvent() {
    if (auto* a = TallyAnalyticsManager::Instance()) a->LogLevelStart(1);
}
void TestAdsCallings::LevelCompleteEvent() {
    if (auto* a = TallyAnalyticsManager::Instance()) a->LogLevelComplete(1, 250);
}
void TestAdsCallings::ShowBanner() {
    if (auto* m = AdcoveAdManager::Instance()) m->ShowBanner();
}
void TestAdsCallings::HideBanner() {
    if (auto* m = AdcoveAdManager::Instance()) m->HideBanner();
}
void TestAdsCallings::ShowAd() {
    if (auto* m = AdcoveAdManager::Instance()) m->ShowInterstitial();
}
void TestAdsCallings::ShowRewarded() {
    // The callback may run after this method has returned, so it holds a Ref and tests it instead
    // of capturing a raw `this`.
    Ref<TestAdsCallings> self = this;
    if (auto* m = AdcoveAdManager::Instance())
        m->ShowRewardedAd([self](const AdInfo&, const AdReward& r) {
            // With 20 coins and a reward of 10 the field becomes 30; when the Ref gives null the
            // reward is dropped.
            if (TestAdsCallings* t = self.get()) t->playerCoins += r.amount;
        });
}
void TestAdsCallings::ShowDebuger() {
    if (auto* m = AdcoveAdManager::Instance()) m->OpenIntegrationTestSuite();
}
void TestAdsCallings::ChangeConsent() {
    if (auto* m = AdcoveAdManager::Instance()) m->ShowConsentForm();
}

}  // namespace hc

namespace hc {

// The notice is part of the play scene, which may run without the first scene's ad manager.
void AdBreakNotice::OnSwitchOn() {
    if (auto* m = AdcoveAdManager::Find()) {
        m->ShowInterstitial();
    } else if (!noted_) {
        // Nothing here clears the flag, so a component logs this once however often it is switched
        // on. The manager is still looked up each time, so one that appears later is used.
        noted_ = true;
        Log::Info(
            "AdBreakNotice '{}': no ad manager in this run (the scene was started without "
            "Boot)",
            sceneObject().path());
    }
}

void AdBreakNotice::Reflect(TypeBuilder<AdBreakNotice>& b) {
    b.Base<Component>();
}

}  // namespace hc
