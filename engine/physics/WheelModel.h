#pragma once
// A ray-cast wheel: suspension spring and damper plus a slip-based tyre model. The world owns the
// wheels and steps each one before the rigid-body step; the wheel pushes its body with forces.
#include <cmath>

#include "engine/physics/PhysicsTypes.h"

namespace hc {

class PhysicsWorld;

// Tyre grip as a function of slip (m/s): rises from 0 to the extremum, eases to the asymptote,
// then stays there. The value multiplies the wheel's load, so 1 means grip equal to the load.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;  // multiplies the whole curve
    // Curve value at |slip|, stiffness applied.
    float Evaluate(float slip) const;
};

// What the wheel touches this step.
struct WheelHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    Vec3 forwardDir{0.0f};
    Vec3 sidewaysDir{0.0f};
    ColliderId collider = kNoId;
    uint64_t colliderUser = 0;
    float forwardSlip = 0.0f;   // wheel surface speed minus ground speed along forwardDir (m/s)
    float sidewaysSlip = 0.0f;  // ground-relative speed along sidewaysDir (m/s)
    float force = 0.0f;         // suspension force (N)
};

struct WheelDesc {
    Vec3 center{0.0f};  // mount point in the body's frame (top of suspension travel)
    float radius = 0.5f;
    float mass = 20.0f;  // kg, for the wheel's spin inertia
    float suspensionDistance = 0.3f;
    float spring = 35000.0f;      // N/m
    float damper = 4500.0f;       // N/(m/s)
    float targetPosition = 0.5f;  // rest point along the travel: 0 compressed, 1 extended
    WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    uint32_t layerMask = kAllLayers;  // what the suspension ray can stand on
    uint64_t user = 0;
};

class WheelModel {
  public:
    WheelModel(BodyId body, const WheelDesc& desc) : body_(body), desc_(desc) {}

    BodyId Body() const { return body_; }
    WheelDesc& Desc() { return desc_; }
    const WheelDesc& Desc() const { return desc_; }

    // Drive inputs, kept until changed. Torques in N·m (brake >= 0), steer in degrees about the
    // body's up axis (positive turns toward +X).
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;
    float steerAngle = 0.0f;
    bool enabled = true;

    // Spin in revolutions per minute, positive rolling forward.
    float Rpm() const { return omega_ * 60.0f / (2.0f * math::kPi); }
    bool IsGrounded() const { return grounded_; }
    // False when not grounded; fills `hit` otherwise.
    bool GetGroundHit(WheelHit& hit) const;
    // Wheel centre and rotation (steer and spin) in world space.
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    // Current suspension extension from the mount point (0 compressed .. suspensionDistance).
    float Extension() const { return extension_; }

    // One fixed step: ray, suspension and tyre forces on the body, which stands at `bodyPose`
    // (the world looks it up once for all the body's wheels). Called by the world.
    void Update(PhysicsWorld& world, const Pose& bodyPose, float dt, int wheelsOnBody);
    // Neither driven nor rolling (below 1 cm/s at the rim): on a sleeping body such a wheel finds
    // what it found before.
    bool Idle() const { return motorTorque == 0.0f && std::fabs(omega_ * desc_.radius) < 0.01f; }

  private:
    BodyId body_;
    WheelDesc desc_;
    float omega_ = 0.0f;      // rad/s
    float spinAngle_ = 0.0f;  // rad
    float extension_ = 0.0f;
    bool grounded_ = false;
    WheelHit hit_;
    Pose bodyPose_;
};

}  // namespace hc
