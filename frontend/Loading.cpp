/*
 * Runs a loading screen as two routines in sequence: timed steps that fill the bar by fixed
 * amounts, then a live load that sets bar and text from the load's real progress. Start begins the
 * first, which hands over to the second with the scene number the derived class returns from
 * TimedTarget. LoadLevel starts the live part directly.
 */
#include "frontend/Loading.h"

#include <cmath>

#include "engine/math/Math.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/SceneLoad.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"
#include "frontend/Splash.h"

namespace hc {

std::string RoundedPercentText(float fill) {
    // nearbyint rounds halves to even in the default rounding mode.
    return std::to_string(static_cast<int>(std::nearbyint(fill * 100.0f))) + "%";
}

void TimedLoadingScreen::Reflect(TypeBuilder<TimedLoadingScreen>& b) {
    b.Base<Component>()
        .Field("LoadingScreen", &TimedLoadingScreen::LoadingScreen)
        .Field("slider", &TimedLoadingScreen::slider)
        .Field("loadingText", &TimedLoadingScreen::loadingText)
        .Method("LoadLevel", &TimedLoadingScreen::LoadLevel);
}

static void SetText(const Ref<Text>& t, std::string s) {
    if (Text* p = t.get()) p->text = std::move(s);
}

void TimedLoadingScreen::Start() {
    SetText(loadingText, "0%");
    StartRoutine(TimedSteps());
}

void TimedLoadingScreen::LoadLevel(int sceneIndex) {
    StartRoutine(LiveLoad(sceneIndex));
}

Routine TimedLoadingScreen::TimedSteps() {
    for (int i = 0; i < kSteps; ++i) {
        co_await WaitSeconds{kStepSeconds};
        // Steps add to the current fill, so 20%, 40% and 60% need a bar that starts empty. Without
        // a bar the waits still run, but the text stays unchanged.
        if (Image* bar = slider.get()) {
            bar->SetFillAmount(bar->fillAmount() + kStepFill);
            SetText(loadingText, RoundedPercentText(bar->fillAmount()));
        }
    }
    // One frame on the last timed step, so that the 60% is seen before the live percentage.
    co_await NextFrame{};
    StartRoutine(LiveLoad(TimedTarget()));
}

Routine TimedLoadingScreen::LiveLoad(int sceneIndex) {
    if (SceneObject* g = LoadingScreen.get()) g->SetActive(true);
    auto op = world().scenes().LoadSceneAsync(sceneIndex);
    load_ = op;
    while (!op->done()) {
        // A progress of 0.9 counts as a full bar: 0.45 gives 0.5 and the text "50%".
        const float fill = math::Clamp(op->progress() / 0.9f, 0.0f, 1.0f);
        if (Image* bar = slider.get()) bar->SetFillAmount(fill);
        SetText(loadingText, PercentText(fill));
        co_await NextFrame{};
    }
}

void Loading::Reflect(TypeBuilder<Loading>& b) {
    b.Base<TimedLoadingScreen>();
}

void loading1::Reflect(TypeBuilder<loading1>& b) {
    b.Base<TimedLoadingScreen>();
}

}  // namespace hc
