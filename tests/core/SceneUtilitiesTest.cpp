/*
 * Runs the small scene components frame by frame and checks what they do to the objects that carry
 * them. The timed tests change timeScale to tell scaled time from real time: a paused world must
 * hold back switchScreen and Fan, but not EnableComponentsInOrder or rotate_object. The collider
 * tests instead call one tool method on a fixed model and look at once at the colliders left on
 * it.
 */
#include <cmath>

#include "GameTestWorld.h"
#include "core/EnableComponentsInOrder.h"
#include "core/Fan.h"
#include "core/GenerateColliders.h"
#include "core/SwitchScreen.h"

namespace hc::test {
namespace {

using SceneUtilitiesTest = GameTest;

TEST_F(SceneUtilitiesTest, EnablesInOrderOnRealTimeAndRemovesItself) {
    // The same times must come out at normal speed and while paused, which shows that the delays
    // run on real time.
    for (float timeScale : {1.0f, 0.0f}) {
        SCOPED_TRACE(timeScale);
        World w;
        w.time().timeScale = timeScale;
        SceneObject* carrier = w.CreateObject("Carrier");
        auto* e = carrier->Add<EnableComponentsInOrder>();
        std::vector<SceneObject*> heavy;
        for (int i = 0; i < 3; ++i) {
            heavy.push_back(w.CreateObject("Heavy" + std::to_string(i)));
            heavy.back()->SetActive(false);
            e->componentsToEnableWithDelay.emplace_back(heavy.back());
        }
        // Becomes false when the carrier is destroyed; the raw pointer would still look set.
        Ref<SceneObject> carrierRef(carrier);
        // Real time of the frame in which each object came on, and the carrier went.
        std::vector<double> on(3, -1);
        double gone = -1;
        for (int frame = 0; frame < 20; ++frame) {
            w.Frame(0.01f);
            for (int i = 0; i < 3; ++i)
                if (on[i] < 0 && heavy[i]->switchedOn()) on[i] = w.time().realTime;
            if (gone < 0 && !carrierRef) gone = w.time().realTime;
        }
        // One object every 0.02 s, which is two frames of 0.01 s. The carrier goes one step after
        // the last object, at 0.08.
        EXPECT_NEAR(on[0], 0.02, 1e-4);
        EXPECT_NEAR(on[1], 0.04, 1e-4);
        EXPECT_NEAR(on[2], 0.06, 1e-4);
        EXPECT_NEAR(gone, 0.08, 1e-4);
    }
}

TEST_F(SceneUtilitiesTest, SwitchScreenLoadsTheMenuAfterFiveScaledSeconds) {
    WriteScene("Intro");
    WriteScene("Menu");
    SetBuildList({{0, "Intro"}, {2, "Menu"}});
    Open(0);
    Make("Switch")->Add<switchScreen>();
    Frames(1);
    world.time().timeScale = 0;
    // 200 frames of 0.05 s are 10 real seconds, twice the wait, so a real-time timer would have
    // loaded the menu by now.
    Frames(200);
    EXPECT_EQ(activeBuildIndex(), 0);
    world.time().timeScale = 1;
    // One frame short of 5 s, so the next check pins the load to its exact frame.
    RunUntil(4.95);
    EXPECT_EQ(activeBuildIndex(), 0);
    RunUntil(5.0);
    EXPECT_EQ(activeBuildIndex(), 2);
}

// Angle of `q` about `axis` when it is a pure rotation about that axis.
float AngleAbout(const Quat& q, const Vec3& axis) {
    Vec3 v(q.x, q.y, q.z);
    float s = glm::dot(v, axis);
    EXPECT_NEAR(glm::length(v - axis * s), 0, 1e-4) << "rotation leaves the axis";
    // The vector part holds axis * sin(half angle) and w the cosine, so atan2 gives half the
    // signed angle. A turn of 20 degrees has s = 0.174 and w = 0.985, which gives 10, doubled to
    // 20.
    return glm::degrees(2 * std::atan2(s, q.w));
}

TEST_F(SceneUtilitiesTest, FanSpinsAboutTheFirstChosenAxisInScaledTime) {
    struct Case {
        const char* name;
        bool x, y, z, clockwise;
        Vec3 axis;
        float sign;  // of the expected angle
    } cases[] = {
        {"x", true, false, false, false, math::kRight, 1},
        {"x wins over y", true, true, false, false, math::kRight, 1},
        {"y wins over z", false, true, true, false, math::kUp, 1},
        {"z clockwise", false, false, true, true, math::kForward, -1},
        {"no axis", false, false, false, false, math::kUp, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* g = Make(c.name);
        auto* fan = g->Add<Fan>();
        fan->x = c.x;
        fan->y = c.y;
        fan->z = c.z;
        fan->Clock_Wise = c.clockwise;
        fan->speed = 100;
        Frames(4);  // 4 frames x 0.05 s x 100 deg/s
        // The last case has sign 0: without an axis flag the rotation must stay at zero, whichever
        // axis is measured.
        EXPECT_NEAR(AngleAbout(g->transform().localRotation(), c.axis), 20 * c.sign, 1e-3);
        world.DestroyNow(g);
    }
}

TEST_F(SceneUtilitiesTest, FanStopsWhilePausedAndChangeRotationFlipsIt) {
    SceneObject* g = Make("Fan");
    auto* fan = g->Add<Fan>();
    fan->y = true;
    fan->speed = 100;
    Frames(2);
    EXPECT_NEAR(AngleAbout(g->transform().localRotation(), math::kUp), 10, 1e-3);
    world.time().timeScale = 0;
    Frames(10);
    EXPECT_NEAR(AngleAbout(g->transform().localRotation(), math::kUp), 10, 1e-3);
    world.time().timeScale = 1;
    // Each call flips the direction without touching the angle reached: one frame back takes 10 to
    // 5, then two frames forward take 5 to 15.
    fan->Change_Rotation();
    EXPECT_TRUE(fan->Clock_Wise);
    Frames(1);
    EXPECT_NEAR(AngleAbout(g->transform().localRotation(), math::kUp), 5, 1e-3);
    fan->Change_Rotation();
    EXPECT_FALSE(fan->Clock_Wise);
    Frames(2);
    EXPECT_NEAR(AngleAbout(g->transform().localRotation(), math::kUp), 15, 1e-3);
}

TEST_F(SceneUtilitiesTest, RotateObjectTurnsPerFrameEvenWhilePaused) {
    SceneObject* g = Make("Sign");
    // One degree per frame, not per second: with time stopped, 20 frames still give 20 degrees.
    g->Add<rotate_object>()->y = 1;
    world.time().timeScale = 0;
    Frames(20);  // one second at 20 fps
    EXPECT_NEAR(AngleAbout(g->transform().localRotation(), math::kUp), 20, 1e-3);
}

class ColliderToolTest : public GameTest {
  protected:
    // Model: root mesh, a child mesh with a box, a plain child mesh, an inactive child mesh and a
    // child without a mesh.
    void SetUp() override {
        GameTest::SetUp();
        model = Make("Model");
        model->Add<MeshRenderer>();
        boxed = Make("Boxed", model);
        boxed->Add<MeshRenderer>();
        boxed->Add<BoxCollider>();
        plain = Make("Plain", model);
        plain->Add<MeshRenderer>();
        hidden = Make("Hidden", model);
        hidden->Add<MeshRenderer>();
        hidden->SetActive(false);
        empty = Make("Empty", model);
        // Sits on the root, so a run of it covers the root's own mesh as well as the children.
        tool = model->Add<GenerateColliders>();
    }
    SceneObject *model = nullptr, *boxed = nullptr, *plain = nullptr, *hidden = nullptr,
                *empty = nullptr;
    GenerateColliders* tool = nullptr;
};

TEST_F(ColliderToolTest, GivesMeshCollidersOnlyToActiveMeshesWithoutOne) {
    Log::Capture cap;
    tool->GanerateColliders();
    EXPECT_NE(model->Get<MeshCollider>(), nullptr);
    EXPECT_NE(plain->Get<MeshCollider>(), nullptr);
    EXPECT_EQ(boxed->Get<MeshCollider>(), nullptr);
    EXPECT_EQ(boxed->GetAll<Collider>().size(), 1u);
    EXPECT_EQ(hidden->Get<Collider>(), nullptr);
    EXPECT_EQ(empty->Get<Collider>(), nullptr);
    std::vector<std::string> lines;
    for (auto& l : cap.Lines())
        if (l.text.starts_with("Add MeshCollider")) lines.push_back(l.text);
    // The order counts too: the root is handled before its child.
    EXPECT_EQ(lines, (std::vector<std::string>{"Add MeshCollider To Object Named Model",
                                               "Add MeshCollider To Object Named Plain"}));
    // The tool removes itself within the call, so the tool pointer must not be used after it.
    EXPECT_EQ(model->Get<GenerateColliders>(), nullptr);
}

TEST_F(ColliderToolTest, RemovesCollidersOfActiveObjectsAndItself) {
    // Makes two colliders on one object; both have to go, not just the first one found.
    boxed->Add<SphereCollider>();
    plain->Add<MeshCollider>();
    hidden->Add<BoxCollider>();
    tool->RemoveColliders();
    EXPECT_EQ(boxed->Get<Collider>(), nullptr);
    EXPECT_EQ(plain->Get<Collider>(), nullptr);
    EXPECT_NE(hidden->Get<Collider>(), nullptr);
    EXPECT_EQ(model->Get<GenerateColliders>(), nullptr);
    Frames(1);  // nothing left dangling for the frame loop
}

}  // namespace
}  // namespace hc::test
