#pragma once

namespace hc {

// Registers the ad, analytics and ad-timer components for scenes.
void RegisterAdsComponents();

}  // namespace hc
