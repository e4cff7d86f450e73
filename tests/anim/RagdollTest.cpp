/*
 * Checks the ragdoll of a pedestrian in a live world with a flat floor: it follows the animation,
 * falls when released, keeps its speed and stays out of the way of the character's own body. Each
 * test spawns a person from the template, adds a RagdollController and runs frames before it looks
 * at the parts. Results are read from bone transforms found by name, so they show where the
 * skeleton ends up.
 */
#include <gtest/gtest.h>
#include "core/RegisterGame.h"

#include "content/HumanoidModel.h"
#include "engine/anim/Animator.h"
#include "engine/anim/RagdollController.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneManager.h"

using namespace hc;

namespace {

class RagdollTest : public ::testing::Test {
  protected:
    World world;
    void SetUp() override {
        world.scenes().SetAssetsRoot(std::string(HC_SOURCE_DIR) + "/assets");
        RegisterGameComponents();
        SceneObject* ground = world.CreateObject("Ground");
        // The box is 1 m thick and centred at -0.5, so its top lies at y = 0, the height the fall
        // is measured against.
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->Add<BoxCollider>()->SetSize({40, 1, 40});
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(0.05f);
    }
    SceneObject* Person() {
        std::string err;
        SceneObject* tpl = world.scenes().LoadTemplate("templates/humanoid_pedestrian.json", err);
        EXPECT_NE(tpl, nullptr) << err;
        SceneObject* p = world.Spawn(*tpl, Vec3{0}, math::kIdentity);
        p->Add<RagdollController>();
        return p;
    }
    // Searches depth first from the person's own transform and returns the first match, or nullptr
    // when no object has the name.
    static Transform* Bone(SceneObject* p, const char* name) {
        std::vector<Transform*> stack{&p->transform()};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            if (t->sceneObject().name == name) return t;
            for (Transform* c : t->children()) stack.push_back(c);
        }
        return nullptr;
    }
};

TEST_F(RagdollTest, FollowsTheAnimationUntilReleasedThenFallsInOnePiece) {
    SceneObject* p = Person();
    Frames(10);
    auto* rag = p->Get<RagdollController>();
    ASSERT_EQ(rag->partCount(), 11);
    Transform* head = Bone(p, "Head");
    Transform* hips = Bone(p, "Hips");
    const float standingHead = head->position().y;
    Frames(10);
    EXPECT_NEAR(head->position().y, standingHead, 0.15f);  // still standing, animated
    EXPECT_FALSE(rag->released());
    rag->Release();
    // No frame runs between the release and these checks, so the animator and the capsule must be
    // switched off by Release itself.
    EXPECT_FALSE(p->Get<Animator>()->enabled());
    EXPECT_FALSE(p->Get<CapsuleCollider>()->enabled());
    Frames(60);                                          // 3 s
    EXPECT_LT(head->position().y, standingHead - 0.8f);  // fell
    EXPECT_GT(head->position().y, -0.2f);                // onto the ground, not through it
    // The joints hold the body together.
    EXPECT_LT(math::Distance(head->position(), hips->position()), 1.0f);
    EXPECT_LT(math::Distance(Bone(p, "LeftLowerLeg")->position(), hips->position()), 1.2f);
}

// Struck down on the move (run over, shot while running), the body falls on the way it went
// instead of dropping from a standstill.
TEST_F(RagdollTest, ReleasedOnTheMoveItFallsOnForward) {
    struct Case {
        float speed;  // m/s along +x before the release
        float minX, maxX;
    };
    // A body at 4 m/s would cover 2 m in the half second measured, so 0.8 to 3.0 m leaves room for
    // the fall to slow or stretch it. The standing body may drift 0.4 m either way.
    for (const Case& c : {Case{0, -0.4f, 0.4f}, Case{4, 0.8f, 3.0f}}) {
        SceneObject* p = Person();
        p->transform().SetPosition({-10, 0, 0});
        Frames(2);
        for (int i = 0; i < 10; ++i) {
            // At 4 m/s each frame moves the person 0.2 m, so the ten frames carry it 2 m before
            // the release.
            p->transform().SetPosition(p->transform().position() + Vec3{c.speed * 0.05f, 0, 0});
            Frames(1);
        }
        Transform* hips = Bone(p, "Hips");
        const float releasedAt = hips->position().x;
        p->Get<RagdollController>()->Release();
        Frames(10);  // 0.5 s
        const float moved = hips->position().x - releasedAt;
        EXPECT_GT(moved, c.minX) << "at " << c.speed << " m/s";
        EXPECT_LT(moved, c.maxX) << "at " << c.speed << " m/s";
        // Removed at once so the next case does not start among the fallen parts of this one.
        world.DestroyNow(p);
    }
}

TEST_F(RagdollTest, WithoutASkeletonItWarnsAndReleaseIsHarmless) {
    SceneObject* g = world.CreateObject("Crate");
    auto* rag = g->Add<RagdollController>();
    Log::Capture cap;
    Frames(2);
    // The capture was opened before the first frame, and two frames have run, so a count of one
    // means the warning is not repeated each frame.
    EXPECT_EQ(cap.Count(LogLevel::Warning, "no humanoid skeleton"), 1);
    rag->Release();
    Frames(2);
    EXPECT_EQ(rag->partCount(), 0);
}

}  // namespace

// The parts sit inside a walking character's own capsule; they must not push its body about.
TEST_F(RagdollTest, ADynamicBodyStandsStillAmongItsOwnParts) {
    SceneObject* p = Person();
    auto* body = p->Add<RigidBody>();
    body->SetMass(70);
    body->SetConstraints(kFreezeRotation);
    Frames(40);
    ASSERT_EQ(p->Get<RagdollController>()->partCount(), 11);
    // The person was spawned at the origin, so the length of its position is the distance it was
    // pushed in 2 s.
    EXPECT_LT(math::Magnitude(p->transform().position()), 0.05f);
    EXPECT_LT(math::Magnitude(body->velocity()), 0.05f);
}
