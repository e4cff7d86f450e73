/*
 * Checks the pose calculations on plain values, with no world or scene objects. StatePose turns a
 * state name, a time and parameters into bone rotations plus a hips offset, and
 * EvaluateHumanoidPose mixes such poses by layer. PoseInputFrom supplies that mixing input from a
 * running state machine, while ApplyLookAt changes a finished pose in place. Rotations are
 * relative to the parent bone, so ComputeRootSpace has to chain them before a height or reach can
 * be checked.
 */
#include "content/HumanoidPoses.h"
#include "engine/anim/AnimatorStateMachine.h"
#include "engine/anim/LookAtIK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace hc {
namespace {

// Adding the components needs just one test per bone, because a NaN or infinity in any of them
// makes the sum non-finite. Rotations must also have unit length to within 0.001, since blending
// can leave them finite but no longer valid rotations.
bool Finite(const HumanoidPose& p) {
    for (const Quat& q : p.rotations)
        if (!std::isfinite(q.w + q.x + q.y + q.z) || std::fabs(glm::length(q) - 1) > 1e-3f)
            return false;
    return std::isfinite(p.hipsOffset.x + p.hipsOffset.y + p.hipsOffset.z);
}

// Largest rotation difference of any single bone, in degrees. The hips offset is not compared, so
// two poses differing only in hip height give 0.
float MaxAngle(const HumanoidPose& a, const HumanoidPose& b) {
    float m = 0;
    for (int i = 0; i < kHumanBoneCount; ++i)
        m = std::fmax(m, math::Angle(a.rotations[i], b.rotations[i]));
    return m;
}

// Chains the whole skeleton on each call and picks one joint. The result is in metres in the
// body's frame, hips offset included.
Vec3 At(const HumanoidPose& p, HumanBone b) {
    return ComputeRootSpace(p)[Index(b)].position;
}

// The skeleton table is indexed by bone number, and parents must come before their children so
// that one forward pass can chain the rotations. Bone 0 is exempt from the order check because it
// is the root.
TEST(HumanBones, NamesAreUniqueAndRoundTrip) {
    std::set<std::string> names;
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const auto bone = static_cast<HumanBone>(i);
        const std::string name(HumanBoneName(bone));
        // insert reports false for a name already in the set, which exposes two bones sharing one
        // name.
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(HumanBoneFromName(name), bone);
        const HumanBone parent = StandardHumanSkeleton()[i].parent;
        EXPECT_EQ(StandardHumanSkeleton()[i].bone, bone);
        if (i > 0) {
            EXPECT_LT(Index(parent), i) << name << " must follow its parent";
        }
    }
    EXPECT_EQ(HumanBoneFromName("RightIndexIntermediate"), HumanBone::RightIndexIntermediate);
    EXPECT_EQ(HumanBoneFromName("Head"), HumanBone::Head);
    // Lookup is case sensitive and reports an unmatched name as an empty optional.
    EXPECT_FALSE(HumanBoneFromName("head").has_value());
}

// A default pose leaves the skeleton at rest, so these heights test the bone table alone.
TEST(HumanBones, RestSkeletonStandsOnTheGround) {
    const auto rest = ComputeRootSpace(HumanoidPose{});
    EXPECT_NEAR(rest[Index(HumanBone::Head)].position.y, 1.57f, 0.05f);
    for (HumanBone foot : {HumanBone::LeftFoot, HumanBone::RightFoot}) {
        EXPECT_GT(rest[Index(foot)].position.y, 0.0f);
        EXPECT_LT(rest[Index(foot)].position.y, 0.12f);
    }
    EXPECT_LT(rest[Index(HumanBone::LeftHand)].position.x, 0);
    EXPECT_GT(rest[Index(HumanBone::RightHand)].position.x, 0);
}

// Sweeps 23 names by 5 speeds by 4 times, 460 poses, including times past one cycle, a speed far
// above a sprint and a name that is no known state. That last one must still yield a usable pose.
TEST(HumanoidPoses, EveryStateIsFiniteOverItsCycle) {
    const char* states[] = {"Grounded",
                            "Airborne",
                            "Crouch",
                            "Glide",
                            "Crawl",
                            "Grapple",
                            "Punch1",
                            "Punch2",
                            "Kick",
                            "HitReaction",
                            "Drive Car.OpenDoor",
                            "Drive Car.GetIn",
                            "Drive Car.CloseDoor",
                            "Drive Car.Drive",
                            "Drive Car.OpenDoorOut",
                            "Drive Car.GetOut",
                            "Drive Bike.GetOn",
                            "Drive Bike.Ride",
                            "Drive Bike.GetOff",
                            "PistolAim",
                            "RifleAim",
                            "Reload",
                            "Unknown"};
    HumanoidPoseParams params;
    for (const char* s : states)
        for (float forward : {-1.0f, 0.0f, 0.7f, 2.0f, 9.0f})
            for (float t : {0.0f, 0.33f, 1.0f, 2.6f}) {
                // The parameters are shared by the loops but rewritten on each pass. For forward
                // 0.7, jump is 2.8 and flip is 1, as the cast cuts 1.4 down.
                params.forward = forward;
                params.jump = forward * 4;
                params.flip = static_cast<int>(forward * 2);
                ASSERT_TRUE(Finite(StatePose(s, t, params))) << s << " f=" << forward << " t=" << t;
            }
}

TEST(HumanoidPoses, GaitsDiffer) {
    HumanoidPoseParams walk, sprint, idle;
    walk.forward = 0.5f;
    sprint.forward = 2;
    const float t = 0.25f;  // legs at full stride
    const HumanoidPose w = StatePose("Grounded", t, walk);
    const HumanoidPose s = StatePose("Grounded", t, sprint);
    EXPECT_GT(MaxAngle(w, s), 20.0f);
    const float strideWalk = math::Angle(w[HumanBone::LeftUpperLeg], w[HumanBone::RightUpperLeg]);
    const float strideSprint = math::Angle(s[HumanBone::LeftUpperLeg], s[HumanBone::RightUpperLeg]);
    EXPECT_GT(strideSprint, strideWalk);
    // Half a cycle later the legs have swapped.
    const HumanoidPose later = StatePose("Grounded", t + 0.5f, walk);
    // A negative product means the left foot is ahead in one pose and behind in the other.
    EXPECT_LT(At(w, HumanBone::LeftFoot).z * At(later, HumanBone::LeftFoot).z, 0);
    // Standing still barely moves.
    EXPECT_LT(MaxAngle(StatePose("Grounded", 0.1f, idle), StatePose("Grounded", 0.6f, idle)), 5.0f);
}

TEST(HumanoidPoses, BodyShapesMatchTheirStates) {
    HumanoidPoseParams p;
    const HumanoidPose stand = StatePose("Grounded", 0, p);
    const float standingHips = At(stand, HumanBone::Hips).y;
    // Crouching and sitting lower the hips; sitting puts the thighs level.
    EXPECT_LT(At(StatePose("Crouch", 0, p), HumanBone::Hips).y, standingHips - 0.2f);
    const HumanoidPose sit = StatePose("Drive Car.Drive", 0, p);
    EXPECT_LT(At(sit, HumanBone::Hips).y, standingHips - 0.3f);
    // A lower leg's position is the knee and an upper leg's is the hip joint, so equal heights
    // mean a level thigh.
    EXPECT_NEAR(At(sit, HumanBone::LeftLowerLeg).y, At(sit, HumanBone::LeftUpperLeg).y, 0.05f);
    // Gliding lies flat: the head is ahead of the hips, not above them.
    const HumanoidPose glide = StatePose("Glide", 0, p);
    const Vec3 spine = At(glide, HumanBone::Head) - At(glide, HumanBone::Hips);
    // Three times as far forward as up or down keeps the spine within about 18 degrees of level.
    EXPECT_GT(spine.z, 3 * std::fabs(spine.y));
    EXPECT_GT(std::fabs(At(glide, HumanBone::LeftHand).x), 0.6f);  // arms out
    // A right punch reaches further ahead with the right hand at its peak.
    const HumanoidPose punch = StatePose("Punch1", 0.4f, p);
    EXPECT_GT(At(punch, HumanBone::RightHand).z, At(punch, HumanBone::LeftHand).z + 0.2f);
    // The crawl reaches up with both hands.
    const HumanoidPose crawl = StatePose("Crawl", 0, p);
    EXPECT_GT(At(crawl, HumanBone::LeftHand).y, At(crawl, HumanBone::Head).y);
}

TEST(HumanoidPoses, LayersBlendByWeightAndTransition) {
    HumanoidPoseInput in;
    // Each entry holds state, time, next state, its time, blend and layer weight. The aiming layer
    // starts at weight 0 and must then leave the base pose exactly unchanged, hence the comparison
    // with 0.
    in.layers = {{"Grounded", 0.2f, "", 0, 0, 1}, {"PistolAim", 0, "", 0, 0, 0}};
    const HumanoidPose base = EvaluateHumanoidPose(in);
    EXPECT_EQ(MaxAngle(base, StatePose("Grounded", 0.2f, in.params)), 0);
    in.layers[1].weight = 1;
    const HumanoidPose aimed = EvaluateHumanoidPose(in);
    EXPECT_GT(At(aimed, HumanBone::RightHand).z, 0.4f);                        // gun arm out ahead
    // The aiming layer has full weight here, yet must affect the upper body only.
    EXPECT_EQ(aimed[HumanBone::LeftUpperLeg], base[HumanBone::LeftUpperLeg]);  // legs keep walking

    // Half way through a blend sits between the two states.
    in.layers = {{"Grounded", 0, "Crouch", 0, 0.5f, 1}};
    const float a = At(StatePose("Grounded", 0, in.params), HumanBone::Hips).y;
    const float b = At(StatePose("Crouch", 0, in.params), HumanBone::Hips).y;
    // A blend of 0.5 puts the hips at the mean of both heights.
    EXPECT_NEAR(At(EvaluateHumanoidPose(in), HumanBone::Hips).y, (a + b) / 2, 1e-4f);
}

// Runs the real controller file until it is part way through a transition, then checks that names,
// blend, weights and parameters arrive in the pose input.
TEST(HumanoidPoses, ReadFromARunningMachine) {
    std::string error;
    auto ctl =
        AnimatorController::Load(std::string(HC_SOURCE_DIR) + "/assets/anim/humanoid.json", &error);
    ASSERT_NE(ctl, nullptr) << error;
    AnimatorStateMachine sm(ctl);
    sm.SetFloat("Forward", 2);
    sm.SetLayerWeight(2, 1);
    sm.SetBool("OnGround", false);
    sm.Update(0.1f);  // the blend starts
    // The first update takes the transition; the second moves it along so that the blend is above
    // 0.
    sm.Update(0.05f);
    const HumanoidPoseInput in = PoseInputFrom(sm);
    ASSERT_EQ(in.layers.size(), 3u);
    EXPECT_EQ(in.layers[0].state, "Grounded");
    EXPECT_EQ(in.layers[0].nextState, "Airborne");
    EXPECT_GT(in.layers[0].blend, 0);
    EXPECT_EQ(in.layers[2].weight, 1);
    EXPECT_EQ(in.params.forward, 2);
    EXPECT_TRUE(Finite(EvaluateHumanoidPose(in)));
}

// One row of the look test. Turns are signed, positive to the right, so a leftward case has
// negative limits with the more negative one first. GoogleTest finds PrintTo by argument lookup
// and prints the label in failures.
struct LookCase {
    const char* label;
    Vec3 target;
    LookAtWeights weights;
    float minTurn, maxTurn;  // head yaw change, degrees
    friend void PrintTo(const LookCase& c, std::ostream* os) { *os << c.label; }
};

class LookAt : public ::testing::TestWithParam<LookCase> {};

TEST_P(LookAt, TurnsTheHeadWithinItsLimits) {
    const LookCase& c = GetParam();
    HumanoidPose pose;
    const float before =
        math::Yaw(ComputeRootSpace(pose)[Index(HumanBone::Head)].rotation * math::kForward);
    // Changes the pose in place, so the yaw before it has to be taken first.
    ApplyLookAt(pose, c.target, c.weights);
    ASSERT_TRUE(Finite(pose));
    const float after =
        math::Yaw(ComputeRootSpace(pose)[Index(HumanBone::Head)].rotation * math::kForward);
    const float turn = math::AngleDiff(before, after);
    EXPECT_GE(turn, c.minTurn) << c.label;
    EXPECT_LE(turn, c.maxTurn) << c.label;
}

// A target at (5, 5) lies 45 degrees to the right, so half weight gives about 22.5. The last
// weight is the clamp: at 0.5 a target almost straight behind turns the head only about 90
// degrees, and at 1 the head does not move.
INSTANTIATE_TEST_SUITE_P(
    Head, LookAt,
    ::testing::Values(LookCase{"ZeroWeight", {5, 1.57f, 0}, {0, 0, 1, 0, 0.5f}, 0, 0},
                      LookCase{"FullWeightRight", {5, 1.57f, 5}, {1, 0, 1, 0, 0.5f}, 44, 46},
                      LookCase{"HalfWeight", {5, 1.57f, 5}, {0.5f, 0, 1, 0, 0.5f}, 21, 24},
                      LookCase{"BehindIsClamped", {0.5f, 1.57f, -5}, {1, 0, 1, 0, 0.5f}, 85, 91},
                      LookCase{"FullClampHolds", {5, 1.57f, 5}, {1, 0, 1, 0, 1}, 0, 0.01f},
                      LookCase{
                          "BodyShareStillReaches", {-5, 1.57f, 5}, {1, 1, 1, 0, 0.5f}, -46, -40}),
    [](const auto& info) { return std::string(info.param.label); });

// The root stands at x = 10 turned 90 degrees, so it faces +X and its right is -Z. The target is 2
// along +Z from it, which is 2 to its left: local x = -2, with the height kept.
TEST(LookAtSpace, WorldTargetsComeIntoTheRootFrame) {
    const Vec3 local = ToRootSpace({10, 0, 0}, math::Euler(0, 90, 0), {10, 1, 2});
    EXPECT_NEAR(local.x, -2, 1e-5f);
    EXPECT_NEAR(local.y, 1, 1e-5f);
    EXPECT_NEAR(local.z, 0, 1e-5f);
}

}  // namespace
}  // namespace hc
