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

struct JointSpring {
    float spring = 35000;
    float damper = 4500;
    float targetPosition = 0.5f;
    static void Reflect(TypeBuilder<JointSpring>& b) {
        b.Field("spring", &JointSpring::spring)
            .Field("damper", &JointSpring::damper)
            .Field("targetPosition", &JointSpring::targetPosition);
    }
};

// Ground contact of a wheel in component terms.
struct WheelGroundHit {
    Vec3 point{0}, normal{0}, forwardDir{0}, sidewaysDir{0};
    Collider* collider = nullptr;
    float forwardSlip = 0, sidewaysSlip = 0, force = 0;
};

class PhysicsWheel : public Component {
    HC_TYPE(PhysicsWheel)
  public:
    float radius = 0.4f;
    float mass = 20;
    float suspensionDistance = 0.3f;
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    Vec3 center{0};
    float motorTorque = 0;  // N·m
    float brakeTorque = 0;  // N·m, >= 0
    float steerAngle = 0;   // degrees about the body's up axis

    static void Reflect(TypeBuilder<PhysicsWheel>& b);

    float rpm() const;
    bool isGrounded() const;
    bool GetGroundHit(WheelGroundHit& hit) const;
    void GetWorldPose(Vec3& position, Quat& rotation) const;

    void OnSwitchOn() override;
    void OnSwitchOff() override;

  private:
    friend class PhysicsSystem;
    RigidBody* FindBodyInParents() const;
    WheelDesc Desc(const RigidBody& body) const;
    void CopySettings(WheelDesc& d) const;  // everything but the mount point
    void PushInputs(PhysicsWorld& w);
    const WheelModel* Model() const;
    WheelId wheel_ = kNoId;
    BodyId body_ = kNoId;
};

}  // namespace hc
