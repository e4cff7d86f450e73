/*
 * Lets a scene component steer a body in the physics world through the id body_, which stays kNoId
 * while there is no body. Settings such as mass and drag are kept in the component and also handed
 * to a live body, so they can be set in either state. Reads of pose and velocity come from the
 * body while it exists, otherwise from the transform or the stored velocity. syncedVersion_
 * records which transform version the body already agrees with, so code that moves both has to
 * update it last.
 */
#include "engine/physics/RigidBody.h"

#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"

namespace hc {

// Writes go through the setters, so a reflected value gets the same clamping as one set from code
// and reaches a live body too.
void RigidBody::Reflect(TypeBuilder<RigidBody>& b) {
    b.Base<Component>()
        .Property("mass", &RigidBody::mass, &RigidBody::SetMass)
        .Property("drag", &RigidBody::drag, &RigidBody::SetDrag)
        .Property("angularDrag", &RigidBody::angularDrag, &RigidBody::SetAngularDrag)
        .Property("useGravity", &RigidBody::useGravity, &RigidBody::SetUseGravity)
        .Property("isKinematic", &RigidBody::isKinematic, &RigidBody::SetKinematic)
        .Property("constraints", &RigidBody::constraints, &RigidBody::SetConstraints)
        .Property("velocity", &RigidBody::velocity, &RigidBody::SetVelocity, kState)
        .Method("SetKinematic", &RigidBody::SetKinematic)
        .Method("SetUseGravity", &RigidBody::SetUseGravity);
}

PhysicsSystem* RigidBody::System() const {
    return &PhysicsSystem::Of(world());
}

// Runs stmt with pw bound to the physics world, but only while a body exists; System() is not
// called otherwise. The statement sees the caller's parameters, and its result is dropped.
#define HC_WITH_BODY(stmt)                    \
    if (body_ != kNoId) {                     \
        PhysicsWorld& pw = System()->world(); \
        stmt;                                 \
    }

void RigidBody::SetMass(float kg) {
    // The test is written so that NaN fails it as well: 0, -2 and NaN all become 0.001.
    mass_ = kg > 0 ? kg : 1e-3f;
    HC_WITH_BODY(pw.SetMass(body_, mass_));
}
void RigidBody::SetDrag(float d) {
    drag_ = std::max(0.0f, d);
    HC_WITH_BODY(pw.SetDrag(body_, drag_));
}
void RigidBody::SetAngularDrag(float d) {
    angularDrag_ = std::max(0.0f, d);
    HC_WITH_BODY(pw.SetAngularDrag(body_, angularDrag_));
}
void RigidBody::SetUseGravity(bool g) {
    useGravity_ = g;
    HC_WITH_BODY(pw.SetUseGravity(body_, g));
}
void RigidBody::SetKinematic(bool k) {
    // Setting the same value again must leave syncedVersion_ alone, or a transform change not yet
    // passed on would be marked as synced.
    if (isKinematic_ == k) return;
    isKinematic_ = k;
    HC_WITH_BODY(pw.SetKinematic(body_, k));
    // The body takes over from (or hands back to) the transform as it stands now.
    syncedVersion_ = transform().version();
}
void RigidBody::SetConstraints(uint32_t c) {
    constraints_ = c;
    HC_WITH_BODY(pw.SetConstraints(body_, c));
}
void RigidBody::SetCenterOfMass(const Vec3& local) {
    centerOfMass_ = local;
    // Tells a centre that was asked for from the default, even when the one given is the origin.
    centerOfMassSet_ = true;
    HC_WITH_BODY(pw.SetCenterOfMass(body_, local));
}
Vec3 RigidBody::worldCenterOfMass() const {
    if (body_ == kNoId) return transform().LocalToWorldPoint(centerOfMass_);
    return System()->world().WorldCenterOfMass(body_);
}

Vec3 RigidBody::velocity() const {
    if (body_ == kNoId) return pendingVelocity_;
    return System()->world().Velocity(body_);
}
void RigidBody::SetVelocity(const Vec3& v) {
    // Stored even with a live body, though velocity() reads it only without one; OnSwitchOff
    // overwrites it with the body's own value.
    pendingVelocity_ = v;
    HC_WITH_BODY(pw.SetVelocity(body_, v));
}
Vec3 RigidBody::angularVelocity() const {
    if (body_ == kNoId) return Vec3{0};
    return System()->world().AngularVelocity(body_);
}
void RigidBody::SetAngularVelocity(const Vec3& w) {
    // Spin has no stored counterpart, so without a body this call has no effect.
    HC_WITH_BODY(pw.SetAngularVelocity(body_, w));
}
Vec3 RigidBody::VelocityAt(const Vec3& p) const {
    if (body_ == kNoId) return Vec3{0};
    return System()->world().PointVelocity(body_, p);
}

void RigidBody::MoveKinematic(const Vec3& p) {
    if (body_ == kNoId) {
        transform().SetPosition(p);
        return;
    }
    PhysicsWorld& pw = System()->world();
    pw.MoveKinematic(body_, p);
    // A kinematic body gets there during the next step, so its transform is left alone here.
    if (!isKinematic_) {
        // A dynamic body is there at once: keep the transform in step.
        transform().SetPosition(p);
        // Read after SetPosition, so that the version covers this write and it is not taken for an
        // outside move.
        syncedVersion_ = transform().version();
    }
}

void RigidBody::TurnKinematic(const Quat& q) {
    if (body_ == kNoId) {
        transform().SetRotation(q);
        return;
    }
    PhysicsWorld& pw = System()->world();
    pw.TurnKinematic(body_, q);
    if (!isKinematic_) {
        transform().SetRotation(q);
        syncedVersion_ = transform().version();
    }
}

Vec3 RigidBody::position() const {
    return body_ == kNoId ? transform().position() : System()->world().GetPose(body_).position;
}
Quat RigidBody::rotation() const {
    return body_ == kNoId ? transform().rotation() : System()->world().GetPose(body_).rotation;
}

void RigidBody::AddForce(const Vec3& f, ForceKind mode) {
    HC_WITH_BODY(pw.AddForce(body_, f, mode));
}
void RigidBody::AddRelativeForce(const Vec3& f, ForceKind mode) {
    // Turns the force from local to world axes by the body's present rotation: with a quarter turn
    // about z, (1, 0, 0) is applied as (0, 1, 0).
    HC_WITH_BODY(pw.AddForce(body_, rotation() * f, mode));
}
void RigidBody::AddForceAtPosition(const Vec3& f, const Vec3& p, ForceKind mode) {
    HC_WITH_BODY(pw.AddForceAtPosition(body_, f, p, mode));
}
void RigidBody::AddTorque(const Vec3& t, ForceKind mode) {
    HC_WITH_BODY(pw.AddTorque(body_, t, mode));
}
void RigidBody::ApplyExplosion(float force, const Vec3& position, float radius, float up,
                               ForceKind mode) {
    HC_WITH_BODY(pw.ApplyExplosion(body_, force, position, radius, up, mode));
}
bool RigidBody::IsSleeping() const {
    return body_ != kNoId && System()->world().IsSleeping(body_);
}
void RigidBody::WakeUp() {
    HC_WITH_BODY(pw.WakeUp(body_));
}

#undef HC_WITH_BODY

void RigidBody::OnSwitchOn() {
    System()->AddBody(*this);
}
void RigidBody::OnSwitchOff() {
    // Read before RemoveBody, while the id still names the body; velocity() returns this value
    // once the id is cleared. Spin is not kept.
    if (body_ != kNoId) pendingVelocity_ = System()->world().Velocity(body_);
    System()->RemoveBody(*this);
}

}  // namespace hc
