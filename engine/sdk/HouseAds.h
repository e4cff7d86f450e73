#pragma once
// The local ad service: house ads drawn by the game itself. An interstitial or rewarded ad is a
// full-screen panel with a countdown and a close button (the rewarded one grants its reward only
// once the countdown has run out); a banner is a strip at its position. How each kind behaves is
// set by a JSON file (assets/ads.json), so no-fill, load-failure and display-failure paths can be
// run on purpose:
//
//   { "network": "HouseAds", "startFails": false, "revenue": 0.002,
//     "interstitial": { "fillRate": 1, "loadDelay": 1, "loadFailures": 0, "displayFailures": 0,
//                       "seconds": 5 },
//     "rewarded": { ..., "seconds": 8, "rewardName": "coins", "rewardAmount": 1000 },
//     "banner": { "fillRate": 1, "loadDelay": 0.5, "loadFailures": 0, "displayFailures": 0 } }
//
// fillRate: share of loads that find an ad (0..1); loadDelay: seconds a load takes;
// loadFailures / displayFailures: that many first loads / shows fail. Delays and countdowns run
// on real time, so ads work while the game is paused.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/sdk/AdSdk.h"

namespace hc {

class World;

struct HouseAdKind {
    float fillRate = 1;
    float loadDelay = 1;
    int loadFailures = 0;
    int displayFailures = 0;
    float seconds = 5;  // countdown of a full-screen ad
    std::string rewardName = "coins";
    int rewardAmount = 1000;
};

struct HouseAdsConfig {
    std::string network = "HouseAds";
    bool startFails = false;
    double revenue = 0.002;
    HouseAdKind interstitial;
    HouseAdKind rewarded{1, 1, 0, 0, 8};
    HouseAdKind banner{1, 0.5f, 0, 0, 0};
    HouseAdKind& Of(AdFormat f) {
        return f == AdFormat::Interstitial ? interstitial
               : f == AdFormat::Rewarded   ? rewarded
                                           : banner;
    }

    // Reads the config; a wrong entry is one error naming `file`, the JSON path and what was
    // expected, and that entry keeps its default.
    static HouseAdsConfig FromJson(const nlohmann::json& j, const std::string& file,
                                   std::vector<std::string>& errors);
    // From a file; a missing file is one warning and the defaults (every ad fills).
    static HouseAdsConfig Load(const std::string& path);
};

class HouseAds final : public AdSdk {
  public:
    HouseAds(World& world, HouseAdsConfig config);
    ~HouseAds() override;

    void Init(const std::string& appKey, std::function<void(const std::string&)> success,
              std::function<void(const AdError&)> failure) override;
    void SetConsent(bool personalised) override { personalised_ = personalised; }
    void SetMetaData(const std::string& key, const std::string& value) override;
    void ValidateIntegration() override;
    void LaunchTestSuite() override;
    void SetImpressionListener(std::function<void(const AdImpression&)> fn) override {
        impression_ = std::move(fn);
    }
    std::shared_ptr<AdObject> CreateAd(AdFormat format, const std::string& adUnitId,
                                       std::optional<AdBannerConfig> banner) override;
    void Pump() override;

    bool personalised() const { return personalised_; }
    const std::string& metaData(const std::string& key) const;
    HouseAdsConfig& config() { return config_; }

    // Runs `fn` once `seconds` of real time have passed (in Pump, in order).
    void Later(float seconds, std::function<void()> fn);
    World& world() { return world_; }
    void ReportImpression();

  private:
    struct Due {
        double at;
        std::function<void()> fn;
    };
    World& world_;
    HouseAdsConfig config_;
    bool personalised_ = false;
    std::vector<std::pair<std::string, std::string>> meta_;
    std::function<void(const AdImpression&)> impression_;
    std::deque<Due> due_;
};

}  // namespace hc
