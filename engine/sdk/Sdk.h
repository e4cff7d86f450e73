#pragma once
// The world's ad and analytics services. Unless a test or the runner installs its own, the
// local ones are made on first use: LocalAnalytics on <data dir>/analytics.db and HouseAds with
// the assets folder's ads.json. Pending deliveries of both run at the start of every frame.
#include <memory>

#include "engine/sdk/AdSdk.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/world/World.h"

namespace hc {

class SdkServices final : public WorldSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Services;
    static SdkServices& Of(World& world) { return world.GetOrAddSystem<SdkServices>(); }

    AnalyticsSdk& analytics(World& world);
    AdSdk& ads(World& world);
    void Install(std::unique_ptr<AnalyticsSdk> a) { analytics_ = std::move(a); }
    void Install(std::unique_ptr<AdSdk> a) { ads_ = std::move(a); }

    void BeginFrame(World&) override {
        if (analytics_) analytics_->Pump();
        if (ads_) ads_->Pump();
    }

  private:
    std::unique_ptr<AnalyticsSdk> analytics_;
    std::unique_ptr<AdSdk> ads_;
};

}  // namespace hc
