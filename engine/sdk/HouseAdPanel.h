#pragma once
// The full-screen panel and the banner strip of a house ad, built in code on a canvas drawn
// above every scene canvas and kept across scene loads. The panel counts its seconds down in
// real time and reports the end of the countdown, the close button and a press on the ad.
#include <functional>
#include <string>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/sdk/AdSdk.h"
#include "engine/ui/Widgets.h"

namespace hc {

class HouseAdPanel : public Component {
    HC_TYPE(HouseAdPanel)
  public:
    static constexpr int kSortOrder = 1000;

    float secondsLeft = 0;  // countdown of a full-screen ad; 0 for a banner
    bool rewarded = false;
    Ref<Text> countdownText;
    Ref<Text> closeLabel;
    std::function<void()> onCountdownEnd;

    static void Reflect(TypeBuilder<HouseAdPanel>& b);

    // A full-screen ad: title, countdown, "Learn more" (click) and close buttons.
    static HouseAdPanel* BuildFullScreen(World& world, const std::string& title, float seconds,
                                         bool rewarded, std::function<void()> onClick,
                                         std::function<void()> onClose);
    // A banner strip of `config.size` at `config.position`, pressed as a click.
    static HouseAdPanel* BuildBanner(World& world, const AdBannerConfig& config,
                                     std::function<void()> onClick);

    void Update() override;

  private:
    void ShowCountdown();
};

}  // namespace hc
