/*
 * Runs Animator components inside a test world and checks what a frame does with the state
 * machine's results: events sent to components, root motion, IK callbacks and bone poses. Tests
 * build an animated object, set parameters or call Play, step the world, then read the transform,
 * the shared call list or the captured log. The suite names are aliases of one AnimWorld fixture,
 * so they differ in the test report but not in setup. Parameters and triggers affect transitions
 * at the next frame, while Play switches the state at once.
 */
#include <cmath>

#include "AnimWorld.h"
#include "engine/reflect/TypeBuilder.h"

using namespace hc;
using namespace hc::test;

namespace {

constexpr const char* kTestController = R"({
  "name": "Test",
  "parameters": [ {"name": "Forward", "type": "float"}, {"name": "Turn", "type": "float"},
                  {"name": "Attack", "type": "trigger"} ],
  "layers": [
    { "name": "Base Layer", "defaultState": "Walk",
      "states": [
        { "name": "Walk", "length": 1, "loop": true,
          "rootMotion": { "parameter": "Forward", "forward": [[0, 0], [1, 4]],
                          "turnParameter": "Turn", "turnRate": 90 } },
        { "name": "Attack", "length": 1,
          "events": [ {"time": 0.2, "operation": "Footstep"},
                      {"time": 0.25, "operation": "Shout", "string": "hi"},
                      {"time": 0.3, "operation": "ApplyDamageToTarget", "float": 10},
                      {"time": 0.7, "operation": "Vanish"} ] } ],
      "transitions": [ { "from": "Walk", "to": "Attack",
                         "conditions": [ {"parameter": "Attack"} ] } ] },
    { "name": "Upper", "weight": 0, "defaultState": "Idle",
      "states": [ { "name": "Idle", "loop": true } ] } ] })";

using AnimatorEvents = AnimWorld;

TEST_F(AnimatorEvents, ReachEveryComponentWithTheOperationInOrderAndUnknownOnesWarnOnce) {
    Animator* a = MakeAnimated("Fighter", Controller(kTestController));
    auto* first = a->sceneObject().Add<EventSink>();
    first->label = "a";
    a->sceneObject().Add<AnimHooks>();  // has none of the operations
    auto* second = a->sceneObject().Add<EventSink>();
    second->label = "b";
    second->SetEnabled(false);  // events reach switched-off components too
    Log::Capture cap;

    a->Play("Attack");
    world.Frame(1.0f / 3);  // 0 -> 0.33 crosses three events in one update
    // The order is event first, then component: both sinks get Footstep (0.2) before either gets
    // Shout (0.25), and within an event the sink added first is called first.
    EXPECT_EQ(AnimCalls(),
              (std::vector<std::string>{"a.Footstep", "b.Footstep", "a.Shout(hi)", "b.Shout(hi)",
                                        "a.Damage(10)", "b.Damage(10)"}));
    Frames(2, 1.0f / 3);  // crosses 0.7: nobody has "Vanish"
    EXPECT_EQ(AnimCalls().size(), 6u);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "Vanish"), 1);

    // Played again through the trigger: the same events fire again, the warning does not repeat.
    AnimCalls().clear();
    a->Play("Walk");
    a->SetTrigger("Attack");
    // The first frame takes the trigger and enters Attack at 0; the other seven play 1.4 s, enough
    // to pass 0.7 and the end. Attack does not loop, so the six calls come once.
    Frames(8, 0.2f);
    EXPECT_EQ(AnimCalls().size(), 6u);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "Vanish"), 1);
}

TEST_F(AnimatorEvents, UnknownParametersAndStatesWarnOncePerName) {
    Animator* a = MakeAnimated("A", Controller(kTestController));
    Log::Capture cap;
    for (int i = 0; i < 5; ++i) {
        a->SetFloat("Speed", 1);
        // A name with the wrong type is reported like an unknown one, and the value is left alone,
        // so Forward still reads 0 below.
        a->SetBool("Forward", true);  // a float, not a bool
        a->Play("Dance");
        world.Frame(0.05f);
    }
    EXPECT_EQ(cap.Count(LogLevel::Warning, "'Speed'"), 1);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "'Forward'"), 1);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "'Dance'"), 1);
    EXPECT_TRUE(a->CurrentState(0).IsName("Walk"));
    EXPECT_FLOAT_EQ(a->GetFloat("Forward"), 0);
}

using AnimatorRootMotion = AnimWorld;

TEST_F(AnimatorRootMotion, MovesTheBodyOrHandsTheDeltasToOnAnimatorMove) {
    struct Case {
        const char* name;
        bool applyRootMotion;
        bool handled;
        float speed;
        float turn;
        // A negative value marks the turning case, where the path is not a straight line and the
        // ranges in the else branch are checked instead.
        float expectMoved;  // metres along the body's forward
        float expectYaw;    // degrees turned
    } cases[] = {
        {"default root motion", true, false, 1, 0, 2.0f, 0},
        {"half speed", true, false, 0.5f, 0, 1.0f, 0},
        {"turning", true, false, 1, 1, -1, 45},  // distance checked separately: an arc
        {"handled by a component", true, true, 1, 0, 0, 0},
        {"root motion off", false, false, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animator* a = MakeAnimated(c.name, Controller(kTestController));
        auto* hooks = a->sceneObject().Add<AnimHooks>();
        hooks->handleMove = c.handled;
        a->applyRootMotion = c.applyRootMotion;
        a->speed = c.speed;
        a->SetFloat("Forward", 1);  // 4 m/s
        a->SetFloat("Turn", c.turn);
        Transform& t = a->transform();
        t.SetPositionAndRotation({10, 0, 5}, math::Euler(0, 90, 0));  // facing +X
        // Five frames of 0.1 s at 4 m/s give 2 m, or 1 m at speed 0.5; Turn 1 x 90 degrees per
        // second over 0.5 s gives 45 degrees.
        Frames(5, 0.1f);
        const Vec3 moved = t.position() - Vec3{10, 0, 5};
        if (c.expectMoved >= 0) {
            EXPECT_NEAR(moved.x, c.expectMoved, 1e-3f);
            EXPECT_NEAR(moved.z, 0, 1e-4f);
        } else {
            // Five steps of 0.4 m turning 9 degrees each form an arc of 2 m whose ends are about
            // 1.95 m apart, hence the bound of 1.9 and not 2.
            EXPECT_GT(math::Magnitude(moved), 1.9f);
            EXPECT_GT(moved.x, 1.0f);
            EXPECT_LT(moved.z, -0.2f);  // turned right, away from +Z toward -Z
        }
        EXPECT_NEAR(math::AngleDiff(90, t.euler().y), c.expectYaw, 0.05f);
        // The deltas are readable either way; only a handling component receives them.
        EXPECT_NEAR(math::Magnitude(a->velocity()), 4 * c.speed, 1e-3f);
        EXPECT_EQ(hooks->moves, c.handled ? 5 : 0);
        if (c.handled) {
            // The body stayed put in this case, so the 2 m show up as the sum of the five deltas
            // the component received, along +X because the body faces that way.
            EXPECT_NEAR(hooks->movedBy.x, 2.0f, 1e-3f);
        }
    }
}

TEST_F(AnimatorRootMotion, TimeScaleZeroStopsStatesAndMotionUntilItResumes) {
    Animator* a = MakeAnimated("A", Controller(kTestController));
    a->applyRootMotion = true;
    a->SetFloat("Forward", 1);
    Frames(2, 0.1f);
    const float t0 = a->CurrentState(0).progress;
    const Vec3 p0 = a->transform().position();
    world.time().timeScale = 0;
    // With time stopped the trigger is neither consumed nor lost: ten frames leave Walk where it
    // was, and the first frame after resuming enters Attack.
    a->SetTrigger("Attack");
    Frames(10, 0.1f);
    EXPECT_FLOAT_EQ(a->CurrentState(0).progress, t0);
    EXPECT_TRUE(a->CurrentState(0).IsName("Walk"));
    EXPECT_EQ(a->transform().position(), p0);
    // The delta must be zero, not left at the value of the last moving frame, or a reader would
    // keep moving something while time stands still.
    EXPECT_EQ(a->deltaPosition(), Vec3{0});
    EXPECT_EQ(AnimCalls().size(), 0u);
    world.time().timeScale = 1;
    Frames(1, 0.1f);
    EXPECT_TRUE(a->CurrentState(0).IsName("Attack"));
}

using AnimatorFrame = AnimWorld;

// Both layers get an IK call, even Upper with its weight of 0, and the value after @ already
// includes the frame's own 0.25 step. Move comes before IK, so IK runs once the frame's movement
// is settled.
TEST_F(AnimatorFrame, OnAnimatorIKRunsOncePerLayerAfterTheUpdateAndBeforeLateUpdate) {
    Animator* a = MakeAnimated("A", Controller(kTestController));
    auto* hooks = a->sceneObject().Add<AnimHooks>();
    hooks->handleMove = true;
    a->applyRootMotion = true;
    world.Frame(0.25f);
    world.Frame(0.25f);
    EXPECT_EQ(hooks->log, (std::vector<std::string>{
                              "Update", "Move", "IK0@0.250000", "IK1@0.250000", "AfterUpdate",
                              "Update", "Move", "IK0@0.500000", "IK1@0.500000", "AfterUpdate"}));
    // A switched-off animator runs nothing.
    a->SetEnabled(false);
    hooks->log.clear();
    world.Frame(0.25f);
    EXPECT_EQ(hooks->log, (std::vector<std::string>{"Update", "AfterUpdate"}));
}

TEST_F(AnimatorFrame, NullControllerLeavesTheBodyAloneAndAReplacementDrivesItAgain) {
    Animator* a = MakeHumanoid();
    auto* hooks = a->sceneObject().Add<AnimHooks>();
    a->applyRootMotion = true;
    a->SetFloat("Forward", 1);
    Frames(4);
    Transform* knee = a->Bone(HumanBone::LeftLowerLeg);
    ASSERT_NE(knee, nullptr);

    a->SetController(nullptr);
    const Vec3 at = a->transform().position();
    // Posed by hand after the controller is gone: any later write by the animator would replace
    // the 30 degrees, which the angle check below would notice.
    knee->SetLocalRotation(math::Euler(30, 0, 0));  // a timeline poses the body now
    hooks->log.clear();
    Log::Capture cap;
    a->SetFloat("Forward", 1);
    a->SetTrigger("meleeAttack");
    a->Play("Crouch");
    Frames(6);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 0);
    EXPECT_EQ(a->transform().position(), at);
    EXPECT_NEAR(math::Angle(knee->localRotation(), math::Euler(30, 0, 0)), 0, 1e-3f);
    EXPECT_FALSE(a->CurrentState(0).valid());
    for (const std::string& s : hooks->log) EXPECT_EQ(s.find("IK"), std::string::npos) << s;

    a->SetController(Humanoid());
    EXPECT_TRUE(a->CurrentState(0).IsName("Grounded"));
    EXPECT_FLOAT_EQ(a->GetFloat("Forward"), 0);  // defaults again
    // Set again because the new controller starts at 0; the value set while there was none was not
    // kept.
    a->SetFloat("Forward", 1);
    Frames(4);
    EXPECT_GT(math::Distance(a->transform().position(), at), 0.5f);
    EXPECT_GT(math::Angle(knee->localRotation(), math::Euler(30, 0, 0)), 1);
}

TEST_F(AnimatorFrame, StateDumpShowsLayersAndParametersAndFixturesCanSetThem) {
    Animator* a = MakeAnimated("A", Controller(kTestController));
    a->SetFloat("Forward", 0.5f);
    world.Frame(0.25f);
    const TypeInfo* type = TypeRegistry::Get().Of<Animator>();
    WriteContext wc;
    // Goes through the reflected fields' own write and read functions instead of Animator's
    // getters and setters.
    json layers = type->FindField("layers")->write(a, wc);
    json params = type->FindField("parameters")->write(a, wc);
    EXPECT_EQ(layers[0]["state"], "Walk");
    EXPECT_NEAR(layers[0]["progress"].get<float>(), 0.25f, 1e-5f);
    EXPECT_EQ(layers[1]["weight"], 0.0f);
    EXPECT_EQ(params[0]["name"], "Forward");
    EXPECT_EQ(params[0]["value"], 0.5f);

    ReadContext rc("fixture.json");
    // Layers are matched by position: the second entry names no layer and lands on layer 1.
    // Parameters are matched by name: Turn comes first in the list though it is the second
    // parameter.
    type->FindField("layers")->read(json::parse(R"([{"state": "Attack", "progress": 0.5,
                                                     "weight": 1}, {"weight": 0.75}])"),
                                    a, rc);
    type->FindField("parameters")->read(json::parse(R"([{"name": "Turn", "value": -1}])"), a, rc);
    EXPECT_TRUE(rc.ok());
    EXPECT_TRUE(a->CurrentState(0).IsName("Attack"));
    EXPECT_FLOAT_EQ(a->CurrentState(0).progress, 0.5f);
    EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 0.75f);
    EXPECT_FLOAT_EQ(a->GetFloat("Turn"), -1);
}

TEST_F(AnimatorFrame, DesignerEventsCallTheOneArgumentOperations) {
    Animator* a = MakeAnimated("A", Controller(kTestController));
    Event e;
    e.AddCall(a, "SetTrigger", std::string("Attack"));
    e.Invoke();
    world.Frame(0.05f);
    EXPECT_TRUE(a->CurrentState(0).IsName("Attack"));
    Event play;
    play.AddCall(a, "Play", std::string("Base Layer.Walk"));
    play.Invoke();
    EXPECT_TRUE(a->CurrentState(0).IsName("Walk"));
}

using AnimatorBones = AnimWorld;

TEST_F(AnimatorBones, GetBoneTransformFindsTheNamedChildAndReadsEmptyOnceItIsGone) {
    Animator* a = MakeAnimated("Rig", Controller(kTestController));
    SceneObject* armature = world.CreateObject("Armature", &a->transform());
    SceneObject* hips = world.CreateObject("Hips", &armature->transform());
    SceneObject* spine = world.CreateObject("Spine", &hips->transform());
    SceneObject* head = world.CreateObject("Head", &spine->transform());
    world.CreateObject("Head", nullptr);  // another object's head is not this animator's

    EXPECT_EQ(a->Bone(HumanBone::Head), &head->transform());
    EXPECT_EQ(a->Bone(HumanBone::Hips), &hips->transform());
    EXPECT_EQ(a->Bone(HumanBone::LeftToes), nullptr);
    EXPECT_EQ(a->Bone(HumanBone::Count), nullptr);

    world.Destroy(head);
    world.Frame(0.05f);
    EXPECT_EQ(a->Bone(HumanBone::Head), nullptr);
    SceneObject* newHead = world.CreateObject("Head", &spine->transform());
    // An earlier null is not final: the bone is found again once an object of that name exists
    // under the rig.
    EXPECT_EQ(a->Bone(HumanBone::Head), &newHead->transform());
    // Moved out from under the animator: no longer its bone.
    newHead->transform().SetParent(nullptr);
    // A live object is not enough; it must still be under the animator, so a remembered result
    // would have to be checked before it is returned.
    EXPECT_EQ(a->Bone(HumanBone::Head), nullptr);
}

using AnimatorUnseenBodies = AnimWorld;

// Frames (of `frames`) in which the bones took the pose the machine is in.
int FreshPoses(World& world, Animator* a, int frames) {
    int fresh = 0;
    for (int i = 0; i < frames; ++i) {
        world.Frame(0.05f);
        // Works out the pose for the state the machine is in after the frame. If the animator
        // skipped posing, the bones still hold an older pose and differ, provided the animation is
        // moving; a body at rest would count as fresh even when skipped.
        const HumanoidPose now = CurrentBodyPoser()(a->machine());
        bool same = true;
        for (HumanBone b : {HumanBone::LeftUpperLeg, HumanBone::RightLowerLeg, HumanBone::Spine})
            same = same && math::Angle(a->Bone(b)->localRotation(), now[b]) < 1e-3f;
        fresh += same ? 1 : 0;
    }
    return fresh;
}

// The eye looks along +Z, so a negative z lies behind it. A body 80 units back is posed in 2 of 8
// frames, one in four, while one 6 units back is posed in all 8, as it is near although behind the
// camera.
TEST_F(AnimatorUnseenBodies, ArePosedEveryFewFramesUntilTheCameraCanSeeThem) {
    SceneObject* eye = world.CreateObject("Eye");
    eye->SetTag("MainCamera");
    struct Case {
        const char* what;
        Vec3 at;
        bool solvesIK;
        int fresh;  // of 8 frames
    } cases[] = {
        {"in view far off", {0, 0, 80}, false, 8},
        {"close behind", {0, 0, -6}, false, 8},
        {"far behind", {0, 0, -80}, false, 2},
        {"far behind with an IK solver", {0, 0, -80}, true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Animator* a = MakeHumanoid();
        // AnimHooks receives the IK callback, and a solver needs bones posed in the current frame,
        // so such a body is posed every frame even far behind the camera.
        if (c.solvesIK) a->sceneObject().Add<AnimHooks>();
        a->transform().SetPosition(c.at);
        a->SetFloat("Forward", 1);  // walking: every frame has a pose of its own
        FreshPoses(world, a, 1);    // its first frame poses it whatever it is
        EXPECT_EQ(FreshPoses(world, a, 8), c.fresh);
        // Removed at once so that the next case is measured without this body in the world.
        world.DestroyNow(&a->sceneObject());
    }
    // Coming into view (the camera turns round) it is posed in that same frame.
    Animator* a = MakeHumanoid();
    a->transform().SetPosition(Vec3{0, 0, -80});
    a->SetFloat("Forward", 1);
    FreshPoses(world, a, 3);
    eye->transform().SetRotation(math::Euler(0, 180, 0));
    // Unseen, a run of four frames would hold stale poses; 4 of 4 shows that the turn counts from
    // the very next frame.
    EXPECT_EQ(FreshPoses(world, a, 4), 4);
    // Without a camera every body is posed every frame.
    world.DestroyNow(eye);
    a->transform().SetPosition(Vec3{0, 0, 500});
    EXPECT_EQ(FreshPoses(world, a, 4), 4);
}

}  // namespace
