/*
 * Turns typed game and ad events into analytics SDK calls. OnCreate claims the single instance and
 * starts the SDK's dependency check, whose callback sets _isInitialized. The named Log methods
 * only assemble an event name and parameters; they all pass through LogEvent, which drops the
 * event while that flag is false, and otherwise converts the values, sends them and writes the
 * same event to the log.
 */
#include "ads/TallyAnalyticsManager.h"

#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdk/Sdk.h"
#include "engine/world/World.h"

namespace hc {

// Set by the first OnCreate and emptied when that same object is removed.
Ref<TallyAnalyticsManager> TallyAnalyticsManager::_instance;

void TallyAnalyticsManager::Reflect(TypeBuilder<TallyAnalyticsManager>& b) {
    b.Base<Component>()
        .Field("_isInitialized", &TallyAnalyticsManager::_isInitialized)
        .Method("LogLevelStart", &TallyAnalyticsManager::LogLevelStart)
        .Method("LogLevelRestart", &TallyAnalyticsManager::LogLevelRestart)
        .Method("LogBannerImpression", &TallyAnalyticsManager::LogBannerImpression);
}

TallyAnalyticsManager* TallyAnalyticsManager::Instance() {
    if (TallyAnalyticsManager* m = _instance.get()) return m;
    Log::Error("[TallyAnalytics] Instance not found. Scene mein TallyAnalyticsManager add karein.");
    return nullptr;
}

void TallyAnalyticsManager::OnCreate() {
    // A duplicate removes its own scene object and returns before it starts a second dependency
    // check.
    if (TallyAnalyticsManager* other = _instance.get(); other && other != this) {
        world().Destroy(&sceneObject());
        return;
    }
    _instance = this;
    world().scenes().KeepAcrossSceneLoads(&sceneObject());
    // The check reports through a callback that may come later, so it holds a Ref and does nothing
    // if the manager is gone by then.
    Ref<TallyAnalyticsManager> self = this;
    AnalyticsSdk& sdk = SdkServices::Of(world()).analytics(world());
    sdk.CheckAndFixDependencies([self](AnalyticsStatus status) {
        TallyAnalyticsManager* m = self.get();
        if (!m) return;
        if (status == AnalyticsStatus::Available) {
            // Collection is switched on before the flag is set, so LogEvent sends nothing while
            // collection is still off. With any other status the flag stays false and events keep
            // being dropped.
            SdkServices::Of(m->world()).analytics(m->world()).SetCollectionEnabled(true);
            m->_isInitialized = true;
            Log::Info("[TallyAnalytics] Tally successfully initialized.");
        } else {
            Log::Error("[TallyAnalytics] Tally initialize nahi hua: {}",
                       AnalyticsStatusName(status));
        }
    });
}

void TallyAnalyticsManager::OnRemove() {
    // The comparison keeps a removed duplicate from clearing the instance in use.
    if (_instance.get() == this) _instance = {};
}

namespace {

// Gives the text form of a value: an empty value becomes "", text stays as it is, and a number is
// formatted, so 5 becomes "5". The branches are chosen at compile time for each type, so the
// formatting call is never compiled for the empty type.
std::string ValueText(const TallyValue& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return "";
            else if constexpr (std::is_same_v<T, std::string>)
                return x;
            else
                return fmt::format("{}", x);
        },
        v);
}

}  // namespace

// Walks the parameters once and builds two results side by side: the list for the SDK and the line
// for the log. Parameter order is the same in both.
void TallyAnalyticsManager::LogEvent(std::string_view eventName,
                                     const std::vector<TallyParam>& parameters) {
    if (!_isInitialized) return;
    std::vector<AnalyticsParam> out;
    out.reserve(parameters.size());
    std::string line = "[TallyAnalytics] Event: " + std::string(eventName);
    for (const TallyParam& p : parameters) {
        // Starts as empty text; the visit below then sets the value by type.
        AnalyticsParam a{p.name, std::string()};
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                // Six possible types are reduced to three: int and long long go out as long long,
                // float and double as double, and the rest as text. A level number 5 stays a
                // number, while an empty value is sent as "".
                if constexpr (std::is_same_v<T, int> || std::is_same_v<T, long long>)
                    a.value = static_cast<long long>(x);
                else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
                    a.value = static_cast<double>(x);
                else
                    a.value = ValueText(p.value);
            },
            p.value);
        out.push_back(std::move(a));
        // For level 5, LogLevelStart yields "[TallyAnalytics] Event: lvl_start | lvl_number: 5 |
        // test_mode: 0".
        line += " | " + p.name + ": " + ValueText(p.value);
    }
    SdkServices::Of(world()).analytics(world()).LogEvent(eventName, out);
    // The line is passed as an argument, not as the format string, so braces inside a parameter
    // value are printed as they are.
    Log::Info("{}", line);
}

// Event and parameter names reach the service exactly as written here, so changing a string
// changes what is reported.
void TallyAnalyticsManager::LogLevelStart(int lvlNumber) {
    LogEvent("lvl_start", {{"lvl_number", lvlNumber}, {"test_mode", 0}});
}
void TallyAnalyticsManager::LogLevelComplete(int lvlNumber, int score) {
    LogEvent("lvl_complete", {{"lvl_number", lvlNumber}, {"score", score}, {"test_mode", 0}});
}
// The reason is taken by value and moved into the parameter list, which avoids another copy of the
// text.
void TallyAnalyticsManager::LogLevelFailed(int lvlNumber, std::string failReason) {
    LogEvent("lvl_failed",
             {{"lvl_number", lvlNumber}, {"fail_reason", std::move(failReason)}, {"test_mode", 0}});
}
void TallyAnalyticsManager::LogLevelRestart(int lvlNumber) {
    LogEvent("lvl_restart", {{"lvl_number", lvlNumber}});
}
// The ad manager passes an empty placement, which is still sent as a parameter with empty text.
void TallyAnalyticsManager::LogInterstitialImpression(std::string placement,
                                                      std::string adNetwork) {
    LogEvent("ad_impression_interstitial", {{"adformat", std::string("interstitial")},
                                            {"placementid", std::move(placement)},
                                            {"adnetwork", std::move(adNetwork)},
                                            {"testmode", 0}});
}
void TallyAnalyticsManager::LogInterstitialClick(std::string adNetwork) {
    LogEvent("adclick_interstitial",
             {{"adformat", std::string("interstitial")}, {"adnetwork", std::move(adNetwork)}});
}
void TallyAnalyticsManager::LogRewardedImpression(std::string placement, std::string adNetwork) {
    LogEvent("ad_impression_rewarded", {{"adformat", std::string("rewarded")},
                                        {"placementid", std::move(placement)},
                                        {"adnetwork", std::move(adNetwork)},
                                        {"testmode", 0}});
}
// The amount travels as an integer, so LogEvent sends it as a number and not as text.
void TallyAnalyticsManager::LogRewardedGranted(std::string rewardType, int rewardAmount,
                                               std::string adNetwork) {
    LogEvent("adreward_granted", {{"rewardtype", std::move(rewardType)},
                                  {"rewardamount", rewardAmount},
                                  {"adnetwork", std::move(adNetwork)}});
}
void TallyAnalyticsManager::LogRewardedClick(std::string adNetwork) {
    LogEvent("adclick_rewarded",
             {{"adformat", std::string("rewarded")}, {"adnetwork", std::move(adNetwork)}});
}
void TallyAnalyticsManager::LogBannerImpression(std::string adNetwork) {
    LogEvent("adimpression_banner", {{"adformat", std::string("banner")},
                                     {"adnetwork", std::move(adNetwork)},
                                     {"testmode", 0}});
}
// The amount is passed on as given, with no check of sign or range.
void TallyAnalyticsManager::LogCurrencyChange(std::string currencyType, int amount,
                                              std::string source) {
    LogEvent("currency_change", {{"currencytype", std::move(currencyType)},
                                 {"amount", amount},
                                 {"source", std::move(source)}});
}

}  // namespace hc
