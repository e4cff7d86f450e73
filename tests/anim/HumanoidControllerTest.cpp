/*
 * Drives the shipped humanoid animator controller through a state machine and checks which states,
 * events and motion come out. The controller is loaded once for the suite and shared, while each
 * test gets its own state machine, so parameters and playback do not leak between tests. A test
 * sets parameters or calls Play, steps time in 0.05 s updates, then reads the current state, its
 * progress or the events the updates returned. Parameters are read during an update, so a change
 * has to be followed by at least one frame before its effect is checked.
 */
#include "engine/anim/AnimatorStateMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hc {
namespace {

constexpr float kFrame = 0.05f;  // the game's 20 frames per second

class HumanoidController : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        controller = AnimatorController::Load(
            std::string(HC_SOURCE_DIR) + "/assets/anim/humanoid.json", &error);
        ASSERT_NE(controller, nullptr) << error;
    }
    void SetUp() override {
        // A fatal assertion leaves only the function it stands in, so the shared pointer is
        // checked again here before a test uses it.
        ASSERT_NE(controller, nullptr);
        sm.SetController(controller);
    }
    StatePlayback Base() const { return sm.GetCurrentStateInfo(0); }
    float T() const { return Base().progress; }
    // What the vehicle-entry code does to restart the running sub-state.
    void Restart() { ASSERT_TRUE(sm.Play(Base().fullPath, 0, 0)); }
    // Steps frames until the base state settles (no blend), collecting event operations.
    std::vector<std::string> Run(int frames) {
        // The number of steps is fixed: Run(10) advances 0.5 s whatever state is reached.
        // Operations from all layers are kept in the order they fired.
        std::vector<std::string> ops;
        for (int i = 0; i < frames; ++i)
            for (const auto& e : sm.Update(kFrame)) ops.push_back(e.event->operation);
        return ops;
    }

    static inline std::shared_ptr<const AnimatorController> controller;
    AnimatorStateMachine sm;
};

TEST_F(HumanoidController, DeclaresTheSharedParameters) {
    using T = AnimatorParameterType;
    struct Param {
        const char* name;
        AnimatorParameterType type;
    };
    const Param params[] = {
        {"OnGround", T::Bool},    {"Forward", T::Float},    {"Turn", T::Float},
        {"Jump", T::Float},       {"JumpLeg", T::Float},    {"flip", T::Int},
        {"Crouch", T::Bool},      {"isSprinting", T::Bool}, {"grapple", T::Bool},
        {"isCrawling", T::Bool},  {"isGliding", T::Bool},   {"isHoldingWeapon", T::Bool},
        {"isReloading", T::Bool}, {"DriveCar", T::Bool},    {"DriveBike", T::Bool},
        {"CarStatus", T::Float},  {"BikeStatus", T::Float}, {"meleeAttack", T::Trigger}};
    for (const Param& p : params) {
        int i = controller->FindParameter(p.name);
        // A negative index means the parameter was not found; the fatal check keeps it from
        // indexing the parameter list below.
        ASSERT_GE(i, 0) << p.name;
        EXPECT_EQ(controller->parameters[i].type, p.type) << p.name;
    }
    ASSERT_EQ(controller->layers.size(), 3u);
    EXPECT_EQ(sm.GetLayerWeight(1), 0);
    EXPECT_EQ(sm.GetLayerWeight(2), 0);
    // No update has run yet, so the default state must be in place as soon as the controller is
    // set. Both the short name and the name with its layer must match.
    EXPECT_TRUE(Base().IsName("Grounded"));
    EXPECT_TRUE(Base().IsName("Base Layer.Grounded"));
}

TEST_F(HumanoidController, LeavesAndReturnsToTheGround) {
    sm.SetBool("OnGround", false);
    sm.Update(kFrame);
    // One frame starts the blend but does not finish it, so Airborne is still the next state here
    // and becomes the current one only after the run below.
    EXPECT_TRUE(sm.IsInTransition(0));
    EXPECT_TRUE(sm.GetNextStateInfo(0).IsName("Airborne"));
    Run(10);
    EXPECT_TRUE(Base().IsName("Airborne"));
    sm.SetBool("isGliding", true);
    Run(10);
    EXPECT_TRUE(Base().IsName("Glide"));
    // Both parameters change before the next update, so the half second that follows must lead
    // from gliding all the way back to the ground.
    sm.SetBool("isGliding", false);
    sm.SetBool("OnGround", true);
    Run(10);
    EXPECT_TRUE(Base().IsName("Grounded"));
}

TEST_F(HumanoidController, GroundSpeedGrowsWithForward) {
    // Starting below zero lets the first reading, at Forward 0, be no motion at all; each later
    // reading must be strictly larger than the one before.
    float last = -1;
    for (float forward : {0.0f, 0.5f, 1.0f, 2.0f}) {
        sm.SetFloat("Forward", forward);
        sm.Update(kFrame);
        EXPECT_GT(sm.deltaForward(), last) << forward;
        last = sm.deltaForward();
    }
    EXPECT_EQ(sm.GetCurrentStateInfo(0).name, "Grounded");
}

TEST_F(HumanoidController, CarSubStatesFollowCarStatus) {
    // CarStatus counts from 1 and this array from 0, so status 1 is OpenDoor at index 0 and status
    // 6 is GetOut at index 5.
    const char* subStates[] = {"OpenDoor", "GetIn", "CloseDoor", "Drive", "OpenDoorOut", "GetOut"};
    // Arrived at the handle.
    Restart();
    sm.SetFloat("CarStatus", 1);
    sm.SetBool("DriveCar", true);
    ASSERT_TRUE(sm.Play("Drive Car", 0));
    for (int status = 1; status <= 5; ++status) {
        // The limit of 200 frames, 10 s, turns a state that never ends into a failed check instead
        // of an endless loop.
        int frames = 0;
        while (T() < 1 && frames++ < 200) sm.Update(kFrame);
        ASSERT_TRUE(Base().IsName(std::string("Drive Car.") + subStates[status - 1])) << status;
        ASSERT_TRUE(Base().IsTag("Vehicle"));
        EXPECT_GE(T(), 1.0f);  // ended at normalised time 1 without leaving on its own
        // Changing the number is followed by replaying the running sub-state. After OpenDoor, for
        // example, CarStatus becomes 2, OpenDoor restarts at 0, and the next update must already
        // be in GetIn.
        sm.SetFloat("CarStatus", static_cast<float>(status + 1));
        Restart();
        sm.Update(kFrame);
        EXPECT_TRUE(Base().IsName(subStates[status])) << status + 1;
        // Low progress shows that the new sub-state began at its start and did not inherit the
        // finished time of the last one.
        EXPECT_LT(T(), 0.2f);
    }
    // Getting out: the bool drops in the middle, the sequence ends past half way.
    int frames = 0;
    while (T() <= 0.5f && frames++ < 200) {
        // Clearing the bool early must not cut the exit short: every update up to and including
        // the one that passes half way still has to be in GetOut.
        if (T() > 0.2f) sm.SetBool("DriveCar", false);
        sm.Update(kFrame);
        ASSERT_TRUE(Base().IsName("GetOut"));
    }
    Run(20);
    EXPECT_TRUE(Base().IsName("Grounded"));
}

TEST_F(HumanoidController, BikeSubStatesFollowBikeStatus) {
    const char* subStates[] = {"GetOn", "Ride", "GetOff"};
    Restart();
    sm.SetFloat("BikeStatus", 1);
    sm.SetBool("DriveBike", true);
    ASSERT_TRUE(sm.Play("Drive Bike", 0));
    // The same handshake as for the car with three stages: the loop ends with BikeStatus 3, which
    // is GetOff.
    for (int status = 1; status <= 2; ++status) {
        int frames = 0;
        while (T() < 1 && frames++ < 200) sm.Update(kFrame);
        ASSERT_TRUE(Base().IsName(std::string("Drive Bike.") + subStates[status - 1]));
        sm.SetFloat("BikeStatus", static_cast<float>(status + 1));
        Restart();
        sm.Update(kFrame);
        EXPECT_TRUE(Base().IsName(subStates[status]));
    }
    int frames = 0;
    while (T() <= 0.8f && frames++ < 200) {
        // The bike is left later than the car: the bool drops after 0.4 and the state must hold
        // until progress passes 0.8.
        if (T() > 0.4f) sm.SetBool("DriveBike", false);
        sm.Update(kFrame);
        ASSERT_TRUE(Base().IsName("GetOff"));
    }
    Run(20);
    EXPECT_TRUE(Base().IsName("Grounded"));
}

TEST_F(HumanoidController, PunchesChainAndCallThePuncher) {
    sm.SetTrigger("meleeAttack");
    std::vector<std::string> ops = Run(4);
    EXPECT_TRUE(Base().IsName("Punch1"));
    sm.SetTrigger("meleeAttack");  // pressed again before the first punch ends
    for (auto& op : Run(12)) ops.push_back(op);
    // After 16 frames, 0.8 s, the second punch may still be blending in, so it counts as either
    // the current or the next state.
    EXPECT_TRUE(Base().IsName("Punch2") || sm.GetNextStateInfo(0).IsName("Punch2"));
    for (auto& op : Run(30)) ops.push_back(op);
    EXPECT_TRUE(Base().IsName("Grounded"));
    // The list covers all 46 frames, so each of the two punches hits once and no other event may
    // fire.
    EXPECT_EQ(ops, std::vector<std::string>({"ApplyDamageToTarget", "ApplyDamageToTarget"}));
    // A trigger can be read like a bool; false means the transitions used up both presses.
    EXPECT_FALSE(sm.GetBool("meleeAttack"));
}

TEST_F(HumanoidController, HitEventCarriesDamage) {
    ASSERT_TRUE(sm.Play("Kick", 0));
    float damage = 0;
    for (int i = 0; i < 20; ++i)
        for (const auto& e : sm.Update(kFrame))
            if (e.event->operation == "ApplyDamageToTarget") damage += e.event->floatArg;
    // Only a positive sum is asked for, so the damage in the asset can be tuned without touching
    // this test.
    EXPECT_GT(damage, 0);
}

TEST_F(HumanoidController, ReloadOnTheRifleLayerCallsReloadOnce) {
    sm.SetLayerWeight(2, 1);
    sm.SetBool("isReloading", true);
    int reloads = 0;
    // The loop stops after the frame that brings the first event, so a count above 1 would mean
    // two events in one update.
    for (int i = 0; i < 60 && reloads == 0; ++i)
        for (const auto& e : sm.Update(kFrame))
            if (e.event->operation == "Reload" && e.layer == 2) ++reloads;
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(sm.GetCurrentStateInfo(2).IsName("Reload"));
    sm.SetBool("isReloading", false);  // what the weapon's Reload() does
    Run(10);
    EXPECT_TRUE(sm.GetCurrentStateInfo(2).IsName("RifleAim"));
}

TEST_F(HumanoidController, HitReactionPlaysAndReturns) {
    ASSERT_TRUE(sm.Play("HitReaction"));
    sm.Update(kFrame);
    EXPECT_TRUE(Base().IsName("HitReaction"));
    Run(20);
    EXPECT_TRUE(Base().IsName("Grounded"));
}

TEST_F(HumanoidController, GrappleTakesOverACrawlAndHandsBack) {
    sm.SetBool("isCrawling", true);
    Run(5);
    EXPECT_TRUE(Base().IsName("Crawl"));
    sm.SetBool("grapple", true);
    Run(5);
    EXPECT_TRUE(Base().IsName("Grapple"));
    // isCrawling stayed true throughout the grapple, which is why dropping grapple leads to Crawl
    // and not to Grounded.
    sm.SetBool("grapple", false);
    Run(5);
    EXPECT_TRUE(Base().IsName("Crawl"));
    sm.SetBool("isCrawling", false);
    Run(5);
    EXPECT_TRUE(Base().IsName("Grounded"));
}

}  // namespace
}  // namespace hc
