/*
 * Drives a state machine built from a small JSON controller, without a scene, and checks state
 * changes, fired events and root-motion deltas. The fixture parses the JSON before a test body
 * runs and hands the controller to the machine. Tests then set parameters, call Update and read
 * back the state. Passing the same controller to SetController again resets parameters and state,
 * which keeps table cases independent. An update advances the current state first and then looks
 * at the transitions, so a newly entered state starts at progress 0.
 */
#include "engine/anim/AnimatorStateMachine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace hc {
namespace {

// Idle loops (1 s) with step events at 0 and 0.5 and a root-motion curve on "Forward"; Jump and
// Attack play once; "Upper" is a second layer that starts at weight 0.
constexpr const char* kController = R"({
  "name": "Test",
  "parameters": [
    {"name": "OnGround", "type": "bool", "default": true},
    {"name": "Forward", "type": "float"},
    {"name": "Turn", "type": "float"},
    {"name": "Level", "type": "int"},
    {"name": "attack", "type": "trigger"},
    {"name": "Rate", "type": "float", "default": 1}
  ],
  "layers": [
    {"name": "Base", "defaultState": "Idle",
     "states": [
       {"name": "Idle", "loop": true, "length": 1,
        "events": [{"time": 0, "operation": "Step", "int": 1},
                   {"time": 0.5, "operation": "Step", "int": 2}],
        "rootMotion": {"parameter": "Forward", "forward": [[0, 0], [1, 2], [2, 6]],
                       "turnParameter": "Turn", "turnRate": 90}},
       {"name": "Jump", "length": 0.5},
       {"name": "Attack", "length": 1, "speedParameter": "Rate",
        "events": [{"time": 0.5, "operation": "Hit", "float": 3}]},
       {"name": "High"}, {"name": "Low"}, {"name": "Fast"}, {"name": "Blend", "loop": true},
       {"name": "Soft"}
     ],
     "transitions": [
       {"from": "Idle", "to": "Jump", "conditions": [{"parameter": "OnGround", "mode": "false"}]},
       {"from": "Jump", "to": "Idle", "exitTime": 0.8,
        "conditions": [{"parameter": "OnGround", "mode": "true"}]},
       {"from": "Any State", "to": "Attack", "conditions": [{"parameter": "attack"}]},
       {"from": "Attack", "to": "Idle", "exitTime": 1},
       {"from": "Idle", "to": "High", "conditions": [{"parameter": "Level", "mode": "greater", "value": 2}]},
       {"from": "Idle", "to": "Low", "conditions": [{"parameter": "Level", "mode": "equals", "value": -1}]},
       {"from": "Idle", "to": "Fast", "conditions": [{"parameter": "Forward", "mode": "greater", "value": 5}]},
       {"from": "Idle", "to": "Blend", "duration": 0.5,
        "conditions": [{"parameter": "Turn", "mode": "less", "value": -1}]},
       {"from": "Idle", "to": "Soft", "duration": 0.5, "interrupt": true,
        "conditions": [{"parameter": "Turn", "mode": "greater", "value": 1}]},
       {"from": "Blend", "to": "Low", "exitTime": 0.5,
        "conditions": [{"parameter": "Level", "mode": "equals", "value": 7}]}
     ]},
    {"name": "Upper", "weight": 0,
     "states": [{"name": "Aim", "loop": true, "events": [{"time": 0.5, "operation": "Aim"}]}]}
  ]})";

class StateMachineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        controller = AnimatorController::Parse(kController, "test.json", &error);
        ASSERT_NE(controller, nullptr) << error;
        sm.SetController(controller);
    }
    std::string Current(int layer = 0) const { return sm.GetCurrentStateInfo(layer).name; }
    // Operation and argument of each event fired by one update, as "Step:1".
    std::vector<std::string> Fired(float dt) {
        std::vector<std::string> out;
        for (const FiredAnimationEvent& e : sm.Update(dt)) {
            std::string s = e.event->operation;
            // Only integer arguments are appended: Step gives "Step:1" or "Step:2", while Aim and
            // Hit appear as the bare operation name.
            if (e.event->argType == AnimationEventArg::Int)
                s += ":" + std::to_string(e.event->intArg);
            out.push_back(s);
        }
        return out;
    }
    std::vector<std::string> FiredOver(std::initializer_list<float> dts) {
        std::vector<std::string> all;
        for (float dt : dts)
            for (auto& s : Fired(dt)) all.push_back(s);
        return all;
    }
    std::shared_ptr<const AnimatorController> controller;
    AnimatorStateMachine sm;
};

TEST_F(StateMachineTest, ConditionsPickTheTransition) {
    struct Case {
        const char* label;
        void (*set)(AnimatorStateMachine&);
        const char* expected;
    };
    // Both "greater" thresholds are strict: Level 2 against 2 and Forward 5 against 5 stay in
    // Idle, while 3 and 5.5 leave it.
    const Case cases[] = {
        {"bool false", [](AnimatorStateMachine& m) { m.SetBool("OnGround", false); }, "Jump"},
        {"int greater", [](AnimatorStateMachine& m) { m.SetInteger("Level", 3); }, "High"},
        {"int at threshold", [](AnimatorStateMachine& m) { m.SetInteger("Level", 2); }, "Idle"},
        {"int equals", [](AnimatorStateMachine& m) { m.SetInteger("Level", -1); }, "Low"},
        {"float greater", [](AnimatorStateMachine& m) { m.SetFloat("Forward", 5.5f); }, "Fast"},
        {"float at threshold", [](AnimatorStateMachine& m) { m.SetFloat("Forward", 5); }, "Idle"},
        {"trigger", [](AnimatorStateMachine& m) { m.SetTrigger("attack"); }, "Attack"},
        {"nothing set", [](AnimatorStateMachine&) {}, "Idle"},
    };
    for (const Case& c : cases) {
        // Back to Idle with default parameters; otherwise the state entered by the previous case,
        // or its OnGround false, would decide this one.
        sm.SetController(controller);
        c.set(sm);
        // One update is enough: the transitions tried here have neither an exit time nor a
        // duration, so the new state is current as soon as the condition is seen.
        sm.Update(0.1f);
        EXPECT_EQ(Current(), c.expected) << c.label;
    }
}

// Jump lasts 0.5 s, so 0.3 s brings it to 0.6 and another 0.15 s to 0.9. The 0.01 s of the update
// that entered Jump does not count toward its progress.
TEST_F(StateMachineTest, ExitTimeHoldsTheTransitionBack) {
    sm.SetBool("OnGround", false);
    sm.Update(0.01f);
    ASSERT_EQ(Current(), "Jump");
    sm.SetBool("OnGround", true);
    sm.Update(0.3f);  // 0.6 of Jump: condition holds but exit time 0.8 not reached
    EXPECT_EQ(Current(), "Jump");
    sm.Update(0.15f);  // 0.9
    EXPECT_EQ(Current(), "Idle");
    // The time by which Jump overran its exit is not carried over into Idle.
    EXPECT_FLOAT_EQ(sm.GetCurrentStateInfo(0).progress, 0);
}

TEST_F(StateMachineTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
    sm.SetTrigger("attack");
    EXPECT_TRUE(sm.GetBool("attack"));
    sm.Update(0.1f);
    EXPECT_EQ(Current(), "Attack");
    EXPECT_FALSE(sm.GetBool("attack"));
    // Attack runs out and returns to Idle; the spent trigger does not start it again.
    for (int i = 0; i < 15; ++i) sm.Update(0.1f);
    EXPECT_EQ(Current(), "Idle");
    // A trigger set while nothing can use it stays pending.
    sm.SetBool("OnGround", false);
    sm.Update(0.1f);
    ASSERT_EQ(Current(), "Jump");
    // Jump has no transition to Attack of its own, so the switch can only come from the Any State
    // entry, which does not wait for Jump's exit time.
    sm.SetTrigger("attack");
    sm.Update(0.1f);  // Any State wins from Jump too
    EXPECT_EQ(Current(), "Attack");
    EXPECT_FALSE(sm.GetBool("attack"));
}

// The setter itself does the damping, from the damping time and delta time passed in; Update is
// not called. Each call must raise the value without overshooting, and it must land on exactly 1,
// because the loop compares floats for equality.
TEST_F(StateMachineTest, DampedFloatApproachesAndReachesTarget) {
    float previous = 0;
    int steps = 0;
    while (sm.GetFloat("Forward") != 1.0f && steps < 200) {
        sm.SetFloat("Forward", 1.0f, 0.1f, 0.02f);
        const float v = sm.GetFloat("Forward");
        ASSERT_GT(v, previous) << "step " << steps;
        ASSERT_LE(v, 1.0f);
        previous = v;
        ++steps;
    }
    EXPECT_EQ(sm.GetFloat("Forward"), 1.0f);
    EXPECT_GT(steps, 5);  // a spring, not a jump
    // At 0.02 s a call, 6 to 99 calls mean 0.12 to 1.98 s for a damping time of 0.1 s.
    EXPECT_LT(steps, 100);
    // A zero damping time sets at once; a zero delta time leaves the value.
    sm.SetFloat("Forward", 0.3f, 0.1f, 0.0f);
    EXPECT_EQ(sm.GetFloat("Forward"), 1.0f);
    sm.SetFloat("Forward", 0.3f, 0.0f, 0.02f);
    EXPECT_EQ(sm.GetFloat("Forward"), 0.3f);
}

TEST_F(StateMachineTest, SettersRejectUnknownNamesAndWrongTypes) {
    EXPECT_FALSE(sm.SetFloat("OnGround", 1));
    EXPECT_FALSE(sm.SetBool("Missing", true));
    EXPECT_FALSE(sm.SetTrigger("OnGround"));
    // A NaN is refused even though name and type match; once stored, it would make threshold
    // comparisons false.
    EXPECT_FALSE(sm.SetFloat("Forward", std::nanf("")));
    EXPECT_TRUE(sm.GetBool("OnGround"));
    EXPECT_EQ(sm.GetFloat("Forward"), 0);
}

struct EventCase {
    const char* label;
    float playAt;
    std::vector<float> steps;
    std::vector<std::string> expected;
    // GoogleTest finds this by argument-dependent lookup and prints the label in place of the
    // struct's raw bytes.
    friend void PrintTo(const EventCase& c, std::ostream* os) { *os << c.label; }
};

class StateMachineEvents : public StateMachineTest,
                           public ::testing::WithParamInterface<EventCase> {};

TEST_P(StateMachineEvents, FireOncePerCrossing) {
    const EventCase& c = GetParam();
    // An event lying exactly at playAt still counts as ahead, so it comes out of the updates that
    // follow.
    ASSERT_TRUE(sm.Play("Idle", 0, c.playAt));
    std::vector<std::string> all;
    for (float dt : c.steps)
        for (auto& s : Fired(dt)) all.push_back(s);
    EXPECT_EQ(all, c.expected) << c.label;
}

// Idle has events at 0 and 0.5 of each loop. The long step runs from 0.1 to 2.1 and meets 0.5, 1,
// 1.5 and 2, giving four events in order. Zero steps at 0.5 must neither lose nor repeat Step:2.
// Labels also become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Idle, StateMachineEvents,
    ::testing::Values(EventCase{"StartAtZero", 0, {0.1f, 0.1f}, {"Step:1"}},
                      EventCase{"LandExactlyOnEvent", 0.25f, {0.25f, 0.25f}, {"Step:2"}},
                      EventCase{"ZeroStepsDoNotRepeat", 0.5f, {0, 0, 0.1f}, {"Step:2"}},
                      EventCase{"LoopWraps", 0.9f, {0.2f}, {"Step:1"}},
                      EventCase{"LongStepCrossesEveryLoop",
                                0.1f,
                                {2.0f},
                                {"Step:2", "Step:1", "Step:2", "Step:1"}},
                      EventCase{"SmallSteps",
                                0.3f,
                                {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
                                {"Step:2", "Step:1"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(StateMachineTest, PlayJumpsToStateAndTime) {
    EXPECT_TRUE(sm.Play("Base.Attack", 0, 0.5f));
    StatePlayback info = sm.GetCurrentStateInfo(0);
    EXPECT_TRUE(info.IsName("Attack"));
    EXPECT_TRUE(info.IsName("Base.Attack"));
    EXPECT_FALSE(info.IsName("Idle"));
    EXPECT_FLOAT_EQ(info.progress, 0.5f);
    EXPECT_EQ(info.fullPathHash, StateNameHash("Base.Attack"));
    // The event sitting at the start time fires on the next update, once.
    auto first = sm.Update(0.1f);
    // From 0.5 the update ends at 0.6, so Hit at 0.5 is the one event; the next update, from 0.6
    // to 0.7, must stay silent.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].event->operation, "Hit");
    EXPECT_FLOAT_EQ(first[0].event->floatArg, 3);
    EXPECT_TRUE(sm.Update(0.1f).empty());

    EXPECT_FALSE(sm.Play("Nowhere"));
    EXPECT_FALSE(sm.Play("Idle", 5));
    EXPECT_TRUE(sm.GetCurrentStateInfo(0).IsName("Attack"));
    EXPECT_TRUE(sm.Play("Aim"));  // layer -1 finds the layer that has it
    EXPECT_TRUE(sm.GetCurrentStateInfo(1).IsName("Upper.Aim"));
    // The name-free look at the current state sees the same state and time on each layer.
    sm.Update(0.1f);
    // Layer 2 does not exist, so the loop also holds both accessors to the same answer for an
    // index out of range.
    for (int layer : {0, 1, 2}) {
        EXPECT_EQ(sm.CurrentStateOf(layer), sm.GetCurrentStateInfo(layer).state) << layer;
        EXPECT_FLOAT_EQ(sm.CurrentProgress(layer), sm.GetCurrentStateInfo(layer).progress) << layer;
    }
}

// Progress counts loops as well: 1.5 is halfway through Idle's second pass.
TEST_F(StateMachineTest, NormalizedTimeIsNotWrappedAndFollowsSpeed) {
    sm.Update(1.5f);
    EXPECT_FLOAT_EQ(sm.GetCurrentStateInfo(0).progress, 1.5f);
    sm.Play("Attack", 0, 0);
    sm.SetFloat("Rate", 2);  // the state's speed parameter
    sm.speed = 0.5f;
    sm.Update(0.2f);
    // The speeds multiply: 0.2 s x 0.5 x Rate 2 over a length of 1 gives 0.2.
    EXPECT_FLOAT_EQ(sm.GetCurrentStateInfo(0).progress, 0.2f);
    sm.speed = 0;
    sm.Update(1);
    EXPECT_FLOAT_EQ(sm.GetCurrentStateInfo(0).progress, 0.2f);
}

TEST_F(StateMachineTest, LayerWeightGatesEventsAndScalesRootMotion) {
    EXPECT_EQ(sm.layerCount(), 2);
    EXPECT_EQ(sm.GetLayerIndex("Upper"), 1);
    EXPECT_EQ(sm.GetLayerWeight(1), 0);
    EXPECT_TRUE(FiredOver({0.3f, 0.3f}) == std::vector<std::string>({"Step:1", "Step:2"}));
    sm.SetLayerWeight(1, 3);  // clamped
    EXPECT_EQ(sm.GetLayerWeight(1), 1);
    // Idle goes from 0.6 to 1.6 and meets 1 and 1.5. The base layer's events are listed before
    // Upper's Aim.
    EXPECT_EQ(FiredOver({1.0f}), std::vector<std::string>({"Step:1", "Step:2", "Aim"}));

    sm.SetFloat("Forward", 1);
    sm.Update(0.1f);
    // Forward 1 reads 2 from the curve, so 0.1 s gives 0.2; halving the base layer's weight halves
    // that to 0.1.
    EXPECT_NEAR(sm.deltaForward(), 0.2f, 1e-5f);
    sm.SetLayerWeight(0, 0.5f);
    sm.Update(0.1f);
    EXPECT_NEAR(sm.deltaForward(), 0.1f, 1e-5f);
}

// Between curve points the speed is interpolated: Forward 1.5 lies between 2 and 6 and gives 4, so
// 0.4 in 0.1 s. Beyond the last point it stays at 6, so Forward 3 gives 0.6. The machine's speed
// scales the distance too: Forward 1 at speed 2 gives 0.4.
TEST_F(StateMachineTest, RootMotionFollowsTheForwardCurve) {
    struct Case {
        float forward, speed, expected;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{0.5f, 1, 0.1f}, Case{1, 1, 0.2f}, Case{1.5f, 1, 0.4f},
                          Case{3, 1, 0.6f}, Case{1, 2, 0.4f}}) {
        sm.SetController(controller);
        sm.SetFloat("Forward", c.forward);
        sm.speed = c.speed;
        sm.Update(0.1f);
        EXPECT_NEAR(sm.deltaForward(), c.expected, 1e-5f) << c.forward << " x" << c.speed;
    }
    sm.SetController(controller);
    sm.speed = 1;
    sm.SetFloat("Turn", 0.5f);
    sm.Update(0.1f);
    // Turn 0.5 x 90 degrees per second x 0.1 s = 4.5 degrees. Turn stays below 1, so the
    // transition to Soft is not taken.
    EXPECT_NEAR(sm.deltaYaw(), 4.5f, 1e-4f);
    // No root motion outside a state that models it.
    sm.Play("Jump");
    sm.Update(0.1f);
    EXPECT_EQ(sm.deltaForward(), 0);
}

// The first update only starts the blend; later ones move it on. Its duration is 0.5 s, so 0.25 s
// is half of it, and Idle remains the current state until the blend completes.
TEST_F(StateMachineTest, BlendRunsForItsDurationThenHandsOver) {
    sm.SetFloat("Turn", -2);
    sm.Update(0.1f);
    EXPECT_TRUE(sm.IsInTransition(0));
    EXPECT_EQ(Current(), "Idle");
    EXPECT_EQ(sm.GetNextStateInfo(0).name, "Blend");
    sm.Update(0.25f);
    EXPECT_NEAR(sm.GetTransitionProgress(0), 0.5f, 1e-5f);
    EXPECT_NEAR(sm.GetNextStateInfo(0).progress, 0.25f, 1e-5f);
    sm.Update(0.25f);
    EXPECT_FALSE(sm.IsInTransition(0));
    EXPECT_EQ(Current(), "Blend");
    // Blend keeps the 0.5 it reached while blending in and does not restart. Its exit time is 0.5
    // as well, but Low also needs Level 7, so the state stays.
    EXPECT_NEAR(sm.GetCurrentStateInfo(0).progress, 0.5f, 1e-5f);
    EXPECT_FALSE(sm.GetNextStateInfo(0).valid());
}

TEST_F(StateMachineTest, OnlyInterruptibleBlendsGiveWay) {
    sm.SetFloat("Turn", -2);  // Idle -> Blend cannot be interrupted
    sm.Update(0.1f);
    sm.SetTrigger("attack");
    sm.Update(0.1f);
    EXPECT_TRUE(sm.GetNextStateInfo(0).IsName("Blend"));
    EXPECT_TRUE(sm.GetBool("attack"));  // still pending
    sm.Update(0.5f);                    // the blend ends, then Any State takes over
    EXPECT_EQ(Current(), "Attack");

    sm.SetController(controller);
    sm.SetFloat("Turn", 2);  // Idle -> Soft may be interrupted
    sm.Update(0.1f);
    ASSERT_TRUE(sm.GetNextStateInfo(0).IsName("Soft"));
    sm.SetTrigger("attack");
    sm.Update(0.1f);
    EXPECT_EQ(Current(), "Attack");
    // The Attack transition has no duration, so cutting the blend short leaves nothing in progress
    // and Attack is current at once.
    EXPECT_FALSE(sm.IsInTransition(0));
}

TEST_F(StateMachineTest, ExitTimeInsideALoopWaitsForThatPointOfTheLoop) {
    // Level 7 would also satisfy Idle -> High, so the machine must already be in Blend before the
    // first update.
    sm.Play("Blend");
    sm.SetInteger("Level", 7);
    sm.Update(0.3f);
    EXPECT_EQ(Current(), "Blend");
    sm.Update(0.3f);
    EXPECT_EQ(Current(), "Low");
}

TEST_F(StateMachineTest, ClearedControllerDrivesNothing) {
    // Set away from its default so that reading true at the end proves a reset and not a leftover
    // value.
    sm.SetBool("OnGround", false);
    sm.SetController(nullptr);
    EXPECT_FALSE(sm.hasController());
    EXPECT_TRUE(sm.Update(0.1f).empty());
    EXPECT_FALSE(sm.GetCurrentStateInfo(0).valid());
    EXPECT_EQ(sm.CurrentStateOf(0), nullptr);
    EXPECT_FLOAT_EQ(sm.CurrentProgress(0), 0);
    EXPECT_FALSE(sm.SetBool("OnGround", true));
    EXPECT_FALSE(sm.Play("Idle"));
    // Giving it back starts over from the defaults.
    sm.SetController(controller);
    EXPECT_TRUE(sm.GetBool("OnGround"));
    EXPECT_EQ(Current(), "Idle");
}

}  // namespace
}  // namespace hc
