/*
 * Runs two independent routines from Start: one loads the next scene and moves the slider, the
 * other types the tips. The load is kept from activating until it is ready and the minimum time
 * has passed; then the bar is filled, held briefly and activation is allowed. The tips never
 * affect the load.
 */
#include "frontend/Splash.h"

#include <cmath>

#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/SceneLoad.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"
#include "frontend/StoreLinks.h"

namespace hc {

std::string PercentText(float value) {
    return std::to_string(static_cast<int>(std::trunc(value * 100.0f))) + "%";
}

void Splash::Reflect(TypeBuilder<Splash>& b) {
    b.Base<Component>()
        .Field("loadingSlider", &Splash::loadingSlider)
        .Field("percentageText", &Splash::percentageText)
        .Field("tipText", &Splash::tipText)
        .Field("tips", &Splash::tips)
        .Field("minimumLoadingTime", &Splash::minimumLoadingTime)
        .Field("sliderSmoothSpeed", &Splash::sliderSmoothSpeed)
        .Field("typingSpeed", &Splash::typingSpeed)
        .Field("delayBetweenTips", &Splash::delayBetweenTips)
        .Field("targetProgress", &Splash::targetProgress)
        .Field("NextSceneName", &Splash::NextSceneName)
        .State("timer", &Splash::timer_)
        .Method("PrivacyPolicy", &Splash::PrivacyPolicy)
        .Method("Termsandcondiction", &Splash::Termsandcondiction);
}

void Splash::PrivacyPolicy() {
    OpenStoreLink(world(), kPrivacyPolicyLink);
}
void Splash::Termsandcondiction() {
    OpenStoreLink(world(), kTermsLink);
}

void Splash::Start() {
    StartRoutine(LoadNextScene());
    StartRoutine(TypeTips());
}

static void SetText(const Ref<Text>& t, std::string s) {
    if (Text* p = t.get()) p->text = std::move(s);
}

Routine Splash::LoadNextScene() {
    auto op = world().scenes().LoadSceneAsync(NextSceneName);
    op->activateWhenReady = false;
    load_ = op;
    timer_ = 0;
    // The timer counts the time since the load began: the frame it starts in adds nothing.
    bool first = true;
    while (!op->done()) {
        const float dt = first ? 0.0f : world().time().frameTime;
        first = false;
        timer_ += dt;
        targetProgress = math::Clamp(op->progress() / 0.9f, 0.0f, 1.0f);
        float v = 0;
        if (Slider* s = loadingSlider.get()) {
            v = s->value();
            // Closes a share of the remaining gap: at speed 3 and a 0.1 s frame, 30% of it, so 0
            // moves to 0.3 when the target is 1. The clamp keeps a long frame from overshooting
            // the target.
            v += (targetProgress - v) * math::Clamp(sliderSmoothSpeed * dt, 0.0f, 1.0f);
            s->SetValue(v);
            // Read back so that the text shows the value the slider really holds.
            v = s->value();
        } else {
            v = targetProgress;
        }
        SetText(percentageText, PercentText(v));
        // The small tolerance keeps rounding in the summed frame times from costing an extra frame
        // at the minimum time.
        if (op->progress() >= 0.9f && timer_ + 1e-4f >= minimumLoadingTime) {
            // The smoothing only approaches its target, so the full bar is set outright.
            if (Slider* s = loadingSlider.get()) s->SetValue(1.0f);
            SetText(percentageText, "100%");
            co_await WaitSeconds{kFullHold};
            op->activateWhenReady = true;
        }
        co_await NextFrame{};
    }
}

// Length of the UTF-8 sequence starting with byte `c` (1 for stray continuation bytes).
static size_t Utf8Length(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

Routine Splash::TypeTips() {
    if (tips.empty()) {
        Log::Warning("Splash '{}': no tips to show", sceneObject().path());
        co_return;
    }
    size_t index = 0;
    while (true) {
        // The list is not empty here: it is checked before the loop and again before each further
        // round, so the modulo below never divides by zero.
        SetText(tipText, "");
        // Copied: the list may change while the tip is being typed.
        const std::string tip = tips[index % tips.size()];
        std::string shown;
        for (size_t i = 0; i < tip.size();) {
            // Whole characters are appended so the text never shows half a sequence. The minimum
            // handles a tip cut off mid-character: a three-byte start with two bytes left takes
            // two.
            size_t n = std::min(Utf8Length(static_cast<unsigned char>(tip[i])), tip.size() - i);
            shown.append(tip, i, n);
            i += n;
            SetText(tipText, shown);
            co_await WaitSeconds{typingSpeed};
        }
        co_await WaitSeconds{delayBetweenTips};
        if (tips.empty()) co_return;
        // Uses the list's present size, which may have changed during the waits.
        index = (index + 1) % tips.size();
    }
}

}  // namespace hc
