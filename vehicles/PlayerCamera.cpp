/*
 * Turns look input into a smoothed orbit around the target and applies the saved sky look once at
 * start. Update supplies the target; AfterUpdate then adds input to the wanted angles x and y,
 * eases the smoothed copies towards them, and places the camera behind a pivot on the body. The
 * smoothed values and their velocities carry over from frame to frame, so each Damp call needs its
 * own velocity field. Within AfterUpdate the order counts: distance has to be settled before the
 * line-of-sight ray, and the rotation set before the final position.
 */
#include "vehicles/PlayerCamera.h"

#include "missions/GameplayUIHandler.h"

#include "engine/input/InputSystem.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/Camera.h"
#include "engine/store/SettingsStore.h"
#include "engine/world/Time.h"
#include "vehicles/GameControl.h"

namespace hc {

void PlayerCamera::Reflect(TypeBuilder<PlayerCamera>& b) {
    // zSmooth is a Field, unlike xSmooth and ySmooth, because AfterUpdate only reads it: it is a
    // fixed roll, not a running value.
    b.Base<Component>()
        .Field("mat1", &PlayerCamera::mat1)
        .Field("mat2", &PlayerCamera::mat2)
        .Field("directionalLightObject", &PlayerCamera::directionalLightObject)
        .State("directionalLight", &PlayerCamera::directionalLight)
        .Field("target", &PlayerCamera::target)
        .Field("lineOfSightMask", &PlayerCamera::lineOfSightMask)
        .Field("smoothTime", &PlayerCamera::smoothTime)
        .Field("smoothRotate", &PlayerCamera::smoothRotate)
        .Field("xSpeed", &PlayerCamera::xSpeed)
        .Field("ySpeed", &PlayerCamera::ySpeed)
        .Field("yMinLimit", &PlayerCamera::yMinLimit)
        .Field("yMaxLimit", &PlayerCamera::yMaxLimit)
        .Field("cameraDistance", &PlayerCamera::cameraDistance)
        .Field("targetOffset", &PlayerCamera::targetOffset)
        .Field("visibleMouseCursor", &PlayerCamera::visibleMouseCursor)
        .Field("zSmooth", &PlayerCamera::zSmooth)
        .State("x", &PlayerCamera::x)
        .State("y", &PlayerCamera::y)
        .State("xSmooth", &PlayerCamera::xSmooth)
        .State("ySmooth", &PlayerCamera::ySmooth)
        .State("xSmooth2", &PlayerCamera::xSmooth2)
        .State("ySmooth2", &PlayerCamera::ySmooth2)
        .State("distance", &PlayerCamera::distance)
        .State("xVelocity", &PlayerCamera::xVelocity)
        .State("yVelocity", &PlayerCamera::yVelocity)
        .State("xSmooth2Velocity", &PlayerCamera::xSmooth2Velocity)
        .State("ySmooth2Velocity", &PlayerCamera::ySmooth2Velocity)
        .State("distanceVelocity", &PlayerCamera::distanceVelocity)
        .State("posVelocity", &PlayerCamera::posVelocity)
        .State("targetPos", &PlayerCamera::targetPos)
        .State("rotation", &PlayerCamera::rotation);
}

// Only one turn is taken off or added, so with limits -40 and 60 an angle of 370 becomes 10, while
// 800 becomes 440 and ends at 60.
float PlayerCamera::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return math::Clamp(angle, min, max);
}

// The ray is as long as the current smoothed distance. The result is not written back to that
// field, so the camera jumps in front of a wall at once and returns just as directly when the way
// clears.
float PlayerCamera::AdjustLineOfSight(const Vec3& from, const Vec3& direction) const {
    RayHit hit;
    if (Physics::CastRay(from, direction, hit, distance, lineOfSightMask)) return hit.distance;
    return distance;
}

void PlayerCamera::Start() {
    if (SceneObject* sun = directionalLightObject.get()) directionalLight = sun->Get<Light>();
    // visibleMouseCursor goes to the window's cursor once the platform layer offers one.
    const Vec3 angles = transform().euler();
    // Starting from the placed orientation makes the first input turn the view on from there.
    x = angles.y;
    // Euler angles read 0..360; a camera tilted up (say 350) is a small negative pitch, not one
    // past the lower limit.
    y = math::AngleDiff(0, angles.x);
    // Must follow the light lookup above, because the night look darkens directionalLight.
    ApplySkyLook();
}

// Chooses the look from two separate saved flags; when neither is 1, the scene's lighting stays as
// it was.
void PlayerCamera::ApplySkyLook() {
    SettingsStore& store = world().store();
    auto applySky = [&](const SkyMaterial& m) {
        SceneLighting* sky = world().FindFirst<SceneLighting>();
        // A scene without a SceneLighting gets one on the camera's own object, which later calls
        // can then find.
        if (!sky) sky = sceneObject().Add<SceneLighting>();
        sky->skyTop = m.skyTop;
        sky->skyHorizon = m.skyHorizon;
        sky->ambient = m.ambient;
    };
    if (store.GetInt("sky") == 1) {
        // A black sun adds no light of its own, leaving the night to the colours of mat1.
        if (Light* sun = directionalLight.get()) sun->color = Color{0, 0, 0, 1};
        applySky(mat1);
        Log::Info("Night");
    }
    if (store.GetInt("skyDay") == 1) applySky(mat2);
}

void PlayerCamera::Update() {
    // An empty target is looked up again every frame, so a player that appears after Start is
    // still found; a target already set is kept.
    if (target) return;
    if (SceneObject* player = world().FindTagged("Player")) target = &player->transform();
}

void PlayerCamera::AfterUpdate() {
    const Transform* body = target.get();
    if (!body) return;
    const Input& in = InputSystem::Current();
    const float dt = Time::frameTime();

    // While paused the view stays where it is (the pointer is busy with the pause panel).
    const ControlMode mode = Time::timeScale() == 0 ? ControlMode{} : GameControl::CurrentMode();
    switch (mode) {
        case ControlMode::simple: {
            // The mouse (its look axes read motion only while the right button is held, see the
            // input map) plus the pad's right stick on the "Camera" axes.
            const float padX = in.VirtualAxis("Camera X");
            const float padY = in.VirtualAxis("Camera Y");
            // A reading of 1 at the default xSpeed of 150 adds 150 * 0.02 = 3 degrees in that
            // frame. Yaw is never wrapped, so the smoothing meets no jump from 360 to 0.
            x += (in.VirtualAxis("Mouse X") + padX) * xSpeed * 0.02f;
            // Subtracted because negative pitch looks up: a positive reading raises the view.
            y -= (in.VirtualAxis("Mouse Y") + padY) * ySpeed * 0.02f;
            // Dividing by 5 fits the input to the sway limits below: a steady 2 reaches the
            // sideways limit of 0.4, a steady 1 the vertical limit of 0.2.
            xSmooth2 =
                math::Damp(xSmooth2, (in.Axis("Mouse X") + padX) / 5, xSmooth2Velocity, 0.1f, dt);
            ySmooth2 =
                math::Damp(ySmooth2, (in.Axis("Mouse Y") + padY) / 5, ySmooth2Velocity, 0.1f, dt);
            break;
        }
        case ControlMode::touch: {
            // The virtual look axes plus the drag of the HUD's touch field since the last frame
            // (its vertical drag reads upward as positive).
            const float camX = in.VirtualAxis("Camera X");
            const float camY = in.VirtualAxis("Camera Y");
            Vec2 drag{0, 0};
            GameplayUIHandler* hud = GameplayUIHandler::Instance();
            // Without a HUD or a touch field the drag stays zero and the stick axes work alone.
            if (FixedTouchField* field = hud ? hud->playerTouchField.get() : nullptr)
                drag = field->TouchDist;
            x += (camX + drag.x) * xSpeed * 0.02f;
            y += (camY + drag.y) * ySpeed * -0.02f;
            // The sway follows the stick only; drags turn the view without shifting the pivot.
            xSmooth2 = math::Damp(xSmooth2, camX / 5, xSmooth2Velocity, 0.1f, dt);
            ySmooth2 = math::Damp(ySmooth2, camY / 5, ySmooth2Velocity, 0.1f, dt);
            break;
        }
    }

    // The limit is stored back into y, so pushing past it builds up nothing to undo. It also
    // bounds the closing-in below: at pitch -40 and cameraDistance 2.5 the distance heads for 2.5
    // - 1.33 = 1.17.
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    // Looking up (negative pitch) brings the camera a metre closer per 30 degrees.
    distance = math::Damp(distance, cameraDistance + math::Clamp(y / 30, -100.0f, 0.0f),
                          distanceVelocity, 0.2f, dt);
    xSmooth = math::Damp(xSmooth, x, xVelocity, smoothTime, dt);
    ySmooth = math::Damp(ySmooth, y, yVelocity, smoothTime, dt);
    rotation = math::Euler(ySmooth, xSmooth, zSmooth);

    Transform& self = transform();
    // right() still belongs to the previous frame's rotation here, as the new one is set further
    // down.
    const Vec3 sway = self.right() * math::Clamp(xSmooth2, -0.4f, 0.4f) +
                      Vec3{0, targetOffset.y - math::Clamp(ySmooth2, -0.2f, 0.2f), 0};
    targetPos = math::Damp(targetPos, sway, posVelocity, smoothRotate, dt);

    // Points from the pivot back to the camera, so a positive distance along it lies behind the
    // view.
    const Vec3 dir = rotation * -math::kForward;
    const Vec3 pivot = body->position() + targetPos;
    const float d = AdjustLineOfSight(pivot, dir);
    self.SetRotation(rotation);
    // LocalToWorldDir has to see the rotation just set. The 1.5 lift therefore runs along the
    // camera's own up axis and tilts with the pitch.
    self.SetPosition(pivot + self.LocalToWorldDir(Vec3{targetOffset.x, 1.5f, 0.1f}) + dir * d);
}

// A plain value rather than a component, hence no Base; PlayerCamera holds two of them as fields.
void SkyMaterial::Reflect(TypeBuilder<SkyMaterial>& b) {
    b.Field("skyTop", &SkyMaterial::skyTop)
        .Field("skyHorizon", &SkyMaterial::skyHorizon)
        .Field("ambient", &SkyMaterial::ambient);
}

}  // namespace hc
