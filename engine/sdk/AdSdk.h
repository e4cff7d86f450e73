#pragma once
// The ad-mediation service the game talks to: start-up with an application key, consent and
// metadata, and ad objects (interstitial, rewarded, banner) that load, show and report their
// events through listeners. Listeners run on the main thread, never inside the call that caused
// them. HouseAds is the local implementation.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/math/Math.h"

namespace hc {

enum class AdFormat { Interstitial, Rewarded, Banner };
std::string_view AdFormatName(AdFormat f);

struct AdInfo {
    std::string adUnitId;
    std::string adFormat;
    std::string adNetwork;
    std::string ToString() const;
};
struct AdError {
    int code = 0;
    std::string message;
    std::string ToString() const;
};
struct AdReward {
    std::string name;
    int amount = 0;
};
struct AdImpression {
    std::optional<double> revenue;
    std::optional<std::string> adNetwork;
};

enum class AdBannerPosition {
    TopCenter,
    TopLeft,
    TopRight,
    BottomCenter,
    BottomLeft,
    BottomRight,
    Center
};
struct AdBannerConfig {
    Vec2 size{320, 50};  // the standard banner, canvas pixels
    AdBannerPosition position = AdBannerPosition::BottomCenter;
};

// Everything an ad object can report; an empty listener is skipped.
struct AdListeners {
    std::function<void(const AdInfo&)> loaded;
    std::function<void(const std::string& adUnitId, const AdError&)> loadFailed;
    std::function<void(const AdInfo&)> displayed;
    std::function<void(const AdInfo&, const AdError&)> displayFailed;
    std::function<void(const AdInfo&)> clicked;
    std::function<void(const AdInfo&)> closed;
    std::function<void(const AdInfo&)> infoChanged;
    std::function<void(const AdInfo&, const AdReward&)> rewarded;
    std::function<void(const AdInfo&)> collapsed;
    std::function<void(const AdInfo&)> leftApplication;
    std::function<void(const AdInfo&)> expanded;
};

class AdObject {
  public:
    virtual ~AdObject() = default;
    virtual void Load() = 0;
    virtual bool IsReady() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Removes whatever the ad shows; the object reports nothing afterwards.
    virtual void Destroy() = 0;
    AdListeners listeners;
};

class AdSdk {
  public:
    virtual ~AdSdk() = default;
    // Starts the service; exactly one of the two runs, in a later frame.
    virtual void Init(const std::string& appKey,
                      std::function<void(const std::string& config)> success,
                      std::function<void(const AdError&)> failure) = 0;
    virtual void SetConsent(bool personalised) = 0;
    virtual void SetMetaData(const std::string& key, const std::string& value) = 0;
    virtual void ValidateIntegration() = 0;
    virtual void LaunchTestSuite() = 0;
    virtual void SetImpressionListener(std::function<void(const AdImpression&)> fn) = 0;
    virtual std::shared_ptr<AdObject> CreateAd(AdFormat format, const std::string& adUnitId,
                                               std::optional<AdBannerConfig> banner = {}) = 0;
    // Delivers what is due (called once a frame).
    virtual void Pump() {}
};

}  // namespace hc
