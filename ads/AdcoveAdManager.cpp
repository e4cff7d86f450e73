/*
 * Takes the ad service from privacy consent to running ads. OnCreate claims the single instance
 * and enters the consent step; the stored, chosen or fallback answer reaches the SDK before
 * StartSdk runs, and OnSdkReady then creates the ad objects and hooks up their listeners. From
 * there SDK events drive the two full-screen formats: a loaded event sets the ready flag that the
 * show methods check, and a close or a failure leads to the next load. Showing needs _isSdkReady
 * first, and DestroyAds drops the ad objects on switch-off and on removal.
 */
#include "ads/AdcoveAdManager.h"

#include <algorithm>

#include "ads/ConsentPanel.h"
#include "ads/TallyAnalyticsManager.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdk/Sdk.h"
#include "engine/store/SettingsStore.h"
#include "engine/world/World.h"

namespace hc {

// Set by the first OnCreate and emptied by that same object's OnRemove.
Ref<AdcoveAdManager> AdcoveAdManager::_instance;

AdBannerPosition ToAdPosition(BannerPositionType p) {
    switch (p) {
        case BannerPositionType::TopCenter:
            return AdBannerPosition::TopCenter;
        case BannerPositionType::TopLeft:
            return AdBannerPosition::TopLeft;
        case BannerPositionType::TopRight:
            return AdBannerPosition::TopRight;
        case BannerPositionType::BottomCenter:
            return AdBannerPosition::BottomCenter;
        case BannerPositionType::BottomLeft:
            return AdBannerPosition::BottomLeft;
        case BannerPositionType::BottomRight:
            return AdBannerPosition::BottomRight;
        case BannerPositionType::Center:
            return AdBannerPosition::Center;
    }
    // Each enumerator returns inside the switch, so only a number without a name gets here: a
    // value of 9 matches no case and falls through to this line.
    return AdBannerPosition::BottomCenter;
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// returned reference.
const std::vector<std::string>& AdConfig::ExpectedNetworks() {
    static const std::vector<std::string> kNetworks{"NimboAds", "IronSource", "AdMob", "Meta",
                                                    "Mintegral"};
    return kNetworks;
}

// The quoted names are separate from the C++ identifiers: renaming a member leaves its registered
// name as it was until the string is changed too.
void AdcoveAdManager::Reflect(TypeBuilder<AdcoveAdManager>& b) {
    b.Base<Component>()
        .Field("bannerPosition", &AdcoveAdManager::bannerPosition)
        .Field("consentPanel", &AdcoveAdManager::consentPanel)
        .Field("_isSdkReady", &AdcoveAdManager::_isSdkReady)
        .Field("_isInterstitialReady", &AdcoveAdManager::_isInterstitialReady)
        .Field("_isRewardedReady", &AdcoveAdManager::_isRewardedReady)
        .Method("ShowInterstitial", &AdcoveAdManager::ShowInterstitial)
        .Method("ShowBanner", &AdcoveAdManager::ShowBanner)
        .Method("HideBanner", &AdcoveAdManager::HideBanner)
        .Method("ShowConsentForm", &AdcoveAdManager::ShowConsentForm)
        .Method("RunMediationIntegrationTest", &AdcoveAdManager::RunMediationIntegrationTest)
        .Method("OpenIntegrationTestSuite", &AdcoveAdManager::OpenIntegrationTestSuite);
}

AdcoveAdManager* AdcoveAdManager::Instance() {
    if (AdcoveAdManager* m = _instance.get()) return m;
    Log::Error(
        "[AdManager] Instance not found. Pehli scene mein AdcoveAdManager Entity add karein.");
    return nullptr;
}

// Looked up through the world on each call instead of being cached, so the manager holds no SDK
// pointer that could go stale.
AdSdk& AdcoveAdManager::sdk() {
    return SdkServices::Of(world()).ads(world());
}

void AdcoveAdManager::OnCreate() {
    // A second manager, for instance when the first scene is loaded again, removes its own scene
    // object and returns before it touches consent or the SDK.
    if (AdcoveAdManager* other = _instance.get(); other && other != this) {
        world().Destroy(&sceneObject());
        return;
    }
    _instance = this;
    world().scenes().KeepAcrossSceneLoads(&sceneObject());
    Log::Info("[AdManager] Initializing — Mode: LIVE ✅");
    ConsentStep();
}

void AdcoveAdManager::OnSwitchOff() {
    DestroyAds();
}

void AdcoveAdManager::OnRemove() {
    DestroyAds();
    // The comparison keeps a duplicate that is being removed from clearing the registration of the
    // manager still in use.
    if (_instance.get() == this) _instance = {};
}

// Can run twice in a row, as on switch-off followed by removal: after the first pass the pointers
// are null and the Destroy call is skipped.
void AdcoveAdManager::DestroyAds() {
    // Iterates over the addresses of the members, so reset() empties the members themselves and
    // not copies of the shared pointers.
    for (auto* ad : {&_bannerAd, &_interstitialAd, &_rewardedAd}) {
        if (*ad) (*ad)->Destroy();
        ad->reset();
    }
    // Cleared together with the objects so that no flag announces an ad that is gone.
    _isInterstitialReady = _isRewardedReady = false;
}

// Both branches end in StartSdk, but only after a consent choice has been passed to the SDK. A
// missing key reads as 0 and counts as not asked yet.
void AdcoveAdManager::ConsentStep() {
    if (world().store().GetInt(PREF_CONSENT_GIVEN, 0) == 1) {
        Log::Info("[AdManager] Consent previously given — applying stored consent.");
        ApplyStoredConsent();
        StartSdk();
    } else {
        Log::Info("[AdManager] First run — showing consent form...");
        // A bare this is enough here because the function is stored in consentDone_, a member of
        // the same object; the SDK callbacks below hold a Ref instead.
        ShowConsentFormThen([this] { StartSdk(); });
    }
}

void AdcoveAdManager::ApplyStoredConsent() {
    const bool gdpr = world().store().GetInt(PREF_CONSENT_GDPR, 1) == 1;
    const bool dns = world().store().GetInt(PREF_CONSENT_CCPA, 0) == 1;
    // Two separate channels: the GDPR answer goes through SetConsent, the CCPA answer as metadata
    // whose value is the text "true" or "false".
    sdk().SetConsent(gdpr);
    sdk().SetMetaData("do_not_sell", dns ? "true" : "false");
    Log::Info("[AdManager] Consent applied — GDPR: {} | CCPA DoNotSell: {}", gdpr, dns);
}

// The player answers on the consent panel; until then nothing is recorded and no ad is asked
// for. Without a panel in the scene the private choice is used for this session only.
void AdcoveAdManager::ShowConsentFormThen(std::function<void()> done) {
    Log::Info("[AdManager] Consent form dikh rahi hai...");
    // Kept until ConsentChosen runs it. Only one continuation fits, so a later request replaces
    // one that is still waiting.
    consentDone_ = std::move(done);
    if (ConsentPanel* panel = consentPanel.get()) {
        panel->Open();
        return;
    }
    Log::Warning("[AdManager] '{}' has no consent panel: no personalised ads, consent not recorded",
                 sceneObject().path());
    // Applies the choice to the SDK without writing any key, so PREF_CONSENT_GIVEN stays unset and
    // a later start goes through the asking branch again.
    sdk().SetConsent(false);
    sdk().SetMetaData("do_not_sell", "true");
    // Emptying the member before the call makes the continuation run once at most, and lets it
    // store a new one without losing it on return.
    if (auto fn = std::exchange(consentDone_, {})) fn();
}

// Saves first and continues second, so on a first run the SDK has the answer before StartSdk.
// Confirming the preselected choice arrives as (false, true), is stored as given 1, GDPR 0, CCPA
// 1, and then the waiting function runs.
void AdcoveAdManager::ConsentChosen(bool gdprConsent, bool ccpaDoNotSell) {
    SaveConsent(gdprConsent, ccpaDoNotSell);
    if (auto fn = std::exchange(consentDone_, {})) fn();
}

// Unlike ConsentChosen, this leaves a waiting consentDone_ alone, so it does not start the SDK on
// its own.
void AdcoveAdManager::SetConsent(bool gdprConsent, bool ccpaDoNotSell) {
    SaveConsent(gdprConsent, ccpaDoNotSell);
}

// Writes the three keys as 0 or 1, the form that ConsentStep and ApplyStoredConsent compare with
// 1, and then tells the running SDK so the choice counts without a restart.
void AdcoveAdManager::SaveConsent(bool gdprConsent, bool ccpaDoNotSell) {
    SettingsStore& store = world().store();
    store.SetInt(PREF_CONSENT_GIVEN, 1);
    store.SetInt(PREF_CONSENT_GDPR, gdprConsent ? 1 : 0);
    store.SetInt(PREF_CONSENT_CCPA, ccpaDoNotSell ? 1 : 0);
    store.Save();
    sdk().SetConsent(gdprConsent);
    sdk().SetMetaData("do_not_sell", ccpaDoNotSell ? "true" : "false");
    Log::Info("[AdManager] Consent saved — GDPR: {} | CCPA DoNotSell: {}", gdprConsent,
              ccpaDoNotSell);
}

void AdcoveAdManager::ShowConsentForm() {
    Log::Info("[AdManager] User ne consent update karna chaha.");
    // With the key gone, ConsentStep would read the default 0 and ask; SaveConsent writes it back
    // once the player confirms.
    world().store().DeleteKey(PREF_CONSENT_GIVEN);
    // The continuation only logs, because SaveConsent has already passed the new choice to the
    // SDK.
    ShowConsentFormThen([] { Log::Info("[AdManager] Consent updated by user."); });
}

void AdcoveAdManager::StartSdk() {
    Log::Info("[AdManager] Adcove SDK init — AppKey: {}", AdConfig::AppKey());
    // The SDK answers through callbacks that may come after this component is gone, so they hold a
    // Ref and check it instead of using a raw this.
    Ref<AdcoveAdManager> self = this;
    sdk().Init(
        AdConfig::AppKey(),
        [self](const std::string& config) {
            if (AdcoveAdManager* m = self.get()) m->OnSdkReady(config);
        },
        [self](const AdError& e) {
            if (self.get()) Log::Error("[AdManager] SDK Init Failed ❌ — {}", e.ToString());
        });
}

// Listeners are attached to each object before its first Load, so an early event finds its
// handler. The interstitial and the rewarded ad start loading here; the banner is only created,
// and ShowBanner does its loading.
void AdcoveAdManager::OnSdkReady(const std::string& config) {
    Log::Info("[AdManager] SDK Init Success ✅ — Config: {}", config);
    _isSdkReady = true;
    sdk().SetImpressionListener([](const AdImpression& imp) {
        // Revenue is optional. When absent, the log shows "null" while the analytics event carries
        // 0.0, which keeps that parameter numeric.
        const std::string revenue = imp.revenue ? fmt::format("{}", *imp.revenue) : "null";
        const std::string network = imp.adNetwork.value_or("");
        Log::Info("[AdManager] Impression Data — Revenue: {} | Network: {}", revenue, network);
        if (TallyAnalyticsManager* a = TallyAnalyticsManager::Instance())
            a->LogEvent("ads_revenue",
                        {{"adrevenue", imp.revenue.value_or(0.0)}, {"adnetwork", network}});
    });
    _interstitialAd = sdk().CreateAd(AdFormat::Interstitial, AdConfig::InterstitialAdUnitId());
    AttachFullScreen(*_interstitialAd, AdFormat::Interstitial);
    _rewardedAd = sdk().CreateAd(AdFormat::Rewarded, AdConfig::RewardedAdUnitId());
    AttachFullScreen(*_rewardedAd, AdFormat::Rewarded);
    _bannerAd = sdk().CreateAd(AdFormat::Banner, AdConfig::BannerAdUnitId());
    // Counts creations, not live banners: 1 after start-up, 2 after the first ShowBanner.
    ++bannerObjectsMade_;
    AttachBanner(*_bannerAd);
    LoadInterstitial();
    LoadRewarded();
}

void AdcoveAdManager::LoadInterstitial() {
    // The pointer is null before the SDK is ready and after DestroyAds, so a retry whose wait ends
    // late does nothing.
    if (!_interstitialAd) return;
    Log::Info("[AdManager] Loading Interstitial...");
    // Cleared before Load, not after it, so that a loaded event raised during the call would not
    // be overwritten.
    _isInterstitialReady = false;
    _interstitialAd->Load();
}

void AdcoveAdManager::LoadRewarded() {
    if (!_rewardedAd) return;
    Log::Info("[AdManager] Loading Rewarded...");
    _isRewardedReady = false;
    _rewardedAd->Load();
}

// A failed load waits before the next try, twice as long after each failure in a row, so an ad
// server that is down is not asked again every frame.
void AdcoveAdManager::RetryLater(AdFormat f) {
    // A reference to the member, so the doubling carries over to the next failure; the loaded
    // listener sets it back to 0.
    float& delay = f == AdFormat::Interstitial ? interRetry_ : rewardRetry_;
    // Failures in a row wait 2, 4, 8, 16, 32 and 64 seconds; the seventh would be 128 and is held
    // at 64.
    delay = delay <= 0 ? kFirstRetrySeconds : std::min(delay * 2, kMaxRetrySeconds);
    const float wait = delay;
    // The manager, format and delay are passed as parameters, not captured: parameters are copied
    // into the coroutine frame, while captures would belong to the temporary lambda, which is gone
    // by the time the wait ends.
    StartRoutine([](AdcoveAdManager* m, AdFormat kind, float seconds) -> Routine {
        co_await WaitRealSeconds{seconds};
        if (kind == AdFormat::Interstitial)
            m->LoadInterstitial();
        else
            m->LoadRewarded();
    }(this, f, wait));
}

namespace {

TallyAnalyticsManager* Analytics() {
    return TallyAnalyticsManager::Instance();
}

}  // namespace

// One set of listeners serves both formats, with inter choosing which flag, retry delay and
// analytics call apply. Each closure copies what it needs, since the locals here end before any
// event arrives.
void AdcoveAdManager::AttachFullScreen(AdObject& ad, AdFormat f) {
    const bool inter = f == AdFormat::Interstitial;
    const std::string kind = inter ? "Interstitial" : "Rewarded";
    Ref<AdcoveAdManager> self = this;
    AdListeners& l = ad.listeners;
    l.loaded = [self, inter, kind](const AdInfo& info) {
        AdcoveAdManager* m = self.get();
        if (!m) return;
        (inter ? m->_isInterstitialReady : m->_isRewardedReady) = true;
        (inter ? m->interRetry_ : m->rewardRetry_) = 0;
        Log::Info("[AdManager] ✅ {} Loaded — Network: {}", kind, info.adNetwork);
    };
    l.loadFailed = [self, inter, kind, f](const std::string&, const AdError& e) {
        AdcoveAdManager* m = self.get();
        if (!m) return;
        (inter ? m->_isInterstitialReady : m->_isRewardedReady) = false;
        Log::Warning("[AdManager] ❌ {} Load Failed — {}", kind, e.ToString());
        m->RetryLater(f);
    };
    // An ad on screen is used up, so its ready flag drops here and stays down until a new load
    // succeeds.
    l.displayed = [self, inter, kind](const AdInfo& info) {
        AdcoveAdManager* m = self.get();
        if (!m) return;
        (inter ? m->_isInterstitialReady : m->_isRewardedReady) = false;
        Log::Info("[AdManager] {} Displayed — Network: {}", kind, info.adNetwork);
        if (TallyAnalyticsManager* a = Analytics()) {
            if (inter)
                a->LogInterstitialImpression("", info.adNetwork);
            else
                a->LogRewardedImpression("", info.adNetwork);
        }
    };
    l.displayFailed = [self, inter, kind](const AdInfo& info, const AdError& e) {
        AdcoveAdManager* m = self.get();
        if (!m) return;
        Log::Warning("[AdManager] ❌ {} Display Failed — {}", kind, e.ToString());
        if (inter) {
            m->LoadInterstitial();
            return;
        }
        // Both callback slots are emptied before the failure callback runs, so the callback finds
        // no leftovers of the failed show.
        auto failed = std::exchange(m->_onRewardedFailed, {});
        m->_onRewardedGranted = {};
        if (failed) failed(info);
        m->LoadRewarded();
    };
    l.clicked = [self, inter, kind](const AdInfo& info) {
        if (!self.get()) return;
        Log::Info("[AdManager] {} Clicked — Network: {}", kind, info.adNetwork);
        if (TallyAnalyticsManager* a = Analytics()) {
            if (inter)
                a->LogInterstitialClick(info.adNetwork);
            else
                a->LogRewardedClick(info.adNetwork);
        }
    };
    // Closing ends one show: the rewarded callbacks are dropped so they cannot fire for the next
    // ad, and the next load starts at once.
    l.closed = [self, inter, kind](const AdInfo&) {
        AdcoveAdManager* m = self.get();
        if (!m) return;
        Log::Info("[AdManager] {} Closed — reloading next ad...", kind);
        if (inter) {
            m->LoadInterstitial();
        } else {
            m->_onRewardedGranted = {};
            m->_onRewardedFailed = {};
            m->LoadRewarded();
        }
    };
    l.infoChanged = [self, kind](const AdInfo& info) {
        if (self.get()) Log::Info("[AdManager] {} Info Changed — {}", kind, info.ToString());
    };
    // Interstitials grant nothing, so the reward handler is attached to rewarded ads only.
    if (inter) return;
    l.rewarded = [self](const AdInfo& info, const AdReward& reward) {
        AdcoveAdManager* m = self.get();
        if (!m) return;
        Log::Info("[AdManager] 🎁 Reward Granted — {} x{} | Network: {}", reward.name, reward.amount,
                  info.adNetwork);
        if (TallyAnalyticsManager* a = Analytics())
            a->LogRewardedGranted(reward.name, reward.amount, info.adNetwork);
        // Calls a local copy, which stays alive even if the callback replaces or clears the stored
        // function while it runs.
        if (RewardedCallback cb = m->_onRewardedGranted) cb(info, reward);
    };
}

// Run for each new banner object, because listeners belong to the object and ShowBanner replaces
// it. Only the loaded handler reports to analytics; the others write to the log.
void AdcoveAdManager::AttachBanner(AdObject& ad) {
    Ref<AdcoveAdManager> self = this;
    AdListeners& l = ad.listeners;
    l.loaded = [self](const AdInfo& info) {
        if (!self.get()) return;
        Log::Info("[AdManager] ✅ Banner Loaded — Network: {}", info.adNetwork);
        if (TallyAnalyticsManager* a = Analytics()) a->LogBannerImpression(info.adNetwork);
    };
    l.loadFailed = [](const std::string&, const AdError& e) {
        Log::Warning("[AdManager] ❌ Banner Load Failed — {}", e.ToString());
    };
    l.displayed = [](const AdInfo& info) {
        Log::Info("[AdManager] Banner Displayed — Network: {}", info.adNetwork);
    };
    l.displayFailed = [](const AdInfo&, const AdError& e) {
        Log::Warning("[AdManager] ❌ Banner Display Failed — {}", e.ToString());
    };
    l.clicked = [](const AdInfo& info) {
        Log::Info("[AdManager] Banner Clicked — Network: {}", info.adNetwork);
    };
    l.collapsed = [](const AdInfo&) { Log::Info("[AdManager] Banner Collapsed."); };
    l.leftApplication = [](const AdInfo&) { Log::Info("[AdManager] Banner — User left app."); };
    l.expanded = [](const AdInfo&) { Log::Info("[AdManager] Banner Expanded."); };
}

// Needs the flag kept by the listeners and the ad object's own answer. The order matters: the
// pointer is tested before it is used.
bool AdcoveAdManager::IsInterstitialReady() const {
    return _isInterstitialReady && _interstitialAd && _interstitialAd->IsReady();
}

bool AdcoveAdManager::IsRewardedReady() const {
    return _isRewardedReady && _rewardedAd && _rewardedAd->IsReady();
}

void AdcoveAdManager::ShowInterstitial() {
    if (!_isSdkReady) {
        Log::Warning("[AdManager] ShowInterstitial: SDK ready nahi.");
        return;
    }
    if (!IsInterstitialReady()) {
        Log::Warning("[AdManager] ShowInterstitial: Ad ready nahi — load ho rahi hai.");
        return;
    }
    Log::Info("[AdManager] Showing Interstitial...");
    _interstitialAd->Show();
}

// When the SDK or the ad is not ready, neither callback is kept or called; callers can ask
// IsRewardedReady beforehand.
void AdcoveAdManager::ShowRewardedAd(RewardedCallback onRewarded, RewardFailedCallback onFailed) {
    if (!_isSdkReady) {
        Log::Warning("[AdManager] ShowRewardedAd: SDK ready nahi.");
        return;
    }
    if (!IsRewardedReady()) {
        Log::Warning("[AdManager] ShowRewardedAd: Ad ready nahi — load ho rahi hai.");
        return;
    }
    // Stored before Show so that the listeners find them even if an event arrives during that
    // call.
    _onRewardedGranted = std::move(onRewarded);
    _onRewardedFailed = std::move(onFailed);
    Log::Info("[AdManager] Showing Rewarded Ad...");
    _rewardedAd->Show();
}

// The position is handed over when the object is created, so each call destroys the old banner and
// builds a new one. A changed bannerPosition therefore takes effect at the next call.
void AdcoveAdManager::ShowBanner() {
    if (!_isSdkReady) {
        Log::Warning("[AdManager] ShowBanner: SDK ready nahi.");
        return;
    }
    Log::Info("[AdManager] Showing Banner...");
    AdBannerConfig config;
    config.position = ToAdPosition(bannerPosition);
    if (_bannerAd) _bannerAd->Destroy();
    _bannerAd = sdk().CreateAd(AdFormat::Banner, AdConfig::BannerAdUnitId(), config);
    ++bannerObjectsMade_;
    AttachBanner(*_bannerAd);
    _bannerAd->Load();
}

// Keeps the object, so bannerShown() still returns true after hiding; the next ShowBanner replaces
// it.
void AdcoveAdManager::HideBanner() {
    if (_bannerAd) _bannerAd->Hide();
    Log::Info("[AdManager] Banner hidden.");
}

void AdcoveAdManager::RunMediationIntegrationTest() {
    Log::Info("========= [MediationTest] INTEGRATION TEST START =========");
    Log::Info("[MediationTest] Mode: LIVE");
    Log::Info("[MediationTest] App Key: {}", AdConfig::AppKey());
    Log::Info("[MediationTest] Interstitial Unit: {}", AdConfig::InterstitialAdUnitId());
    Log::Info("[MediationTest] Rewarded Unit:     {}", AdConfig::RewardedAdUnitId());
    Log::Info("[MediationTest] Banner Unit:       {}", AdConfig::BannerAdUnitId());
    Log::Info("[MediationTest] Expected Networks:");
    // The names are only printed for comparison by eye; nothing here checks them against the SDK's
    // result.
    for (const std::string& n : AdConfig::ExpectedNetworks())
        Log::Info("[MediationTest]   → {}", n);
    Log::Info("[MediationTest] Calling Adcove.ValidateIntegration()...");
    sdk().ValidateIntegration();
    Log::Info("[MediationTest] TIP: Logcat mein 'Adapter' ya 'ERROR' se filter karein.");
    Log::Info("[MediationTest] ✅ Green = integrated OK | ❌ Red = issue hai");
    Log::Info("========= [MediationTest] INTEGRATION TEST END ===========");
}

// Opens the SDK's own test screen, and only after initialization has succeeded.
void AdcoveAdManager::OpenIntegrationTestSuite() {
    if (!_isSdkReady) {
        Log::Warning("[AdManager] OpenIntegrationTestSuite: SDK abhi ready nahi.");
        return;
    }
    Log::Info("[AdManager] Opening Adcove Integration Test Suite...");
    sdk().LaunchTestSuite();
}

}  // namespace hc
