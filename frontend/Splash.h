#pragma once
// Tips splash: loads the next scene in the background behind a smoothed progress slider and a
// percentage, holding activation until at least minimumLoadingTime has passed, while rotating
// tips are typed out character by character.
#include <memory>
#include <string>
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Widgets.h"

namespace hc {

class SceneLoad;

// The whole-number percentage text of a 0..1 value, truncated: 0.999 -> "99%".
std::string PercentText(float value);

class Splash : public Component {
    HC_TYPE(Splash)
  public:
    static constexpr float kFullHold = 0.3f;  // seconds the bar shows "100%" before activation

    Ref<Slider> loadingSlider;
    Ref<Text> percentageText;
    Ref<Text> tipText;
    std::vector<std::string> tips;  // shown in order, repeating
    float minimumLoadingTime = 3;   // seconds before the next scene may be shown
    float sliderSmoothSpeed = 3;    // 1/seconds: how fast the slider follows the real progress
    float typingSpeed = 0.05f;      // seconds after each typed character
    float delayBetweenTips = 1;     // seconds after a complete tip
    float targetProgress = 0;       // the real progress scaled to 0..1
    std::string NextSceneName;

    static void Reflect(TypeBuilder<Splash>& b);

    // Open the privacy-policy and terms pages of the build (assets/links.json).
    void PrivacyPolicy();
    void Termsandcondiction();

    void Start() override;

    const std::shared_ptr<SceneLoad>& currentLoad() const { return load_; }
    float timer() const { return timer_; }

  private:
    Routine LoadNextScene();
    Routine TypeTips();
    std::shared_ptr<SceneLoad> load_;
    float timer_ = 0;
};

}  // namespace hc
