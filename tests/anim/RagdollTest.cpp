#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidModel.h"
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
        TypeRegistry::Get().Of<Animator>();
        TypeRegistry::Get().Of<HumanoidModel>();
        TypeRegistry::Get().Of<CapsuleCollider>();
        GameObject* ground = world.CreateObject("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {40, 1, 40};
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(0.05f);
    }
    GameObject* Person() {
        std::string err;
        GameObject* tpl = world.scenes().LoadTemplate("templates/humanoid_pedestrian.json", err);
        EXPECT_NE(tpl, nullptr) << err;
        GameObject* p = world.Instantiate(*tpl, Vec3{0}, math::kIdentity);
        p->AddComponent<RagdollController>();
        return p;
    }
    static Transform* Bone(GameObject* p, const char* name) {
        std::vector<Transform*> stack{&p->transform()};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            if (t->gameObject().name == name) return t;
            for (Transform* c : t->children()) stack.push_back(c);
        }
        return nullptr;
    }
};

TEST_F(RagdollTest, FollowsTheAnimationUntilReleasedThenFallsInOnePiece) {
    GameObject* p = Person();
    Frames(10);
    auto* rag = p->GetComponent<RagdollController>();
    ASSERT_EQ(rag->partCount(), 11);
    Transform* head = Bone(p, "Head");
    Transform* hips = Bone(p, "Hips");
    const float standingHead = head->position().y;
    Frames(10);
    EXPECT_NEAR(head->position().y, standingHead, 0.15f);  // still standing, animated
    EXPECT_FALSE(rag->released());
    rag->Release();
    EXPECT_FALSE(p->GetComponent<Animator>()->enabled());
    EXPECT_FALSE(p->GetComponent<CapsuleCollider>()->enabled());
    Frames(60);  // 3 s
    EXPECT_LT(head->position().y, standingHead - 0.8f);  // fell
    EXPECT_GT(head->position().y, -0.2f);                 // onto the ground, not through it
    // The joints hold the body together.
    EXPECT_LT(math::Distance(head->position(), hips->position()), 1.0f);
    EXPECT_LT(math::Distance(Bone(p, "LeftLowerLeg")->position(), hips->position()), 1.2f);
}

TEST_F(RagdollTest, WithoutASkeletonItWarnsAndReleaseIsHarmless) {
    GameObject* g = world.CreateObject("Crate");
    auto* rag = g->AddComponent<RagdollController>();
    Log::Capture cap;
    Frames(2);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "no humanoid skeleton"), 1);
    rag->Release();
    Frames(2);
    EXPECT_EQ(rag->partCount(), 0);
}

}  // namespace
