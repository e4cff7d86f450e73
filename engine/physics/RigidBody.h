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

    // kg, default 1; zero or less is taken as 0.001 kg.
    float mass() const { return mass_; }
    void SetMass(float kg);
    // Linear drag per second (v *= 1 - drag * dt each step), default 0; negative is taken as 0.
    float drag() const { return drag_; }
    void SetDrag(float d);
    // Angular drag per second, like drag; default 0.05.
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float d);
    // Whether the world's gravity (Physics::gravity, default 9.81 m/s² down) pulls it; default on.
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool g);
    // Kinematic: follows its transform (or MoveKinematic) and pushes dynamic bodies; default off.
    // Switching takes the transform as it stands as the body's pose.
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool k);
    // Freeze flags of PhysicsTypes.h (kFreezePositionX ... kFreezeRotation); default 0 (free).
    uint32_t constraints() const { return constraints_; }
    void SetConstraints(uint32_t c);
    // Metres in the object's local space; default the origin until set.
    Vec3 centerOfMass() const { return centerOfMass_; }
    void SetCenterOfMass(const Vec3& local);
    // Metres, world.
    Vec3 worldCenterOfMass() const;

    // m/s, world. Set before the body exists (switched off, not yet live), it applies on joining.
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    // rad/s about world axes; zero while the body does not exist.
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);
    // m/s of the body's material at a world point (linear plus spin).
    Vec3 VelocityAt(const Vec3& worldPoint) const;
    // Moves a kinematic body to world `p` over the next step (pushing what it meets); a dynamic
    // body and its transform are put there at once. TurnKinematic is the same for rotation.
    void MoveKinematic(const Vec3& p);
    void TurnKinematic(const Quat& q);
    // The body's pose in the physics world (its transform's while the body does not exist).
    Vec3 position() const;
    Quat rotation() const;
    // Force in newtons, world axes; ForceKind says how it is spread (PhysicsTypes.h). Forces act
    // over the next step and are then cleared. The Relative form takes local axes; AtPosition
    // also turns the body about a world point.
    void AddForce(const Vec3& f, ForceKind mode = ForceKind::Force);
    void AddRelativeForce(const Vec3& f, ForceKind mode = ForceKind::Force);
    void AddForceAtPosition(const Vec3& f, const Vec3& worldPoint,
                            ForceKind mode = ForceKind::Force);
    // N·m about world axes.
    void AddTorque(const Vec3& t, ForceKind mode = ForceKind::Force);
    // A push away from world `position` that falls off to nothing at `radius` metres;
    // `upwardsModifier` metres lowers the blast centre so that bodies are lifted too.
    void ApplyExplosion(float force, const Vec3& position, float radius, float upwardsModifier = 0,
                        ForceKind mode = ForceKind::Force);
    // A body at rest long enough sleeps (no simulation cost) until a force, a contact or WakeUp.
    bool IsSleeping() const;
    void WakeUp();

    // Id in the physics world; kNoId while the component is not live.
    BodyId bodyId() const { return body_; }

    // Switched on: the body joins the physics world with the colliders below it; off: it leaves.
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
    uint64_t listOrder_ = 0;      // when it joined the physics system's list
};

}  // namespace hc
