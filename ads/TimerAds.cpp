/*
 * Start arms the countdown, Update takes the frame time off it, and the ResetTimer coroutine arms
 * it again after the pause. They hand over through timerIsRunning: Update clears it before
 * starting the routine and then returns early until the routine sets it, so a run-out starts a
 * single reset.
 */
#include "ads/TimerAds.h"

#include <cmath>

#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"

namespace hc {

std::string TimerText(float t) {
    // For example 4.2 becomes 5.2 and reads 00:05, while 59.5 becomes 60.5 and reads 01:00.
    t += 1;
    const int minutes = static_cast<int>(std::floor(t / 60));
    const int seconds = static_cast<int>(std::floor(std::fmod(t, 60.0f)));
    return fmt::format("{:02}:{:02}", minutes, seconds);
}

void TimerAds::Reflect(TypeBuilder<TimerAds>& b) {
    b.Base<Component>()
        .Field("totaltime", &TimerAds::totaltime)
        .Field("timeRemaining", &TimerAds::timeRemaining)
        .Field("timerIsRunning", &TimerAds::timerIsRunning)
        .Field("timeText", &TimerAds::timeText)
        .Field("Timer", &TimerAds::Timer);
}

void TimerAds::Start() {
    timerIsRunning = true;
    timeRemaining = totaltime;
}

void TimerAds::Update() {
    if (!timerIsRunning) return;
    // With the default 240 the threshold is 5, so the text shows below five seconds. A totaltime
    // of 235 or less puts the threshold at zero or lower, and nothing shows while time is left.
    if (timeRemaining < totaltime - kShowWithin) {
        if (SceneObject* t = Timer.get()) t->SetActive(true);
        if (Text* t = timeText.get()) t->text = TimerText(timeRemaining);
    }
    // The test comes before the subtraction, so the value may dip below zero for one frame; the
    // next Update sets it to 0.
    if (timeRemaining > 0) {
        timeRemaining -= world().time().frameTime;
    } else {
        Log::Info("Time has run out!");
        timeRemaining = 0;
        timerIsRunning = false;
        StartRoutine(ResetTimer());
    }
}

Routine TimerAds::ResetTimer() {
    if (SceneObject* t = Timer.get()) t->SetActive(false);
    Log::Info("Resetting Time");
    co_await WaitSeconds{kPause};
    timerIsRunning = true;
    timeRemaining = totaltime;
}

}  // namespace hc
