// The chase camera and the control hub: chasing a moving vehicle, walls, the fixed views stepped
// by key C and by the HUD button, and the hub's static state.
#include "CharacterWorld.h"

#include "engine/reflect/TypeBuilder.h"

using namespace hc;
using namespace hc::test;

namespace {

// Holds the car and camera the tests share. Each Chase() call overwrites both pointers, so a test
// that loops over cases has to Clear() the world before it calls Chase() again.
class VehicleCameraTest : public CharacterWorld {
  protected:
    VehicleCamera* Chase() {
        car = world.CreateObject("Car");
        cam = world.CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        auto* vc = cam->Add<VehicleCamera>();
        vc->target = &car->transform();
        return vc;
    }
    // Two fixed viewpoints on the car.
    void Views(VehicleCamera* vc) {
        // The views are children of the car, so they ride along with it. View1 sits at height 1.2
        // with no pitch, and View2 at height 2.2, 0.5 forward, pitched 5 degrees. The differing
        // pitch gives the easing check something to turn toward.
        for (int i = 0; i < 2; ++i) {
            SceneObject* v = world.CreateObject("View" + std::to_string(i + 1), &car->transform());
            v->transform().SetLocalPosition({0, 1.2f + i, 0.5f * i});
            v->transform().SetLocalEuler({5.0f * i, 0, 0});
            vc->cameraSwitchView.push_back(&v->transform());
        }
    }
    // The release gets a frame of its own so that the next call is a fresh press. One call
    // therefore advances the world by two frames.
    void PressC() {
        input().SetKey("c", true);
        Frames(1);
        input().SetKey("c", false);
        Frames(1);
    }
    SceneObject* car = nullptr;
    SceneObject* cam = nullptr;
};

TEST_F(VehicleCameraTest, ChasesAMovingVehicleAtItsDistanceAndHeight) {
    struct Case {
        const char* name;
        float yaw;
    };
    const Case cases[] = {{"north", 0}, {"east", 90}, {"south west", -135}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        VehicleCamera* vc = Chase();
        car->transform().SetEuler({0, k.yaw, 0});
        // The car is moved by hand before every frame, so the camera has to keep up with a target
        // that never rests.
        for (int i = 0; i < 60; ++i) {
            car->transform().SetPosition(car->transform().position() +
                                         car->transform().forward() * (10 * kFrame));
            Frames(1);
        }
        const Vec3 look = car->transform().position() + Vec3{0, vc->height, 0};
        const Vec3 camPos = cam->transform().position();
        EXPECT_NEAR(math::Distance(camPos, look), vc->distance, 1e-3f);
        // Behind the car and above the look point, pitched down by Angle.
        const Vec3 back = -car->transform().forward();
        // The literals 5 and 20 stand for the camera's default distance and Angle: about 4.70
        // behind the look point and 1.71 above it. Changing either default breaks these two
        // checks, while the distance check above follows the field.
        EXPECT_NEAR(glm::dot(camPos - look, back), 5 * std::cos(20 * math::kDeg2Rad), 0.05f);
        EXPECT_NEAR(camPos.y - look.y, 5 * std::sin(20 * math::kDeg2Rad), 0.05f);
        // The yaw is compared as an angle difference because 225 and -135 degrees are the same
        // heading.
        EXPECT_NEAR(math::AngleDiff(cam->transform().euler().y, k.yaw), 0, 0.5f);
        Clear();
    }
}

TEST_F(VehicleCameraTest, AWallOnTheMaskPullsTheChaseCameraIn) {
    struct Case {
        const char* name;
        bool masked;
        float want;
    };
    // The wall is 0.4 deep around z = -2.2, so its near face is at z = -2, two units from the look
    // point at (0, 1, 0). Without its layer in the mask the wall is ignored and the full distance
    // of 5 remains.
    const Case cases[] = {{"blocking layer", true, 2}, {"default mask", false, 5}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        VehicleCamera* vc = Chase();
        // A level camera meets the wall squarely. With a pitch, the distance along the slanted
        // line to the face would be longer than 2.
        vc->Angle = 0;
        Box("Wall", {0, 1, -2.2f}, {6, 4, 0.4f}, Layer("Impact"));
        if (k.masked) vc->lineOfSightMask = LayerMask::FromLayer(Layer("Impact"));
        Frames(20);
        EXPECT_NEAR(math::Distance(cam->transform().position(), Vec3(0, 1, 0)), k.want, 0.01f);
        Clear();
    }
}

TEST_F(VehicleCameraTest, KeyCStepsThroughTheFixedViewsAndBackToTheChase) {
    VehicleCamera* vc = Chase();
    Views(vc);
    Frames(5);
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        PressC();
        seen.push_back(vc->Switch);
        if (vc->Switch != 0) {
            // Switch 0 means the chase, and n selects element n - 1 of the list. The position is
            // compared exactly because a fixed view takes it over at once; only the orientation
            // eases.
            const Transform& view = *vc->cameraSwitchView[size_t(vc->Switch - 1)];
            EXPECT_EQ(cam->transform().position(), view.position());
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1, 2, 0}));

    // A fixed view eases the camera's orientation toward the view's.
    PressC();
    // The six presses ended on 0, so these two select view 2, the pitched one, which is element 1.
    PressC();
    Frames(40);
    EXPECT_LT(math::Angle(cam->transform().rotation(), vc->cameraSwitchView[1]->rotation()), 0.5f);
}

TEST_F(VehicleCameraTest, AViewIndexPastANewShorterListFallsBackToTheChase) {
    VehicleCamera* vc = Chase();
    Views(vc);
    vc->Switch = 2;
    Frames(2);
    // Switch is still 2 here, which would read element 1 of a list that now holds only element 0.
    // The camera has to check the index before using it.
    vc->cameraSwitchView.resize(1);  // the hero changed to a vehicle with one view
    Frames(2);
    EXPECT_EQ(vc->Switch, 0);
    EXPECT_NEAR(math::Distance(cam->transform().position(), Vec3(0, 1, 0)), vc->distance, 1e-3f);
}

TEST_F(VehicleCameraTest, TheHubSwitchesViewsAndHoldsTheVehicleButtons) {
    VehicleCamera* vc = Chase();
    Views(vc);
    // These checks must come before Hub() is called: with no hub, the static accessors still
    // answer, with null, simple mode and released buttons.
    EXPECT_EQ(GameControl::manager(), nullptr);
    EXPECT_EQ(GameControl::CurrentMode(), ControlMode::simple);
    EXPECT_FALSE(GameControl::shift());
    GameControl* hub = Hub(ControlMode::touch);
    hub->vehicleCamera = vc;
    EXPECT_EQ(GameControl::manager(), hub);
    EXPECT_EQ(GameControl::CurrentMode(), ControlMode::touch);

    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        hub->CameraSwitch();
        seen.push_back(vc->Switch);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1, 2, 0}));

    // The HUD binds the buttons by name.
    const TypeInfo* type = TypeRegistry::Get().Find("GameControl");
    ASSERT_NE(type, nullptr);
    type->FindMethod("VehicleShift")->call(hub, ArgValue{true});
    type->FindMethod("VehicleHandBrake")->call(hub, ArgValue{true});
    EXPECT_TRUE(GameControl::shift());
    EXPECT_TRUE(GameControl::brake());
    // Only shift is released, which shows that the two buttons are kept independently. It also
    // leaves the brake held for the check that follows the hub's destruction.
    hub->VehicleShift(false);
    EXPECT_FALSE(GameControl::shift());
    EXPECT_TRUE(GameControl::brake());

    // The next scene's hub starts with the buttons released.
    world.DestroyNow(&hub->sceneObject());
    EXPECT_FALSE(GameControl::brake());
    Hub();
    EXPECT_FALSE(GameControl::brake());
}

}  // namespace
