/*
 * Checks that a frame runs at most kMaxStepsPerFrame physics steps, and that repeated frames at
 * the cap warn only once.
 */
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/world/World.h"

namespace hc {
namespace {

TEST(StepCapTest, ATinyStepCannotHangAFrameAndTheCapIsSaidOnce) {
    struct Case {
        float stepTime, timeScale;
        int steps;  // physics steps in the first frame of 0.05 s
    };
    // A frame of 0.05 s holds two whole steps of 0.02 s; scaled by 1000 it would need 2500.
    for (const Case& c : {Case{0.02f, 1, 2}, Case{1e-9f, 1, kMaxStepsPerFrame},
                          Case{0.02f, 1000, kMaxStepsPerFrame}}) {
        World w;
        w.time().stepTime = c.stepTime;
        w.time().timeScale = c.timeScale;
        Log::Capture capture;
        w.Frame(0.05f);
        EXPECT_NEAR(w.time().stepClock, c.steps * static_cast<double>(c.stepTime),
                    c.stepTime * 0.01)
            << c.stepTime;
        w.Frame(0.05f);
        w.Frame(0.05f);
        EXPECT_EQ(capture.Count(LogLevel::Warning, "Physics fell behind"),
                  c.steps == kMaxStepsPerFrame ? 1 : 0)
            << c.stepTime;
    }
}

}  // namespace
}  // namespace hc
