#pragma once
// A rigid body on a game object: the physics world moves it (dynamic) or it follows its transform
// (kinematic). Colliders on its object and children make up its shape.
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class PhysicsSystem;

HC_ENUM_NAMES(ForceKind, {"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3})

class RigidBody : public Component {
    HC_TYPE(RigidBody)
  public:
    static void Reflect(TypeBuilder<RigidBody>& b);

    float mass() const { return mass_; }
    void SetMass(float kg);
    float drag() const { return drag_; }
    void SetDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool g);
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool k);
    // RigidbodyConstraints flags (kFreezePositionX, ... kFreezeRotation).
    uint32_t constraints() const { return constraints_; }
    void SetConstraints(uint32_t c);
    Vec3 centerOfMass() const { return centerOfMass_; }
    void SetCenterOfMass(const Vec3& local);
    Vec3 worldCenterOfMass() const;

    // m/s, world
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    // rad/s, world axes
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);
    Vec3 VelocityAt(const Vec3& worldPoint) const;
    // Moves a kinematic body to `p` by the next step (pushing what it meets); teleports others.
    void MoveKinematic(const Vec3& p);
    void TurnKinematic(const Quat& q);
    Vec3 position() const;
    Quat rotation() const;
    void AddForce(const Vec3& f, ForceKind mode = ForceKind::Force);
    void AddRelativeForce(const Vec3& f, ForceKind mode = ForceKind::Force);
    void AddForceAtPosition(const Vec3& f, const Vec3& worldPoint,
                            ForceKind mode = ForceKind::Force);
    void AddTorque(const Vec3& t, ForceKind mode = ForceKind::Force);
    void ApplyExplosion(float force, const Vec3& position, float radius, float upwardsModifier = 0,
                        ForceKind mode = ForceKind::Force);
    bool IsSleeping() const;
    void WakeUp();

    BodyId bodyId() const { return body_; }

    void OnSwitchOn() override;
    void OnSwitchOff() override;

  private:
    friend class PhysicsSystem;
    PhysicsSystem* System() const;
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    uint32_t constraints_ = 0;
    Vec3 centerOfMass_{0};
    bool centerOfMassSet_ = false;
    Vec3 pendingVelocity_{0};  // set before the body exists
    BodyId body_ = kNoId;
    uint64_t syncedVersion_ = 0;  // transform version last written to or read from the body
};

}  // namespace hc
