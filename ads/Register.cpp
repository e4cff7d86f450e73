/*
 * Enters the six ads component types in the shared TypeRegistry with one call; a new ads component
 * needs its own line here.
 */
#include "ads/Register.h"

#include "ads/AdcoveAdManager.h"
#include "ads/ConsentPanel.h"
#include "ads/TallyAnalyticsManager.h"
#include "ads/TestAdsCallings.h"
#include "ads/TimerAds.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

void RegisterAdsComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<TallyAnalyticsManager>();
    r.Of<AdcoveAdManager>();
    r.Of<ConsentPanel>();
    r.Of<TimerAds>();
    r.Of<TestAdsCallings>();
    r.Of<AdBreakNotice>();
}

}  // namespace hc
