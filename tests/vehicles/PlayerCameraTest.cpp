// The orbit camera: input per control mode, pitch limits and the look-up pull-in, walls in the
// line of sight, the saved day or night look and finding its target.
#include "CharacterWorld.h"

#include "engine/store/SettingsStore.h"

using namespace hc;
using namespace hc::test;

namespace {

// A still tagged body and an orbit camera are enough to test the rig, since the camera only
// follows a position. A test builds the scene with Rig, sets input or fields, runs frames until
// the view settles and then compares the camera's angles and placement with the values it wants.
// Rig fills player and cam, which PlacedDistance dereferences, so it has to run first. Table tests
// build a new scene for each case and end it with Clear.
class PlayerCameraTest : public CharacterWorld {
  protected:
    // A still "Player" body at the origin (a plain object: the camera only reads its position)
    // and the orbit camera behind it.
    PlayerCamera* Rig(ControlMode mode = ControlMode::simple, Vec3 euler = {10, 0, 0}) {
        Hub(mode);
        player = world.CreateObject("Player");
        player->SetTag("Player");
        cam = MainCamera({0, 2, -3}, euler);
        return cam->Get<PlayerCamera>();
    }
    // How far behind the pivot the camera was placed this frame (d of the placement).
    float PlacedDistance(const PlayerCamera& pc) const {
        // Works the placement backwards: with the pivot and the camera-local offset taken off,
        // what remains is the step back along the view. Projecting it on the backward direction
        // gives the distance as a signed length, so a camera in front of the pivot would read
        // negative.
        const Transform& t = cam->transform();
        const Vec3 pivot = player->transform().position() + pc.targetPos;
        const Vec3 offset = t.LocalToWorldDir(Vec3{pc.targetOffset.x, 1.5f, 0.1f});
        const Vec3 dir = pc.rotation * -math::kForward;
        return glm::dot(t.position() - pivot - offset, dir);
    }
    SceneObject* player = nullptr;
    SceneObject* cam = nullptr;
};

TEST_F(PlayerCameraTest, StartTakesTheCameraAnglesAsSignedPitch) {
    struct Case {
        Vec3 euler;
        float wantX, wantY;
    };
    // Pitch must come out signed, -15 and not 345, because the limits of -40 to 60 are signed too.
    // Yaw has no such limits and stays 200.
    const Case cases[] = {{{10, 30, 0}, 30, 10}, {{-15, 200, 0}, 200, -15}, {{0, 0, 0}, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.wantY);
        PlayerCamera* pc = Rig(ControlMode::simple, k.euler);
        world.Frame(0);
        EXPECT_NEAR(pc->x, k.wantX, 1e-3f);
        EXPECT_NEAR(pc->y, k.wantY, 1e-3f);
        Clear();
    }
}

TEST_F(PlayerCameraTest, OrbitsWithTheInputOfItsControlMode) {
    struct Case {
        const char* name;
        ControlMode mode;
        const char* axis;
        bool virtualAxis;
        float wantYaw;  // 10 frames x value 1 x xSpeed 150 x 0.02
    };
    const Case cases[] = {
        {"mouse", ControlMode::simple, "Mouse X", false, 30},
        {"camera stick", ControlMode::touch, "Camera X", true, 30},
        {"mouse in touch mode", ControlMode::touch, "Mouse X", false, 0},
        // The pad's right stick turns the view in keyboard style too.
        {"camera stick in keyboard style", ControlMode::simple, "Camera X", true, 30},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PlayerCamera* pc = Rig(k.mode, {10, 0, 0});
        // One frame passes before any input, so the yaw comes from exactly the ten frames below.
        world.Frame(kFrame);
        if (k.virtualAxis)
            input().SetVirtualAxis(k.axis, 1);
        else
            input().SetAxis(k.axis, 1);
        Frames(10);
        // The axis has to be released before the settling frames: at 3 degrees a frame, 40 more
        // would add another 120.
        if (k.virtualAxis)
            input().SetVirtualAxis(k.axis, 0);
        else
            input().SetAxis(k.axis, 0);
        Frames(40);
        EXPECT_NEAR(pc->x, k.wantYaw, 1e-3f);
        EXPECT_NEAR(math::AngleDiff(0, cam->transform().euler().y), k.wantYaw, 0.1f);
        // Still behind the body: the camera looks at the pivot from `distance` away.
        const Vec3 toCam = cam->transform().position() - player->transform().position();
        // Measured from the body's origin, without taking off the pivot height or the sideways
        // offset, so the heading is only roughly the yaw; hence the wide 3 degree tolerance.
        EXPECT_NEAR(math::Yaw(-toCam), k.wantYaw, 3);
        EXPECT_NEAR(PlacedDistance(*pc), pc->cameraDistance, 0.02f);
        Clear();
    }
}

TEST_F(PlayerCameraTest, PitchStopsAtItsLimitsAndLookingUpPullsIn) {
    struct Case {
        const char* name;
        float mouseY;
        float wantPitch, wantDistance;
    };
    // The rig starts at pitch 10, so both cases have 50 degrees to travel. Only looking up
    // shortens the distance, by a metre per 30 degrees: 2.5 - 40/30 is about 1.17.
    const Case cases[] = {
        {"looking down stops at 60", -5, 60, 2.5f},
        {"looking up stops at -40, 1.33 m closer", 5, -40, 2.5f - 40.0f / 30},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PlayerCamera* pc = Rig();
        input().SetAxis("Mouse Y", k.mouseY);
        Frames(30);
        input().SetAxis("Mouse Y", 0);
        Frames(40);
        // The clamp returns the limit itself, so pitch is compared tightly, while the distance
        // gets a tolerance.
        EXPECT_FLOAT_EQ(pc->y, k.wantPitch);
        EXPECT_NEAR(pc->distance, k.wantDistance, 0.01f);
        // AngleDiff makes the reading signed, so an Euler angle of 320 still counts as -40.
        EXPECT_NEAR(math::AngleDiff(0, cam->transform().euler().x), k.wantPitch, 0.1f);
        Clear();
    }
}

TEST_F(PlayerCameraTest, AWallInTheLineOfSightPullsTheCameraIn) {
    struct Case {
        const char* name;
        bool maskHasWall;
        float wantBlocked;  // placed distance while the wall stands
    };
    // The wall stands 1.2 m behind the pivot (the line starts at the feet, pitched 10 degrees).
    const float wallHit = 1.0f / std::cos(10 * math::kDeg2Rad);
    const Case cases[] = {
        {"wall on a blocking layer", true, wallHit},
        {"default mask sees no walls", false, 2.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PlayerCamera* pc = Rig();
        // The box is 0.4 thick around z = -1.2, so its near face is at z = -1. A line pitched 10
        // degrees travels 1 / cos(10), about 1.015, to reach it.
        SceneObject* wall = Box("Wall", {0, 1, -1.2f}, {6, 4, 0.4f}, Layer("Impact"));
        if (k.maskHasWall) pc->lineOfSightMask = LayerMask::FromLayer(Layer("Impact"));
        pc->distance = 2.5f;  // start at the wanted distance
        Frames(30);
        EXPECT_NEAR(PlacedDistance(*pc), k.wantBlocked, 0.05f);
        wall->SetActive(false);
        // Two frames are all the camera gets, so it must spring back almost at once when the line
        // clears.
        Frames(2);
        EXPECT_NEAR(PlacedDistance(*pc), 2.5f, 0.02f);
        Clear();
    }
}

TEST_F(PlayerCameraTest, TheSavedSkyChoiceSetsTheLook) {
    struct Case {
        const char* name;
        int sky, skyDay;
        bool wantBlackSun;
        int wantSky;  // 0 scene's own, 1 mat1, 2 mat2
    };
    // The two settings act separately: sky 1 blackens the sun and picks mat1, while skyDay 1 picks
    // mat2 and wins over mat1. With both set, the day sky therefore hangs over a black sun.
    const Case cases[] = {
        {"nothing saved", 0, 0, false, 0},
        {"night", 1, 0, true, 1},
        {"night then day sky", 1, 1, true, 2},
        {"day sky only", 0, 1, false, 2},
    };
    const Color night{0.02f, 0.02f, 0.08f, 1}, day{0.3f, 0.6f, 1, 1};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Log::Capture log;
        // Both keys are written in every case, zeros included, and before the first frame, when
        // the camera applies the look.
        world.store().SetInt("sky", k.sky);
        world.store().SetInt("skyDay", k.skyDay);
        SceneObject* sun = world.CreateObject("Sun");
        auto* light = sun->Add<Light>();
        // The scene's own colours are noted before any frame runs, as the cases that leave them
        // alone compare against them.
        const Color sunColor = light->color;
        auto* env = world.CreateObject("Environment")->Add<SceneLighting>();
        const Color ownTop = env->skyTop, ownAmbient = env->ambient;
        PlayerCamera* pc = Rig();
        pc->directionalLightObject = sun;
        pc->mat1.skyTop = night;
        pc->mat1.ambient = night;
        pc->mat2.skyTop = day;
        pc->mat2.ambient = day;
        Frames(1);
        EXPECT_EQ(pc->directionalLight.get(), light);
        EXPECT_EQ(light->color, k.wantBlackSun ? Color(0, 0, 0, 1) : sunColor);
        const Color wantTop = k.wantSky == 0 ? ownTop : k.wantSky == 1 ? night : day;
        const Color wantAmbient = k.wantSky == 0 ? ownAmbient : k.wantSky == 1 ? night : day;
        EXPECT_EQ(env->skyTop, wantTop);
        EXPECT_EQ(env->ambient, wantAmbient);
        // The message follows sky alone, so it is also logged once when the day sky replaces the
        // night one.
        EXPECT_EQ(log.Count(LogLevel::Info, "Night"), k.sky == 1 ? 1 : 0);
        Clear();
    }
}

TEST_F(PlayerCameraTest, WaitsForAPlayerBeforeMoving) {
    Hub();
    cam = MainCamera({0, 2, -3}, {10, 0, 0});
    auto* pc = cam->Get<PlayerCamera>();
    Frames(10);
    EXPECT_FALSE(pc->target);
    // Exact equality is meant: without a target the camera may not drift at all.
    EXPECT_EQ(cam->transform().position(), Vec3(0, 2, -3));
    // The name differs from the tag on purpose, so the body can only be found by its "Player" tag.
    player = world.CreateObject("Late Hero");
    player->transform().SetPosition({5, 0, 5});
    player->SetTag("Player");
    Frames(40);
    EXPECT_EQ(pc->target.get(), &player->transform());
    EXPECT_NEAR(PlacedDistance(*pc), 2.5f, 0.02f);
    EXPECT_GT(cam->transform().position().z, 2.0f);  // moved over to the body's side
}

TEST_F(PlayerCameraTest, ClampAngleWrapsOnceThenClamps) {
    struct Case {
        float angle, min, max, want;
    };
    // A single turn is added or removed before clamping: -370 becomes -10, but -725 only becomes
    // -365 and ends at -40, where a full wrap would give -5.
    const Case cases[] = {
        {-370, -40, 60, -10}, {370, -40, 60, 10},   {-30, -40, 60, -30},
        {100, -40, 60, 60},   {-725, -40, 60, -40}, {-50, -40, 60, -40},
    };
    for (const Case& k : cases)
        EXPECT_FLOAT_EQ(PlayerCamera::ClampAngle(k.angle, k.min, k.max), k.want) << k.angle;
}

}  // namespace
