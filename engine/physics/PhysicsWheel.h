#pragma once
// A suspension-and-tyre wheel on a child of a vehicle's RigidBody (our own wheel model on ray
// queries: engine/physics/WheelModel.h).
#include "engine/object/SceneObject.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/WheelModel.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class RigidBody;
class PhysicsWorld;
class PhysicsSystem;

// The suspension's spring.
struct JointSpring {
    float spring = 35000;         // N/m
    float damper = 4500;          // N/(m/s)
    float targetPosition = 0.5f;  // rest point along the travel: 0 compressed, 1 extended
    static void Reflect(TypeBuilder<JointSpring>& b);
};

// Ground contact of a wheel in component terms (world metres, unit directions).
struct WheelGroundHit {
    Vec3 point{0}, normal{0}, forwardDir{0}, sidewaysDir{0};
    Collider* collider = nullptr;  // what the wheel stands on
    float forwardSlip = 0;         // m/s, tyre surface speed minus ground speed along forwardDir
    float sidewaysSlip = 0;        // m/s, ground-relative speed along sidewaysDir
    float force = 0;               // N, the suspension's push
};

class PhysicsWheel : public Component {
    HC_TYPE(PhysicsWheel)
  public:
    float radius = 0.4f;              // m
    float mass = 20;                  // kg, for the wheel's spin inertia
    float suspensionDistance = 0.3f;  // m of travel below the mount point
    JointSpring suspensionSpring;     // 35000 N/m, 4500 N/(m/s), rest half way
    // Grip against slip (m/s) along the tyre and across it; see WheelFrictionCurve.
    WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    Vec3 center{0};         // m, mount point in the object's local space (top of the travel)
    float motorTorque = 0;  // N·m on the axle, + drives forward; read every step
    float brakeTorque = 0;  // N·m, >= 0; read every step
    float steerAngle = 0;   // degrees about the body's up axis, + turns right; read every step

    static void Reflect(TypeBuilder<PhysicsWheel>& b);

    // Revolutions per minute, + rolling forward.
    float rpm() const;
    // The suspension ray found ground this step.
    bool isGrounded() const;
    // Fills `hit` and returns true when grounded.
    bool GetGroundHit(WheelGroundHit& hit) const;
    // The wheel's centre and turn (spin and steer) in the world, for placing its model.
    void GetWorldPose(Vec3& position, Quat& rotation) const;

    // Switched on: joins the nearest RigidBody at or above its object (none: no wheel); off:
    // leaves it.
    void OnSwitchOn() override;
    void OnSwitchOff() override;

  private:
    friend class PhysicsSystem;
    RigidBody* FindBodyInParents() const;
    WheelDesc Desc(const RigidBody& body) const;
    void CopySettings(WheelDesc& d) const;  // everything but the mount point
    void PushInputs(PhysicsWorld& w);
    const WheelModel* Model() const;
    // The world's physics system, looked up once: the drivers read every wheel several times a
    // step.
    PhysicsSystem& System() const;
    mutable PhysicsSystem* system_ = nullptr;
    WheelId wheel_ = kNoId;
    BodyId body_ = kNoId;
};

}  // namespace hc
