#include "engine/physics/WheelModel.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"

namespace hc {

float WheelFrictionCurve::Evaluate(float slip) const {
    const float s = std::fabs(slip);
    float v;
    if (extremumSlip <= 0.0f) {
        v = s > 0.0f ? extremumValue : 0.0f;
    } else if (s < extremumSlip) {
        // Rises from 0 with zero slope at the extremum.
        const float t = s / extremumSlip;
        v = extremumValue * t * (2.0f - t);
    } else if (s < asymptoteSlip) {
        const float u = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
        v = extremumValue + (asymptoteValue - extremumValue) * u * u * (3.0f - 2.0f * u);
    } else {
        v = asymptoteSlip > extremumSlip ? asymptoteValue : extremumValue;
    }
    return std::max(0.0f, v * stiffness);
}

bool WheelModel::GetGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

void WheelModel::GetWorldPose(Vec3& position, Quat& rotation) const {
    const Vec3 up = bodyPose_.rotation * math::kUp;
    position = bodyPose_.position + bodyPose_.rotation * desc_.center - up * extension_;
    rotation = bodyPose_.rotation * math::AngleAxis(steerAngle, math::kUp) *
               glm::angleAxis(spinAngle_, math::kRight);
}

void WheelModel::Update(PhysicsWorld& world, const Pose& bodyPose, float dt, int wheelsOnBody) {
    bodyPose_ = bodyPose;
    const float r = std::max(desc_.radius, 1e-3f);
    const float travel = std::max(desc_.suspensionDistance, 0.0f);
    const float inertia = std::max(0.5f * desc_.mass * r * r, 1e-3f);
    const Quat& q = bodyPose_.rotation;
    const Vec3 up = q * math::kUp;
    const Vec3 mount = bodyPose_.position + q * desc_.center;

    // Drive and brake torques change the spin first; the tyre force then pulls it toward the
    // ground speed. Brake torque left over after stopping the spin holds the wheel locked.
    omega_ += motorTorque * dt / inertia;
    const float brakeStep = std::max(0.0f, brakeTorque) * dt / inertia;
    float spareBrake = 0.0f;
    if (std::fabs(omega_) <= brakeStep) {
        spareBrake = brakeStep - std::fabs(omega_);
        omega_ = 0.0f;
    } else {
        omega_ -= std::copysign(brakeStep, omega_);
    }

    PhysicsHit ray;
    grounded_ =
        world.CastRay(mount, -up, travel + r, &ray, desc_.layerMask, QueryTriggers::Ignore, body_);
    const bool canPush = !world.IsKinematic(body_);
    if (!grounded_) {
        extension_ = travel;
        hit_ = WheelHit{};
    } else {
        extension_ = math::Clamp(ray.distance - r, 0.0f, travel);
        const Vec3 n = ray.normal;
        const Vec3 groundVel =
            ray.body != kNoId ? world.PointVelocity(ray.body, ray.point) : Vec3(0.0f);
        const Vec3 v = world.PointVelocity(body_, ray.point) - groundVel;

        // Suspension: spring toward the rest point plus damping of the travel speed.
        const float rest = math::Saturate(desc_.targetPosition) * travel;
        const float extendSpeed = glm::dot(v, up);  // rising body, extending spring
        float load = desc_.spring * (rest - extension_) - desc_.damper * extendSpeed;
        load = std::max(0.0f, load);

        // Contact frame on the ground plane.
        Vec3 fwd = q * (math::AngleAxis(steerAngle, math::kUp) * math::kForward);
        fwd = math::Normalize(fwd - n * glm::dot(fwd, n));
        const Vec3 side = math::Normalize(glm::cross(n, fwd));
        // Tyre forces act at the height of the centre of mass: applied at the contact patch they
        // would couple sway with body roll, which a step-sized grip cap turns into a rattle.
        const Vec3 com = world.WorldCenterOfMass(body_);
        const Vec3 tyrePoint = ray.point + up * glm::dot(com - ray.point, up);
        const Vec3 vt = world.PointVelocity(body_, tyrePoint) - groundVel;
        const float vLong = glm::dot(vt, fwd);
        const float vLat = glm::dot(vt, side);

        // Grip is capped by what cancels the slip within this step (each wheel taking its share
        // of the body), so stiff curves cannot overshoot and oscillate.
        const float count = static_cast<float>(std::max(wheelsOnBody, 1));
        const float massLong = world.EffectiveMass(body_, tyrePoint, fwd) / count;
        const float massLat = world.EffectiveMass(body_, tyrePoint, side) / count;
        const float slipLong = omega_ * r - vLong;
        const bool locked = spareBrake > 0.0f;
        const float wheelTerm = locked ? 0.0f : r * r / inertia;
        const float longCap =
            std::fabs(slipLong) / (dt * (wheelTerm + 1.0f / std::max(massLong, 1e-3f)));
        const float fLong = std::copysign(
            std::min(desc_.forwardFriction.Evaluate(slipLong) * load, longCap), slipLong);
        const float latCap = std::isfinite(massLat) ? massLat * std::fabs(vLat) / dt : 0.0f;
        const float fLat =
            -std::copysign(std::min(desc_.sidewaysFriction.Evaluate(vLat) * load, latCap), vLat);
        float spin = -fLong * r * dt / inertia;
        if (locked)
            spin = std::fabs(spin) <= spareBrake ? 0.0f : spin + std::copysign(spareBrake, -spin);
        omega_ += spin;

        // Standing forces: a car at rest on its wheels may fall asleep (the world then leaves
        // its wheels alone until it is driven or what it stands on changes).
        if (canPush) {
            world.AddHoldingForce(body_, up * load, ray.point);
            world.AddHoldingForce(body_, fwd * fLong + side * fLat, tyrePoint);
        }
        // What the wheel stands on is pushed back (a car on a loose crate presses it down).
        if (ray.body != kNoId && !world.IsKinematic(ray.body))
            world.AddHoldingForce(ray.body, -(up * load + fwd * fLong + side * fLat), ray.point);

        hit_.point = ray.point;
        hit_.normal = n;
        hit_.forwardDir = fwd;
        hit_.sidewaysDir = side;
        hit_.collider = ray.collider;
        hit_.colliderUser = ray.colliderUser;
        hit_.forwardSlip = slipLong;
        hit_.sidewaysSlip = vLat;
        hit_.force = load;
    }

    spinAngle_ = std::fmod(spinAngle_ + omega_ * dt, 2.0f * math::kPi);
}

}  // namespace hc
