#pragma once
// Reports gameplay and advertising events to the analytics service: one instance, made in the
// first scene and kept across scene loads; events wait for nothing and are dropped until the
// service's start-up check has succeeded. Every event sent is also written to the log.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

// A parameter value: empty, integer, long, float, double or text.
using TallyValue = std::variant<std::monostate, int, long long, float, double, std::string>;
struct TallyParam {
    std::string name;
    TallyValue value;
};

class TallyAnalyticsManager : public Component {
    HC_TYPE(TallyAnalyticsManager)
  public:
    static void Reflect(TypeBuilder<TallyAnalyticsManager>& b);

    // The instance, or null with one error line when there is none.
    static TallyAnalyticsManager* Instance();
    // The instance or null, without a word (see AdcoveAdManager::Find).
    static TallyAnalyticsManager* Find() { return _instance.get(); }

    void LogEvent(std::string_view eventName, const std::vector<TallyParam>& parameters);
    void LogCustomEvent(std::string_view eventName, const std::vector<TallyParam>& parameters) {
        LogEvent(eventName, parameters);
    }
    void LogLevelStart(int lvlNumber);
    void LogLevelComplete(int lvlNumber, int score);
    void LogLevelFailed(int lvlNumber, std::string failReason);
    void LogLevelRestart(int lvlNumber);
    void LogInterstitialImpression(std::string placement, std::string adNetwork);
    void LogInterstitialClick(std::string adNetwork);
    void LogRewardedImpression(std::string placement, std::string adNetwork);
    void LogRewardedGranted(std::string rewardType, int rewardAmount, std::string adNetwork);
    void LogRewardedClick(std::string adNetwork);
    void LogBannerImpression(std::string adNetwork);
    void LogCurrencyChange(std::string currencyType, int amount, std::string source);

    bool initialized() const { return _isInitialized; }

    void OnCreate() override;
    void OnRemove() override;

  private:
    static Ref<TallyAnalyticsManager> _instance;
    bool _isInitialized = false;
};

}  // namespace hc
