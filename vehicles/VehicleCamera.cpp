/*
 * Places the camera once per frame, either easing pitch and yaw toward the followed vehicle and
 * backing off from a point above it, or copying the place of a fixed viewpoint. Switch selects
 * between the two, and Update checks it against the view list before any indexing.
 */
#include "vehicles/VehicleCamera.h"

#include "engine/input/InputSystem.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"

namespace hc {

void VehicleCamera::Reflect(TypeBuilder<VehicleCamera>& b) {
    b.Base<Component>()
        .Field("target", &VehicleCamera::target)
        .Field("smooth", &VehicleCamera::smooth)
        .Field("distance", &VehicleCamera::distance)
        .Field("height", &VehicleCamera::height)
        .Field("Angle", &VehicleCamera::Angle)
        .Field("lineOfSightMask", &VehicleCamera::lineOfSightMask)
        .Field("cameraSwitchView", &VehicleCamera::cameraSwitchView)
        .Field("Switch", &VehicleCamera::Switch)
        .State("yVelocity", &VehicleCamera::yVelocity)
        .State("xVelocity", &VehicleCamera::xVelocity)
        .Method("StepSwitch", &VehicleCamera::StepSwitch);
}

float VehicleCamera::AdjustLineOfSight(const Vec3& from, const Vec3& direction) const {
    RayHit hit;
    if (Physics::CastRay(from, direction, hit, distance, lineOfSightMask)) return hit.distance;
    return distance;
}

void VehicleCamera::StepSwitch() {
    ++Switch;
    // With two views the index runs 0, 1, 2, 0; with none it returns to 0 at once.
    if (Switch > static_cast<int>(cameraSwitchView.size())) Switch = 0;
}

void VehicleCamera::Update() {
    if (InputSystem::Current().KeyPressed("c")) StepSwitch();
    // The view list is replaced whenever the hero changes vehicle; an index left beyond the new
    // list falls back to the chase view instead of reading past its end.
    if (Switch < 0 || Switch > static_cast<int>(cameraSwitchView.size())) Switch = 0;

    Transform& self = transform();
    const float dt = Time::frameTime();
    if (Switch != 0) {
        const Transform* view = cameraSwitchView[static_cast<size_t>(Switch - 1)].get();
        if (!view) return;
        self.SetPosition(view->position());
        // The position jumps to the viewpoint while the rotation closes part of the gap, a tenth
        // at a frame time of 0.02 s.
        self.SetRotation(math::Lerp(self.rotation(), view->rotation(), 5 * dt));
        return;
    }

    const Transform* car = target.get();
    if (!car) return;
    const Vec3 carAngles = car->euler();
    const Vec3 angles = self.euler();
    const float pitch = math::DampAngle(angles.x, carAngles.x + Angle, xVelocity, smooth, dt);
    const float yaw = math::DampAngle(angles.y, carAngles.y, yVelocity, smooth, dt);
    self.SetEuler({pitch, yaw, 0});
    // Backward along the camera's new rotation, so it must follow SetEuler; the look point then
    // stays in the centre of the view at whatever distance the ray allows.
    const Vec3 dir = self.rotation() * -math::kForward;
    const Vec3 lookPoint = car->position() + Vec3{0, height, 0};
    const float d = AdjustLineOfSight(lookPoint, dir);
    self.SetPosition(lookPoint + dir * d);
}

}  // namespace hc
