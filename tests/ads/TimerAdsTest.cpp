#include "ads/TestAdsCallings.h"
#include "ads/TimerAds.h"
#include "tests/core/GameTestWorld.h"

namespace hc::test {
namespace {

class TimerAdsTest : public GameTest {};

TEST_F(TimerAdsTest, TimeTextReadsMinutesAndSecondsOfTheTimePlusOne) {
    const std::pair<float, const char*> table[] = {
        {4.2f, "00:05"}, {0.0f, "00:01"}, {59.5f, "01:00"}, {125, "02:06"}};
    for (auto [t, want] : table) EXPECT_EQ(TimerText(t), want) << t;
}

TEST_F(TimerAdsTest, ShowsTheLastSecondsHidesAtZeroAndStartsOverTenSecondsLater) {
    SceneObject* display = Make("Timer");
    display->SetActive(false);
    auto* text = Make("Text")->Add<Text>();
    auto* t = Make("Clock")->Add<TimerAds>();
    t->totaltime = 8;  // shown once fewer than 8 - 235 seconds are left: never
    t->Timer = display;
    t->timeText = text;
    RunUntil(7);
    EXPECT_FALSE(display->switchedOn());
    t->totaltime = 240;
    t->timeRemaining = 4.5f;
    Frames(1);
    EXPECT_TRUE(display->switchedOn());
    EXPECT_EQ(text->text, "00:05");
    Log::Capture cap;
    RunUntil(now() + 4.7);
    EXPECT_FALSE(display->switchedOn());  // hidden in the frame it ran out
    EXPECT_EQ(cap.Count(LogLevel::Info, "Time has run out!"), 1);
    EXPECT_FALSE(t->timerIsRunning);
    RunUntil(now() + 10.1);
    EXPECT_TRUE(t->timerIsRunning);
    EXPECT_GT(t->timeRemaining, 239);  // started over from the full period
}

TEST_F(TimerAdsTest, ARewardedTestAdRefusedByTheManagerLeavesItsCoinsAlone) {
    auto* panel = Make("Tests")->Add<TestAdsCallings>();
    panel->ShowRewarded();  // no ad manager in the scene: refused
    Frames(1);
    EXPECT_EQ(panel->coins(), 0);
}

}  // namespace
}  // namespace hc::test
