/*
 * Builds the local analytics and ad services on first request, unless Install has already supplied
 * one, and returns that same object afterwards.
 */
#include "engine/sdk/Sdk.h"

#include "engine/scene/SceneManager.h"
#include "engine/sdk/HouseAds.h"
#include "engine/store/DataDir.h"

namespace hc {

AnalyticsSdk& SdkServices::analytics(World& world) {
    // The clock keeps a reference to this first caller's world, which must outlive the service.
    if (!analytics_)
        analytics_ = std::make_unique<LocalAnalytics>(DataDir() / "analytics.db",
                                                      [&world] { return world.time().realTime; });
    return *analytics_;
}

AdSdk& SdkServices::ads(World& world) {
    if (!ads_)
        ads_ = std::make_unique<HouseAds>(
            world, HouseAdsConfig::Load(world.scenes().ResolveAssetPath("ads.json")));
    return *ads_;
}

}  // namespace hc
