#pragma once
// A repeating on-screen countdown: counts `totaltime` down, shows the time only in its last
// seconds, then hides and starts over after a 10 s pause.
#include <string>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Widgets.h"

namespace hc {

// "mm:ss" of `t` seconds plus one (so the last second reads 00:01).
std::string TimerText(float t);

class TimerAds : public Component {
    HC_TYPE(TimerAds)
  public:
    static constexpr float kShowWithin = 235;  // shown once timeRemaining < totaltime - this
    static constexpr float kPause = 10;

    float totaltime = 240;
    float timeRemaining = 240;
    bool timerIsRunning = false;
    Ref<Text> timeText;
    Ref<SceneObject> Timer;

    static void Reflect(TypeBuilder<TimerAds>& b);
    void Start() override;
    void Update() override;

  private:
    Routine ResetTimer();
};

}  // namespace hc
