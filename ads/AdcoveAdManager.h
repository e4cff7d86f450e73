#pragma once
// The one place where the game talks to the ad service: one instance, made in the first scene
// and kept across scene loads. It asks the player for privacy consent, starts the service, keeps
// an interstitial, a rewarded ad and a banner loaded, shows them on request and forwards their
// events to analytics. Every step writes a line to the log.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/sdk/AdSdk.h"

namespace hc {

class ConsentPanel;

enum class BannerPositionType {
    TopCenter = 0,
    TopLeft = 1,
    TopRight = 2,
    BottomCenter = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};
HC_ENUM_NAMES(BannerPositionType, {"TopCenter", 0}, {"TopLeft", 1}, {"TopRight", 2},
              {"BottomCenter", 3}, {"BottomLeft", 4}, {"BottomRight", 5}, {"Center", 6})
// Values outside the enumeration are placed at the bottom centre.
AdBannerPosition ToAdPosition(BannerPositionType p);

// The service's application key and ad units (configuration of the build).
struct AdConfig {
    static constexpr bool TEST_MODE = false;
    static constexpr std::string_view kLiveAppKey = "3f9c2a7d1";
    static constexpr std::string_view kLiveInterstitial = "hcinter0live2026";
    static constexpr std::string_view kLiveRewarded = "hcreward0live202";
    static constexpr std::string_view kLiveBanner = "hcbanner0live202";
    static constexpr std::string_view kTestAppKey = "0a1b2c3d4";
    static constexpr std::string_view kTestInterstitial = "hcinter0test2026";
    static constexpr std::string_view kTestRewarded = "hcreward0test202";
    static constexpr std::string_view kTestBanner = "hcbanner0test202";
    static std::string AppKey() { return std::string(TEST_MODE ? kTestAppKey : kLiveAppKey); }
    static std::string InterstitialAdUnitId() {
        return std::string(TEST_MODE ? kTestInterstitial : kLiveInterstitial);
    }
    static std::string RewardedAdUnitId() {
        return std::string(TEST_MODE ? kTestRewarded : kLiveRewarded);
    }
    static std::string BannerAdUnitId() {
        return std::string(TEST_MODE ? kTestBanner : kLiveBanner);
    }
    static const std::vector<std::string>& ExpectedNetworks();
};

using RewardedCallback = std::function<void(const AdInfo&, const AdReward&)>;
using RewardFailedCallback = std::function<void(const AdInfo&)>;

class AdcoveAdManager : public Component {
    HC_TYPE(AdcoveAdManager)
  public:
    static constexpr std::string_view PREF_CONSENT_GIVEN = "AC_ConsentGiven";
    static constexpr std::string_view PREF_CONSENT_GDPR = "AC_ConsentGDPR";
    static constexpr std::string_view PREF_CONSENT_CCPA = "AC_ConsentCCPA";
    // A failed load is tried again after this delay, doubled per failure up to the cap.
    static constexpr float kFirstRetrySeconds = 2;
    static constexpr float kMaxRetrySeconds = 64;

    BannerPositionType bannerPosition = BannerPositionType::TopCenter;
    // The panel that asks for consent (personalised ads, do-not-sell); a child of this object.
    Ref<ConsentPanel> consentPanel;

    static void Reflect(TypeBuilder<AdcoveAdManager>& b);

    // The instance, or null with one error line when there is none.
    static AdcoveAdManager* Instance();
    // The instance or null, without a word: for play scenes, which developers and scripted runs
    // start without the first scene; they note the absence once themselves.
    static AdcoveAdManager* Find() { return _instance.get(); }

    void ShowInterstitial();
    void ShowRewardedAd(RewardedCallback onRewarded, RewardFailedCallback onFailed = {});
    void ShowBanner();
    void HideBanner();
    bool IsInterstitialReady() const;
    bool IsRewardedReady() const;
    // Forgets the recorded consent and asks again.
    void ShowConsentForm();
    // Records and applies a consent choice.
    void SetConsent(bool gdprConsent, bool ccpaDoNotSell);
    void RunMediationIntegrationTest();
    void OpenIntegrationTestSuite();

    // The consent panel's answer (from ConsentPanel::Confirm).
    void ConsentChosen(bool gdprConsent, bool ccpaDoNotSell);

    bool sdkReady() const { return _isSdkReady; }
    bool bannerShown() const { return static_cast<bool>(_bannerAd); }
    int bannerObjectsMade() const { return bannerObjectsMade_; }
    // Seconds until the next load of that kind is tried after failures (0: none waiting).
    float retryDelay(AdFormat f) const {
        return f == AdFormat::Interstitial ? interRetry_ : rewardRetry_;
    }

    void OnCreate() override;
    void OnSwitchOff() override;
    void OnRemove() override;

  private:
    void ConsentStep();
    void ApplyStoredConsent();
    void ShowConsentFormThen(std::function<void()> done);
    void SaveConsent(bool gdprConsent, bool ccpaDoNotSell);
    void StartSdk();
    void OnSdkReady(const std::string& config);
    void LoadInterstitial();
    void LoadRewarded();
    void RetryLater(AdFormat f);
    void AttachFullScreen(AdObject& ad, AdFormat f);
    void AttachBanner(AdObject& ad);
    void DestroyAds();
    AdSdk& sdk();

    static Ref<AdcoveAdManager> _instance;
    std::shared_ptr<AdObject> _bannerAd, _interstitialAd, _rewardedAd;
    bool _isSdkReady = false;
    bool _isInterstitialReady = false;
    bool _isRewardedReady = false;
    RewardedCallback _onRewardedGranted;
    RewardFailedCallback _onRewardedFailed;
    std::function<void()> consentDone_;
    float interRetry_ = 0, rewardRetry_ = 0;
    int bannerObjectsMade_ = 0;
};

}  // namespace hc
