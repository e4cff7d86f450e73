#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "tests/physics/PhysicsTestUtil.h"

namespace hc {
namespace {

using namespace hc::test;

TEST(FrictionCurveTest, ShapeThroughItsKeyPoints) {
    const WheelFrictionCurve c{0.5f, 1.0f, 2.0f, 0.6f, 2.0f};
    struct Case {
        float slip;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f},  {0.25f, 2 * 0.75f}, {0.5f, 2.0f},  {-0.5f, 2.0f},
        {1.25f, 1.6f}, {2.0f, 1.2f},       {50.0f, 1.2f},
    };
    for (const Case& k : cases) EXPECT_NEAR(c.Evaluate(k.slip), k.expected, 1e-4f) << k.slip;
    // Rising before the extremum, falling after it.
    float prev = 0;
    for (int i = 1; i <= 40; ++i) {
        const float v = c.Evaluate(0.05f * i);
        if (i <= 10)
            EXPECT_GE(v, prev) << i;
        else
            EXPECT_LE(v, prev + 1e-6f) << i;
        prev = v;
    }
    // Degenerate curves stay finite.
    EXPECT_EQ((WheelFrictionCurve{0, 1, 0, 0.5f, 1}.Evaluate(1.0f)), 1.0f);
    EXPECT_EQ((WheelFrictionCurve{1, 1, 0.5f, 0.5f, 1}.Evaluate(3.0f)), 1.0f);
}

// A 1500 kg box car on four wheels on flat tiled ground.
class CarTest : public ::testing::Test {
  protected:
    static constexpr float kMass = 1500, kSpring = 50000, kRadius = 0.35f, kTravel = 0.3f;

    void SetUp() override {
        ground_ = world_.AddTiledGround({0, 0, 0}, 400, 400);
        car_ = world_.CreateBody(BodyAt({0, 1.2f, 0}, kMass));
        body_ = world_.AddCollider(car_, Box({0, 0, 0}, {1.8f, 0.8f, 4.4f}));
        world_.SetCenterOfMass(car_, {0, -0.2f, 0});
        const std::array<Vec3, 4> mounts = {Vec3{0.8f, -0.3f, 1.4f},
                                            Vec3{-0.8f, -0.3f, 1.4f},  // front right, front left
                                            Vec3{0.8f, -0.3f, -1.4f}, Vec3{-0.8f, -0.3f, -1.4f}};
        for (size_t i = 0; i < 4; ++i) {
            WheelDesc d;
            d.center = mounts[i];
            d.radius = kRadius;
            d.suspensionDistance = kTravel;
            d.spring = kSpring;
            d.damper = 5000;
            d.targetPosition = 0.5f;
            wheels_[i] = world_.Wheel(world_.AddWheel(car_, d));
        }
    }

    void Drive(float motor, float brake, float steer, int steps) {
        for (int i = 0; i < steps; ++i) {
            for (size_t w = 0; w < 4; ++w) {
                wheels_[w]->motorTorque = w >= 2 ? motor : 0.0f;
                wheels_[w]->brakeTorque = brake;
                wheels_[w]->steerAngle = w < 2 ? steer : 0.0f;
            }
            world_.Step(kDt);
        }
    }
    float ForwardSpeed() const {
        return glm::dot(world_.Velocity(car_), world_.GetPose(car_).rotation * math::kForward);
    }
    float Heading() const { return math::Yaw(world_.GetPose(car_).rotation * math::kForward); }
    bool BodyTouchesGround() const {
        for (const ContactEvent& e : world_.Events())
            if (e.a == body_ || e.b == body_) return true;
        return false;
    }

    PhysicsWorld world_;
    std::vector<ColliderId> ground_;
    BodyId car_ = kNoId;
    ColliderId body_ = kNoId;
    std::array<WheelModel*, 4> wheels_{};
};

TEST_F(CarTest, RestsOnItsSpringsAtTheExpectedHeight) {
    for (float target : {0.5f, 0.8f, 0.3f}) {
        SCOPED_TRACE(target);
        for (WheelModel* w : wheels_) w->Desc().targetPosition = target;
        world_.SetPose(car_, Pose{{0, 1.2f, 0}, math::kIdentity});
        Drive(0, 0, 0, 250);
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 50; ++i) {
            Drive(0, 0, 0, 1);
            const float y = world_.GetPose(car_).position.y;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
            ASSERT_FALSE(BodyTouchesGround());
        }
        EXPECT_LT(hi - lo, 0.002f);
        // Each spring carries a quarter of the weight below its rest point.
        const float extension = target * kTravel - kMass * 9.81f / 4 / kSpring;
        EXPECT_NEAR(lo, kRadius + extension + 0.3f, 0.01f);
        EXPECT_NEAR(glm::length(world_.Velocity(car_)), 0.0f, 0.01f);
        for (WheelModel* w : wheels_) {
            ASSERT_TRUE(w->IsGrounded());
            WheelHit hit;
            ASSERT_TRUE(w->GetGroundHit(hit));
            EXPECT_NEAR(hit.point.y, 0.0f, 0.02f);
            EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
            EXPECT_NEAR(hit.force, kMass * 9.81f / 4, kMass * 9.81f / 4 * 0.05f);
            EXPECT_TRUE(std::find(ground_.begin(), ground_.end(), hit.collider) != ground_.end());
            Vec3 pos;
            Quat rot;
            w->GetWorldPose(pos, rot);
            EXPECT_NEAR(pos.y, kRadius, 0.02f);  // the wheel sits on the ground
        }
    }
}

TEST_F(CarTest, DrivesForwardUnderMotorTorque) {
    Drive(0, 0, 0, 50);
    Drive(400, 0, 0, 150);
    const Pose p = world_.GetPose(car_);
    EXPECT_GT(ForwardSpeed(), 4.0f);
    EXPECT_GT(p.position.z, 5.0f);
    EXPECT_NEAR(p.position.x, 0.0f, 0.1f);
    EXPECT_NEAR(Heading(), 0.0f, 1.0f);
    // Driven wheels roll at the ground speed (small slip), free wheels exactly.
    const float rollRpm = ForwardSpeed() / kRadius * 60 / (2 * math::kPi);
    EXPECT_NEAR(wheels_[0]->Rpm(), rollRpm, rollRpm * 0.02f);
    EXPECT_NEAR(wheels_[2]->Rpm(), rollRpm, rollRpm * 0.1f);
    WheelHit hit;
    ASSERT_TRUE(wheels_[2]->GetGroundHit(hit));
    EXPECT_GT(hit.forwardSlip, 0.0f);
    // Reverse torque backs it up.
    Drive(-800, 0, 0, 300);
    EXPECT_LT(ForwardSpeed(), -1.0f);
}

TEST_F(CarTest, BrakesToAStop) {
    Drive(0, 0, 0, 50);
    Drive(600, 0, 0, 200);
    const float before = ForwardSpeed();
    ASSERT_GT(before, 5.0f);
    const float z0 = world_.GetPose(car_).position.z;
    Drive(0, 3000, 0, 250);
    EXPECT_NEAR(ForwardSpeed(), 0.0f, 0.02f);
    for (WheelModel* w : wheels_) EXPECT_EQ(w->Rpm(), 0.0f);
    const float stopped = world_.GetPose(car_).position.z;
    EXPECT_GT(stopped - z0, 0.5f);
    Drive(0, 3000, 0, 100);  // held still
    EXPECT_NEAR(world_.GetPose(car_).position.z, stopped, 0.01f);
    // With no drive and no brake a car at rest does not creep.
    Drive(0, 0, 0, 100);
    EXPECT_NEAR(world_.GetPose(car_).position.z, stopped, 0.02f);
}

TEST_F(CarTest, SteeringTurnsTheHeading) {
    for (float steer : {20.0f, -20.0f}) {
        SCOPED_TRACE(steer);
        world_.SetPose(car_, Pose{{0, 1.0f, 0}, math::kIdentity});
        world_.SetVelocity(car_, Vec3(0));
        world_.SetAngularVelocity(car_, Vec3(0));
        Drive(0, 5000, 0, 60);
        Drive(400, 0, steer, 200);
        const float heading = Heading();
        EXPECT_GT(heading * math::Sign(steer), 30.0f);
        // Turning toward +X for positive steer.
        EXPECT_GT(world_.GetPose(car_).position.x * math::Sign(steer), 1.0f);
        EXPECT_NEAR(math::Angle(world_.GetPose(car_).rotation * math::kUp, math::kUp), 0.0f, 10.0f);
    }
}

// A car left standing falls asleep on its wheels and keeps its ground; what would change the
// wheels' answer wakes it again. Each case stands on tiles of its own.
TEST_F(CarTest, ACarAtRestSleepsOnItsWheelsUntilDrivenOrItsGroundGoes) {
    enum class Wake { Drive, GroundRemoved, GroundMoved };
    const struct {
        Wake wake;
        float x;
    } cases[] = {{Wake::Drive, 25}, {Wake::GroundRemoved, 125}, {Wake::GroundMoved, -125}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.wake));
        world_.SetPose(car_, Pose{{c.x, 1.2f, 25}, math::kIdentity});
        world_.SetVelocity(car_, Vec3(0));
        world_.SetAngularVelocity(car_, Vec3(0));
        Drive(0, 0, 0, 400);
        ASSERT_TRUE(world_.IsSleeping(car_));
        const float y = world_.GetPose(car_).position.y;
        Drive(0, 0, 0, 20);
        EXPECT_TRUE(world_.IsSleeping(car_));
        EXPECT_EQ(world_.GetPose(car_).position.y, y);
        WheelHit hit;
        ASSERT_TRUE(wheels_[0]->GetGroundHit(hit));
        EXPECT_NEAR(hit.force, kMass * 9.81f / 4, kMass * 9.81f / 4 * 0.05f);

        if (c.wake == Wake::Drive) {
            Drive(400, 0, 0, 50);
            EXPECT_FALSE(world_.IsSleeping(car_));
            EXPECT_GT(ForwardSpeed(), 0.5f);
            continue;
        }
        // The tile below the car leaves (or drops away): the car falls with nothing below it.
        ASSERT_TRUE(wheels_[0]->GetGroundHit(hit));
        if (c.wake == Wake::GroundRemoved)
            world_.RemoveCollider(hit.collider);
        else
            world_.SetStaticPose(hit.collider, Pose{{c.x, -20, 25}, math::kIdentity});
        Drive(0, 0, 0, 10);
        EXPECT_FALSE(world_.IsSleeping(car_));
        EXPECT_LT(world_.GetPose(car_).position.y, y - 0.05f);
    }
}

TEST_F(CarTest, AirborneWheelsReportNoGround) {
    world_.SetPose(car_, Pose{{0, 20, 0}, math::kIdentity});
    Drive(500, 0, 0, 5);
    for (WheelModel* w : wheels_) {
        EXPECT_FALSE(w->IsGrounded());
        WheelHit hit;
        EXPECT_FALSE(w->GetGroundHit(hit));
        EXPECT_NEAR(w->Extension(), kTravel, 1e-6f);
    }
    EXPECT_GT(wheels_[2]->Rpm(), 0.0f);  // spins freely under torque
    world_.DestroyBody(car_);            // wheels go with it
    world_.Step(kDt);
}

TEST_F(CarTest, WheelsOfCarsThatCameAndWentLeaveTheirSlotsToTheNextOnes) {
    // Street traffic comes and goes: the wheel list stays as long as the most wheels at once,
    // and a car's wheels keep the order they were added in (they push their body in that order).
    auto spawn = [&] {
        const BodyId other = world_.CreateBody(BodyAt({10, 1.2f, 0}, kMass));
        std::vector<WheelId> ids;
        for (int i = 0; i < 4; ++i) ids.push_back(world_.AddWheel(other, WheelDesc{}));
        return std::make_pair(other, ids);
    };
    const auto [first, slots] = spawn();
    ASSERT_TRUE(std::is_sorted(slots.begin(), slots.end()));
    for (WheelId id : slots) world_.RemoveWheel(id);
    world_.RemoveWheel(slots[0]);  // twice: the slot must not be handed out twice
    world_.DestroyBody(first);
    world_.Step(kDt);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const auto [body, ids] = spawn();
        EXPECT_EQ(ids, slots);
        for (WheelId id : ids) {
            ASSERT_NE(world_.Wheel(id), nullptr);
            EXPECT_EQ(world_.Wheel(id)->Body(), body);
            EXPECT_FALSE(world_.Wheel(id)->IsGrounded());
        }
        world_.DestroyBody(body);  // its wheels go with it and free their slots
        EXPECT_EQ(world_.Wheel(ids[0]), nullptr);
        world_.Step(kDt);
    }
    // The car that stayed still drives on its own wheels.
    Drive(0, 0, 0, 100);
    Drive(400, 0, 0, 50);
    EXPECT_GT(ForwardSpeed(), 0.5f);
}

}  // namespace
}  // namespace hc
