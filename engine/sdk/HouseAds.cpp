#include "engine/sdk/HouseAds.h"

#include <fstream>

#include "engine/log/Log.h"
#include "engine/sdk/HouseAdPanel.h"
#include "engine/world/World.h"

namespace hc {

std::string_view AdFormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial:
            return "INTERSTITIAL";
        case AdFormat::Rewarded:
            return "REWARDED";
        case AdFormat::Banner:
            return "BANNER";
    }
    return "BANNER";
}

std::string AdInfo::ToString() const {
    return "adUnitId: " + adUnitId + ", adFormat: " + adFormat + ", adNetwork: " + adNetwork;
}

std::string AdError::ToString() const {
    return "code " + std::to_string(code) + ": " + message;
}

namespace {

enum AdErrorCode { kLoadFailed = 1, kNotReady = 2, kDisplayFailed = 3, kNoFill = 204 };

void ReadKind(const nlohmann::json& j, const std::string& file, const std::string& where,
              HouseAdKind& k, std::vector<std::string>& errors) {
    if (!j.is_object()) {
        errors.push_back(file + ": " + where + ": expected an object");
        return;
    }
    auto number = [&](const char* key, auto& out, double lo, double hi) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_number() || it->get<double>() < lo || it->get<double>() > hi) {
            errors.push_back(file + ": " + where + "/" + key + ": expected a number from " +
                             fmt::format("{} to {}", lo, hi));
            return;
        }
        out = static_cast<std::remove_reference_t<decltype(out)>>(it->get<double>());
    };
    number("fillRate", k.fillRate, 0, 1);
    number("loadDelay", k.loadDelay, 0, 3600);
    number("loadFailures", k.loadFailures, 0, 1e6);
    number("displayFailures", k.displayFailures, 0, 1e6);
    number("seconds", k.seconds, 0, 3600);
    number("rewardAmount", k.rewardAmount, 0, 1e9);
    if (auto it = j.find("rewardName"); it != j.end()) {
        if (it->is_string())
            k.rewardName = it->get<std::string>();
        else
            errors.push_back(file + ": " + where + "/rewardName: expected a text");
    }
}

}  // namespace

HouseAdsConfig HouseAdsConfig::FromJson(const nlohmann::json& j, const std::string& file,
                                        std::vector<std::string>& errors) {
    HouseAdsConfig c;
    if (!j.is_object()) {
        errors.push_back(file + ": /: expected an object");
        return c;
    }
    if (auto it = j.find("network"); it != j.end()) {
        if (it->is_string())
            c.network = it->get<std::string>();
        else
            errors.push_back(file + ": /network: expected a text");
    }
    if (auto it = j.find("startFails"); it != j.end()) {
        if (it->is_boolean())
            c.startFails = it->get<bool>();
        else
            errors.push_back(file + ": /startFails: expected true or false");
    }
    if (auto it = j.find("revenue"); it != j.end()) {
        if (it->is_number() && it->get<double>() >= 0)
            c.revenue = it->get<double>();
        else
            errors.push_back(file + ": /revenue: expected a number of 0 or more");
    }
    const std::pair<const char*, AdFormat> kinds[] = {{"interstitial", AdFormat::Interstitial},
                                                      {"rewarded", AdFormat::Rewarded},
                                                      {"banner", AdFormat::Banner}};
    for (auto& [key, f] : kinds)
        if (auto it = j.find(key); it != j.end())
            ReadKind(*it, file, std::string("/") + key, c.Of(f), errors);
    return c;
}

HouseAdsConfig HouseAdsConfig::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        Log::Warning("{}: no house-ad settings; every ad fills", path);
        return {};
    }
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        Log::Error("{}: /: expected JSON; house ads use their defaults", path);
        return {};
    }
    std::vector<std::string> errors;
    HouseAdsConfig c = FromJson(j, path, errors);
    for (const std::string& e : errors) Log::Error("{}", e);
    return c;
}

namespace {

class HouseAd final : public AdObject, public std::enable_shared_from_this<HouseAd> {
  public:
    HouseAd(HouseAds& owner, AdFormat format, std::string unit, AdBannerConfig banner)
        : owner_(owner), format_(format), unit_(std::move(unit)), banner_(banner) {}
    ~HouseAd() override { RemovePanel(); }

    void Load() override {
        if (destroyed_ || loading_) return;
        loading_ = true;
        HouseAdKind& k = owner_.config().Of(format_);
        std::weak_ptr<HouseAd> self = weak_from_this();
        owner_.Later(k.loadDelay, [self] {
            if (auto s = self.lock()) s->FinishLoad();
        });
    }
    bool IsReady() const override { return loaded_ && !destroyed_; }
    void Show() override {
        if (destroyed_) return;
        std::weak_ptr<HouseAd> self = weak_from_this();
        if (format_ == AdFormat::Banner) {
            if (SceneObject* p = Panel()) p->SetActive(true);
            return;
        }
        HouseAdKind& k = owner_.config().Of(format_);
        if (!loaded_ || k.displayFailures > 0) {
            AdError e{kNotReady, "no ad loaded"};
            if (loaded_) {
                --k.displayFailures;
                e = {kDisplayFailed, "the ad could not be shown"};
            }
            loaded_ = false;
            owner_.Later(0, [self, e] {
                if (auto s = self.lock()) s->Report(s->listeners.displayFailed, e);
            });
            return;
        }
        loaded_ = false;
        HouseAdPanel* panel = HouseAdPanel::BuildFullScreen(
            owner_.world(), format_ == AdFormat::Rewarded ? "REWARDED VIDEO" : "HERO CITY COMICS",
            k.seconds, format_ == AdFormat::Rewarded,
            [self] {
                if (auto s = self.lock()) s->Report(s->listeners.clicked);
            },
            [self] {
                if (auto s = self.lock()) s->Close();
            });
        panel->onCountdownEnd = [self] {
            if (auto s = self.lock()) s->Finish();
        };
        panel_ = &panel->sceneObject();
        owner_.Later(0, [self] {
            if (auto s = self.lock()) {
                s->Report(s->listeners.displayed);
                s->owner_.ReportImpression();
            }
        });
    }
    void Hide() override {
        if (SceneObject* p = Panel()) p->SetActive(false);
    }
    void Destroy() override {
        destroyed_ = true;
        loaded_ = false;
        RemovePanel();
    }

  private:
    AdInfo Info() const {
        return AdInfo{unit_, std::string(AdFormatName(format_)), owner_.config().network};
    }
    template <class... A>
    void Report(const std::function<void(const AdInfo&, A...)>& fn, A... a) {
        if (fn && !destroyed_) fn(Info(), a...);
    }
    void Report(const std::function<void(const AdInfo&)>& fn) {
        if (fn && !destroyed_) fn(Info());
    }
    void Report(const std::function<void(const AdInfo&, const AdError&)>& fn, const AdError& e) {
        if (fn && !destroyed_) fn(Info(), e);
    }
    SceneObject* Panel() const { return panel_.get(); }
    void RemovePanel() {
        if (SceneObject* p = Panel()) p->world().Destroy(p);
        panel_ = {};
    }

    void FinishLoad() {
        loading_ = false;
        if (destroyed_) return;
        HouseAdKind& k = owner_.config().Of(format_);
        AdError e;
        if (k.loadFailures > 0) {
            --k.loadFailures;
            e = {kLoadFailed, "the ad server could not be reached"};
        } else if (k.fillRate < 1 && owner_.world().random().Value() >= k.fillRate) {
            e = {kNoFill, "no fill"};
        } else {
            loaded_ = true;
            Report(listeners.loaded);
            if (format_ == AdFormat::Banner) ShowBanner();
            return;
        }
        if (listeners.loadFailed) listeners.loadFailed(unit_, e);
    }

    void ShowBanner() {
        HouseAdKind& k = owner_.config().banner;
        if (k.displayFailures > 0) {
            --k.displayFailures;
            Report(listeners.displayFailed,
                   AdError{kDisplayFailed, "the banner could not be shown"});
            return;
        }
        RemovePanel();
        std::weak_ptr<HouseAd> self = weak_from_this();
        HouseAdPanel* p = HouseAdPanel::BuildBanner(owner_.world(), banner_, [self] {
            if (auto s = self.lock()) s->Report(s->listeners.clicked);
        });
        panel_ = &p->sceneObject();
        Report(listeners.displayed);
        owner_.ReportImpression();
    }

    // The countdown of a full-screen ad ran out: a rewarded ad has been watched.
    void Finish() {
        if (format_ == AdFormat::Rewarded) {
            const HouseAdKind& k = owner_.config().rewarded;
            if (listeners.rewarded && !destroyed_)
                listeners.rewarded(Info(), AdReward{k.rewardName, k.rewardAmount});
        }
    }
    void Close() {
        RemovePanel();
        Report(listeners.closed);
    }

    HouseAds& owner_;
    AdFormat format_;
    std::string unit_;
    AdBannerConfig banner_;
    Ref<SceneObject> panel_;
    bool loading_ = false;
    bool loaded_ = false;
    bool destroyed_ = false;
};

}  // namespace

HouseAds::HouseAds(World& world, HouseAdsConfig config)
    : world_(world), config_(std::move(config)) {}
HouseAds::~HouseAds() = default;

void HouseAds::Init(const std::string& appKey, std::function<void(const std::string&)> success,
                    std::function<void(const AdError&)> failure) {
    const bool fail = config_.startFails || appKey.empty();
    const std::string config =
        "HouseAds { appKey: " + appKey + ", network: " + config_.network + " }";
    Later(0, [fail, config, success, failure] {
        if (fail) {
            if (failure) failure(AdError{kLoadFailed, "start-up refused"});
        } else if (success) {
            success(config);
        }
    });
}

void HouseAds::SetMetaData(const std::string& key, const std::string& value) {
    for (auto& kv : meta_)
        if (kv.first == key) {
            kv.second = value;
            return;
        }
    meta_.emplace_back(key, value);
}

const std::string& HouseAds::metaData(const std::string& key) const {
    static const std::string kNone;
    for (auto& kv : meta_)
        if (kv.first == key) return kv.second;
    return kNone;
}

void HouseAds::ValidateIntegration() {
    Log::Info("HouseAds: integration valid, network {} serves every kind", config_.network);
}

void HouseAds::LaunchTestSuite() {
    Log::Info("HouseAds: test suite: interstitial, rewarded and banner served by {}",
              config_.network);
}

std::shared_ptr<AdObject> HouseAds::CreateAd(AdFormat format, const std::string& adUnitId,
                                             std::optional<AdBannerConfig> banner) {
    return std::make_shared<HouseAd>(*this, format, adUnitId, banner.value_or(AdBannerConfig{}));
}

void HouseAds::Later(float seconds, std::function<void()> fn) {
    due_.push_back({world_.time().realTime + seconds, std::move(fn)});
}

void HouseAds::ReportImpression() {
    if (impression_) impression_(AdImpression{config_.revenue, config_.network});
}

void HouseAds::Pump() {
    const double now = world_.time().realTime;
    // Only what was due at the start: calls made now wait for the next frame.
    std::deque<Due> ready;
    for (auto it = due_.begin(); it != due_.end();) {
        if (it->at <= now + 1e-9) {
            ready.push_back(std::move(*it));
            it = due_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& d : ready) d.fn();
}

}  // namespace hc
