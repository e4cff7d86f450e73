#pragma once
// Loading screens that first fill their bar in three timed steps (20%, 40%, 60% at 2.5 s, 5 s and
// 7.5 s of scaled time) and then load a fixed scene with the live percentage: `Loading` goes to
// the city (build number 5), `loading1` to the story city (build number 6).
#include <memory>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Widgets.h"

namespace hc {

class SceneLoad;

// The percentage text of a timed step: fill x 100 rounded to the nearest whole number, halves to
// the even neighbour (0.125 -> "12%").
std::string RoundedPercentText(float fill);

class TimedLoadingScreen : public Component {
    HC_TYPE(TimedLoadingScreen)
  public:
    static constexpr int kSteps = 3;
    static constexpr float kStepSeconds = 2.5f;
    static constexpr float kStepFill = 0.2f;

    Ref<SceneObject> LoadingScreen;
    Ref<Image> slider;  // the bar, by its fill amount
    Ref<Text> loadingText;

    static void Reflect(TypeBuilder<TimedLoadingScreen>& b);

    // Starts the live load of `sceneIndex` now; the timed steps keep running beside it.
    void LoadLevel(int sceneIndex);

    void Start() override;

    const std::shared_ptr<SceneLoad>& currentLoad() const { return load_; }

  protected:
    // Build number loaded after the timed steps.
    virtual int TimedTarget() const = 0;

  private:
    Routine TimedSteps();
    Routine LiveLoad(int sceneIndex);
    std::shared_ptr<SceneLoad> load_;
};

class Loading : public TimedLoadingScreen {
    HC_TYPE(Loading)
  public:
    static constexpr int kTarget = 5;
    static void Reflect(TypeBuilder<Loading>& b);

  protected:
    int TimedTarget() const override { return kTarget; }
};

class loading1 : public TimedLoadingScreen {
    HC_TYPE(loading1)
  public:
    static constexpr int kTarget = 6;
    static void Reflect(TypeBuilder<loading1>& b);

  protected:
    int TimedTarget() const override { return kTarget; }
};

}  // namespace hc
