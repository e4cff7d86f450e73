#include <gtest/gtest.h>

#include "engine/physics/Ragdoll.h"
#include "tests/physics/PhysicsTestUtil.h"

namespace hc {
namespace {

using namespace hc::test;

// Three capsules in a vertical chain: hips (cone-twist) thigh (hinge) shin.
class RagdollTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world_.AddTiledGround({0, 0, 0}, 50, 50);
        for (int i = 0; i < 3; ++i) {
            const BodyId b = world_.CreateBody(BodyAt({0, 3.0f - i * 0.6f, 0}, 5));
            ColliderDesc c;
            c.shape = ColliderShape::Capsule;
            c.radius = 0.1f;
            c.height = 0.5f;
            world_.AddCollider(b, c);
            ragdoll_.AddBody(world_, b);
        }
        const auto& b = ragdoll_.Bodies();
        ragdoll_.AddConeTwist(world_, b[0], b[1], {0, 2.7f, 0}, {0, -1, 0}, 45, 45, 30);
        ragdoll_.AddHinge(world_, b[1], b[2], {0, 2.1f, 0}, {1, 0, 0}, -120, 0);
    }
    float Gap(int joint) const {  // distance between neighbouring capsule centres
        const auto& b = ragdoll_.Bodies();
        return glm::length(world_.GetPose(b[joint]).position -
                           world_.GetPose(b[joint + 1]).position);
    }
    PhysicsWorld world_;
    Ragdoll ragdoll_;
};

TEST_F(RagdollTest, StaysKinematicUntilReleased) {
    ASSERT_EQ(ragdoll_.Joints().size(), 2u);
    StepN(world_, 50);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(world_.IsKinematic(ragdoll_.Bodies()[i]));
        EXPECT_NEAR(world_.GetPose(ragdoll_.Bodies()[i]).position.y, 3.0f - i * 0.6f, 1e-5f);
    }
    // Animated while kinematic: all follow their poses.
    for (int s = 1; s <= 10; ++s) {
        for (size_t i = 0; i < 3; ++i)
            world_.MoveKinematic(ragdoll_.Bodies()[i], {0.05f * s, 3.0f - i * 0.6f, 0});
        world_.Step(kDt);
    }
    ragdoll_.Release(world_);
    EXPECT_TRUE(ragdoll_.Released());
    for (BodyId b : ragdoll_.Bodies()) {
        EXPECT_FALSE(world_.IsKinematic(b));
        EXPECT_NEAR(world_.Velocity(b).x, 2.5f, 0.05f);  // keeps the animated motion
    }
    StepN(world_, 200);
    for (BodyId b : ragdoll_.Bodies()) EXPECT_LT(world_.GetPose(b).position.y, 1.0f);  // fell
    // Joints held the chain together on the way down.
    EXPECT_NEAR(Gap(0), 0.6f, 0.05f);
    EXPECT_NEAR(Gap(1), 0.6f, 0.05f);
}

TEST_F(RagdollTest, DestroyingABodyRemovesItsJoints) {
    const JointId first = ragdoll_.Joints()[0], second = ragdoll_.Joints()[1];
    world_.DestroyBody(ragdoll_.Bodies()[1]);
    EXPECT_FALSE(world_.HasJoint(first));
    EXPECT_FALSE(world_.HasJoint(second));
    ragdoll_.Release(world_);  // skips the missing body
    StepN(world_, 10);
    EXPECT_FALSE(world_.IsKinematic(ragdoll_.Bodies()[0]));
}

}  // namespace
}  // namespace hc
