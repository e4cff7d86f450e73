/*
 * Gives animator tests a fixture with a world of its own, helpers that build animated objects, and
 * two components that record what the animator calls on them. Animation events end up in one call
 * list shared by the whole process, while frame hooks go into a log kept by the component itself.
 * The fixture clears the shared list and registers the types before each test; after that a test
 * makes an animated object, steps frames and compares the recordings.
 */
#pragma once
// A headless world for animator tests, with recording components and a small controller.
#include <gtest/gtest.h>
#include "core/RegisterGame.h"

#include <string>
#include <vector>

#include "content/HumanoidModel.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"

namespace hc::test {

// One list for the whole program, even when several source files include this header. It outlives
// a single test, so SetUp has to empty it.
inline std::vector<std::string>& AnimCalls() {
    static std::vector<std::string> calls;
    return calls;
}

// Receives animation events by operation name.
class EventSink : public Component {
    HC_TYPE(EventSink)
  public:
    std::string label = "sink";
    // The strings are the operation names that a controller's events refer to; a method left out
    // here cannot be found by name.
    static void Reflect(TypeBuilder<EventSink>& b) {
        b.Base<Component>()
            .Method("Footstep", &EventSink::Footstep)
            .Method("Shout", &EventSink::Shout)
            .Method("ApplyDamageToTarget", &EventSink::ApplyDamageToTarget);
    }
    void Footstep() { AnimCalls().push_back(label + ".Footstep"); }
    void Shout(std::string s) { AnimCalls().push_back(label + ".Shout(" + s + ")"); }
    void ApplyDamageToTarget(float d) {
        // The cast drops the fraction, so 12.7 is recorded as "Damage(12)".
        AnimCalls().push_back(label + ".Damage(" + std::to_string(static_cast<int>(d)) + ")");
    }
};

// Records the frame hooks around the animator step and optionally takes the root motion or
// aims the head.
class AnimHooks : public Component {
    HC_TYPE(AnimHooks)
  public:
    bool handleMove = false;
    bool aim = false;
    Vec3 aimAt{0};
    Vec3 movedBy{0};
    int moves = 0;
    std::vector<std::string> log;

    // Switched per test: the animator asks here whether the component takes the root motion
    // itself.
    bool HandlesRootMotion() const override { return handleMove; }
    void Update() override { log.push_back("Update"); }
    void AfterUpdate() override { log.push_back("AfterUpdate"); }
    void OnRootMotion() override {
        ++moves;
        // Sums the steps, so a test can compare the whole distance with `moves` telling how many
        // steps made it up.
        movedBy += Get<Animator>()->deltaPosition();
        log.push_back("Move");
    }
    bool SolvesIK() const override { return true; }
    void OnSolveIK(int layer) override {
        auto* a = Get<Animator>();
        log.push_back("IK" + std::to_string(layer) + "@" +
                      std::to_string(a->CurrentState(0).progress));
        // Limited to layer 0, so a controller with several layers sets the target once per pass.
        if (aim && layer == 0) {
            a->SetLookTarget(aimAt);
            a->SetLookWeights(1, 0, 1, 0, 0.5f);
        }
    }
};

class AnimWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        AnimCalls().clear();
        auto& r = TypeRegistry::Get();
        RegisterGameComponents();
        // The two recording components belong to the tests and not to the game's registration, so
        // they are added by hand.
        r.Of<EventSink>();
        r.Of<AnimHooks>();
        world.scenes().SetAssetsRoot(std::string(HC_SOURCE_DIR) + "/assets");
        Log::SetConsoleLevel(LogLevel::Off);
    }
    // Sets Info outright instead of restoring an earlier level.
    void TearDown() override { Log::SetConsoleLevel(LogLevel::Info); }

    static std::shared_ptr<const AnimatorController> Controller(const char* text) {
        std::string err;
        auto c = AnimatorController::Parse(text, "test.json", &err);
        // Reports a parse error but does not stop the test, so the caller may get null back.
        EXPECT_TRUE(c) << err;
        return c;
    }
    std::shared_ptr<const AnimatorController> Humanoid() {
        std::string err;
        auto c = AssetCache<AnimatorController>::Get("anim/humanoid.json", err);
        EXPECT_TRUE(c) << err;
        return c;
    }
    // An active object with an Animator running `controller`.
    Animator* MakeAnimated(const std::string& name,
                           std::shared_ptr<const AnimatorController> controller) {
        SceneObject* g = world.CreateObject(name);
        auto* a = g->Add<Animator>();
        a->SetController(std::move(controller));
        return a;
    }
    // A built humanoid body driven by the humanoid controller.
    Animator* MakeHumanoid(const std::string& name = "Body") {
        SceneObject* g = world.CreateObject(name);
        g->Add<HumanoidModel>();
        auto* a = g->Add<Animator>();
        a->SetController(Humanoid());
        return a;
    }
    // At the default step 20 frames make one second.
    void Frames(int n, float dt = 0.05f) {
        for (int i = 0; i < n; ++i) world.Frame(dt);
    }

    World world;
};

}  // namespace hc::test
