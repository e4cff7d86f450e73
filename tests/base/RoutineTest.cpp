/*
 * Checks that routines resume at the right moment after each kind of wait and end when they
 * should. The fixture puts one Waiter in a world; a test starts one of its routines, steps the
 * world in frames of 0.05 seconds and reads the marks the routine left. The first frame has number
 * 0 and time 0, so ten frames end at 0.45, and the expected marks rest on that.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/scene/SceneLoad.h"

using namespace hc;
using namespace hc::test;

namespace {

// Records the scaled time at which each step of its routine ran.
class Waiter : public Component {
  public:
    std::vector<double> marks;
    Routine Scaled(float s) {
        marks.push_back(world().time().gameTime);
        co_await WaitSeconds{s};
        marks.push_back(world().time().gameTime);
    }
    Routine Real(float s) {
        co_await WaitRealSeconds{s};
        marks.push_back(world().time().realTime);
    }
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame{};
            marks.push_back(static_cast<double>(world().time().frame));
        }
    }
    Routine Inner() {
        co_await WaitSeconds{0.1f};
        marks.push_back(1);
    }
    // Awaiting another routine holds this one until the inner one has finished, which gives the
    // marks 1, 2, 1, 3.
    Routine Outer() {
        co_await Inner();
        marks.push_back(2);
        co_await Inner();
        marks.push_back(3);
    }
    // Only the pointer is kept, so the flag must outlive the routine.
    Routine Until(const bool* flag) {
        co_await WaitUntil{[flag] { return *flag; }};
        marks.push_back(world().time().frame);
    }
    // Taking the shared pointer by value keeps the operation alive in the routine while it waits.
    Routine Async(std::shared_ptr<SceneLoad> op) {
        co_await WaitAsync{op};
        marks.push_back(world().time().frame);
    }
};

class RoutineTest : public ::testing::Test {
  protected:
    World world;
    Waiter* w = nullptr;
    void SetUp() override {
        // Waiter declares no HC_TYPE, so it is added with a null type and cast back.
        w = static_cast<Waiter*>(world.CreateObject("W")->Add(std::make_unique<Waiter>(), nullptr));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(0.05f);
    }
};

TEST_F(RoutineTest, ScaledWaitResumesAtItsTimeAndStandsStillWhilePaused) {
    w->StartRoutine(w->Scaled(1.0f));
    ASSERT_EQ(w->marks.size(), 1u);  // ran at once up to its wait
    Frames(10);                      // t = 0.45
    world.time().timeScale = 0;
    Frames(100);
    EXPECT_EQ(w->marks.size(), 1u);
    world.time().timeScale = 1;
    // Game time goes on from 0.45, so the wait ends at 1.0, well within these twenty frames.
    Frames(20);
    ASSERT_EQ(w->marks.size(), 2u);
    EXPECT_NEAR(w->marks[1], 1.0, 1e-6);
}

TEST_F(RoutineTest, RealTimeWaitRunsWhilePaused) {
    world.time().timeScale = 0;
    w->StartRoutine(w->Real(0.5f));
    // Real time reaches 0.5 in the eleventh frame although game time stands still.
    Frames(12);
    ASSERT_EQ(w->marks.size(), 1u);
    EXPECT_NEAR(w->marks[0], 0.5, 1e-6);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
    // Uses up frame 0, so that the three waits resume in frames 1, 2 and 3.
    Frames(1);
    w->StartRoutine(w->Frames(3));
    Frames(3);
    EXPECT_EQ(w->marks, (std::vector<double>{1, 2, 3}));
}

TEST_F(RoutineTest, NestedRoutinesRunInSequence) {
    w->StartRoutine(w->Outer());
    Frames(10);
    EXPECT_EQ(w->marks, (std::vector<double>{1, 2, 1, 3}));
}

TEST_F(RoutineTest, EndsWhenObjectDeactivatedOrDestroyed) {
    w->StartRoutine(w->Scaled(0.2f));
    w->sceneObject().SetActive(false);
    // Deactivating does not take the routine out at once; the count falls only as frames run.
    EXPECT_EQ(world.routineCount(), 1u);
    Frames(10);
    EXPECT_EQ(world.routineCount(), 0u);
    w->sceneObject().SetActive(true);
    Frames(10);
    EXPECT_EQ(w->marks.size(), 1u);  // never resumed

    w->StartRoutine(w->Scaled(0.2f));
    world.Destroy(&w->sceneObject());
    Frames(10);
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(RoutineTest, StopAllRoutinesAndDisabledBehaviourKeepsRunning) {
    w->StartRoutine(w->Scaled(0.2f));
    w->SetEnabled(false);  // only deactivating the object stops routines
    Frames(10);
    EXPECT_EQ(w->marks.size(), 2u);
    w->StartRoutine(w->Scaled(0.2f));
    w->StopAllRoutines();
    Frames(10);
    // Two marks from the first routine and one from the second, which was stopped before its wait
    // ended.
    EXPECT_EQ(w->marks.size(), 3u);
}

TEST_F(RoutineTest, UntilWaitResumesInTheFrameThePredicateHolds) {
    bool go = false;
    w->StartRoutine(w->Until(&go));
    Frames(4);
    EXPECT_TRUE(w->marks.empty());
    go = true;
    Frames(1);
    // Frames 0 to 3 ran with the flag down, so the wait ends in frame 4.
    EXPECT_EQ(w->marks, (std::vector<double>{4}));
}

TEST_F(RoutineTest, AsyncWaitEndsWhenOperationIsDone) {
    auto op = std::make_shared<SceneLoad>();
    w->StartRoutine(w->Async(op));
    Frames(3);
    EXPECT_TRUE(w->marks.empty());
    op->Finish();
    Frames(1);
    EXPECT_EQ(w->marks.size(), 1u);
}

}  // namespace
