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

TEST_F(RagdollTest, OnceDownItFallsAsleepAndAPushWakesIt) {
    for (int s = 1; s <= 5; ++s) {  // walking along X when it dies
        for (size_t i = 0; i < 3; ++i)
            world_.MoveKinematic(ragdoll_.Bodies()[i], {0.03f * s, 3.0f - i * 0.6f, 0});
        world_.Step(kDt);
    }
    for (BodyId b : ragdoll_.Bodies()) world_.SetAngularDrag(b, 0.3f);  // as a humanoid's parts
    ragdoll_.Release(world_);
    StepN(world_, 10);
    EXPECT_FALSE(ragdoll_.AtRest(world_));  // still falling
    int steps = 0;
    for (; steps < 1000 && !ragdoll_.AtRest(world_); ++steps) {
        world_.Step(kDt);
        ragdoll_.Settle(world_, kDt);
    }
    ASSERT_TRUE(ragdoll_.AtRest(world_)) << "still awake after 20 s";
    for (BodyId b : ragdoll_.Bodies()) EXPECT_LT(world_.GetPose(b).position.y, 0.5f);  // lying

    // A blast wakes every part and throws them; they come to rest again afterwards.
    for (BodyId b : ragdoll_.Bodies())
        world_.ApplyExplosion(b, 20, {0.5f, 0, 0}, 5, 1, ForceKind::Impulse);
    world_.Step(kDt);
    ragdoll_.Settle(world_, kDt);
    EXPECT_FALSE(ragdoll_.AtRest(world_));
    EXPECT_GT(world_.Velocity(ragdoll_.Bodies()[0]).y, 0.5f);
    for (steps = 0; steps < 1000 && !ragdoll_.AtRest(world_); ++steps) {
        world_.Step(kDt);
        ragdoll_.Settle(world_, kDt);
    }
    EXPECT_TRUE(ragdoll_.AtRest(world_));
}

// A body lying on the ground goes to sleep about half a second after it stops moving, well
// before the world's own wait for single bodies or the settle time for twitching piles; one that
// is still sliding, slowly or fast, is never stopped.
TEST_F(RagdollTest, ALyingBodySleepsSoonAfterItStopsSliding) {
    for (const float slide : {0.3f, 0.6f}) {
        Ragdoll lying;  // a capsule on the ground, pushed along its length
        const BodyId part = world_.CreateBody(BodyAt({0, 0.11f, 5}, 5));
        ColliderDesc c;
        c.shape = ColliderShape::Capsule;
        c.direction = CapsuleDirection::X;
        c.radius = 0.1f;
        c.height = 0.5f;
        world_.AddCollider(part, c);
        lying.AddBody(world_, part);
        lying.Release(world_);
        for (int s = 0; s < 35; ++s) {  // 0.7 s
            world_.SetVelocity(part, {slide, 0, 0});
            world_.Step(kDt);
            lying.Settle(world_, kDt);
            ASSERT_FALSE(lying.AtRest(world_)) << "stopped while sliding at " << slide;
        }
        int steps = 0;
        for (; steps < 500 && !lying.AtRest(world_); ++steps) {
            world_.Step(kDt);
            lying.Settle(world_, kDt);
        }
        EXPECT_LE(steps * kDt, 1.0f) << "after a slide at " << slide;
        world_.DestroyBody(part);
    }
}

TEST_F(RagdollTest, ItsOwnPartsNeverTouchButOthersDo) {
    // A fourth part overlapping the shin without a joint, and a stranger's body overlapping it
    // from the other side.
    const Vec3 shin = world_.GetPose(ragdoll_.Bodies()[2]).position;
    const BodyId own = world_.CreateBody(BodyAt(shin + Vec3{0.1f, 0, 0}, 5));
    world_.AddCollider(own, Sphere({0, 0, 0}, 0.15f));
    ragdoll_.AddBody(world_, own);
    Ragdoll other;
    const BodyId stranger = world_.CreateBody(BodyAt(shin + Vec3{-0.1f, 0, 0}, 5));
    world_.AddCollider(stranger, Sphere({0, 0, 0}, 0.15f));
    other.AddBody(world_, stranger);
    ragdoll_.Release(world_);
    other.Release(world_);
    world_.Step(kDt);
    bool ownTouch = false, strangerTouch = false;
    const BodyId shinBody = ragdoll_.Bodies()[2];
    for (const ContactEvent& e : world_.Events()) {
        const auto is = [&](BodyId x, BodyId y) {
            return (e.bodyA == x && e.bodyB == y) || (e.bodyA == y && e.bodyB == x);
        };
        ownTouch = ownTouch || is(shinBody, own);
        strangerTouch = strangerTouch || is(shinBody, stranger);
    }
    EXPECT_FALSE(ownTouch);
    EXPECT_TRUE(strangerTouch);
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
