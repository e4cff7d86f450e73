/*
 * Component front end to a body in the physics world, reached by the id body_. Setters keep their
 * value in the component where it has to outlive the body, and forward it when a body is present;
 * forces and spin are only forwarded, so without a body they are lost. Getters ask the physics
 * world first and fall back to the transform, the pending velocity or zero. OnEnable and OnDisable
 * hand the component to the physics system, which adds or removes the body.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/Physics.h"

namespace hc {

// Properties are bound to getter and setter pairs rather than to fields, so velocity reads the
// live body when there is one and the pending value when there is not.
void Rigidbody::Reflect(TypeBuilder<Rigidbody>& b) {
    b.Base<Behaviour>()
        .Property("mass", &Rigidbody::mass, &Rigidbody::SetMass)
        .Property("drag", &Rigidbody::drag, &Rigidbody::SetDrag)
        .Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag)
        .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity)
        .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetKinematic)
        .Property("constraints", &Rigidbody::constraints, &Rigidbody::SetConstraints)
        .Property("velocity", &Rigidbody::velocity, &Rigidbody::SetVelocity, kState)
        .Method("SetKinematic", &Rigidbody::SetKinematic)
        .Method("SetUseGravity", &Rigidbody::SetUseGravity);
}

PhysicsSystem* Rigidbody::System() const { return &PhysicsSystem::Of(world()); }

// Guards a call on the physics world: without a body the statement is skipped and nothing is
// queued. It declares pw in its own block, so the name does not leak into the method.
#define HC_WITH_BODY(stmt)                              \
    if (body_ != kNoId) {                               \
        PhysicsWorld& pw = System()->world();           \
        stmt;                                           \
    }

void Rigidbody::SetMass(float kg) {
    mass_ = kg > 0 ? kg : 1e-3f;
    HC_WITH_BODY(pw.SetMass(body_, mass_));
}
void Rigidbody::SetDrag(float d) {
    // With 0 as the first argument, std::max returns 0 for NaN as well as for negatives: -0.5
    // becomes 0, 0.2 stays 0.2.
    drag_ = std::max(0.0f, d);
    HC_WITH_BODY(pw.SetDrag(body_, drag_));
}
void Rigidbody::SetAngularDrag(float d) {
    angularDrag_ = std::max(0.0f, d);
    HC_WITH_BODY(pw.SetAngularDrag(body_, angularDrag_));
}
void Rigidbody::SetUseGravity(bool g) {
    useGravity_ = g;
    HC_WITH_BODY(pw.SetUseGravity(body_, g));
}
void Rigidbody::SetKinematic(bool k) {
    // Returns before syncedVersion_ is touched, so a repeated call does not hide a transform
    // change still waiting to be passed on.
    if (isKinematic_ == k) return;
    isKinematic_ = k;
    HC_WITH_BODY(pw.SetKinematic(body_, k));
    // The body takes over from (or hands back to) the transform as it stands now.
    syncedVersion_ = transform().version();
}
void Rigidbody::SetConstraints(uint32_t c) {
    constraints_ = c;
    HC_WITH_BODY(pw.SetConstraints(body_, c));
}
void Rigidbody::SetCenterOfMass(const Vec3& local) {
    centerOfMass_ = local;
    centerOfMassSet_ = true;
    HC_WITH_BODY(pw.SetCenterOfMass(body_, local));
}
Vec3 Rigidbody::worldCenterOfMass() const {
    // Without a body the stored local centre is carried through the transform; with one, the
    // physics world's own value is used.
    if (body_ == kNoId) return transform().TransformPoint(centerOfMass_);
    return System()->world().WorldCenterOfMass(body_);
}

Vec3 Rigidbody::velocity() const {
    // The pending value is either the last one set or the one saved by OnDisable.
    if (body_ == kNoId) return pendingVelocity_;
    return System()->world().Velocity(body_);
}
void Rigidbody::SetVelocity(const Vec3& v) {
    pendingVelocity_ = v;
    HC_WITH_BODY(pw.SetVelocity(body_, v));
}
Vec3 Rigidbody::angularVelocity() const {
    if (body_ == kNoId) return Vec3{0};
    return System()->world().AngularVelocity(body_);
}
void Rigidbody::SetAngularVelocity(const Vec3& w) { HC_WITH_BODY(pw.SetAngularVelocity(body_, w)); }
Vec3 Rigidbody::GetPointVelocity(const Vec3& p) const {
    if (body_ == kNoId) return Vec3{0};
    return System()->world().PointVelocity(body_, p);
}

void Rigidbody::MovePosition(const Vec3& p) {
    if (body_ == kNoId) {
        // With no body to move, the transform alone holds the pose, and syncedVersion_ is left as
        // it was.
        transform().SetPosition(p);
        return;
    }
    PhysicsWorld& pw = System()->world();
    pw.MovePosition(body_, p);
    if (!isKinematic_) {
        // A dynamic body is there at once: keep the transform in step.
        transform().SetPosition(p);
        syncedVersion_ = transform().version();
    }
}

// Same three cases as MovePosition: no body turns the transform only, a kinematic body is only
// asked to turn, and a dynamic one has its transform turned along with it.
void Rigidbody::MoveRotation(const Quat& q) {
    if (body_ == kNoId) {
        transform().SetRotation(q);
        return;
    }
    PhysicsWorld& pw = System()->world();
    pw.MoveRotation(body_, q);
    if (!isKinematic_) {
        transform().SetRotation(q);
        // Has to follow SetRotation; taken earlier, the version would be out of date and this turn
        // would look like a new change to the transform.
        syncedVersion_ = transform().version();
    }
}

Vec3 Rigidbody::position() const {
    return body_ == kNoId ? transform().position() : System()->world().GetPose(body_).position;
}
Quat Rigidbody::rotation() const {
    return body_ == kNoId ? transform().rotation() : System()->world().GetPose(body_).rotation;
}

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) { HC_WITH_BODY(pw.AddForce(body_, f, mode)); }
void Rigidbody::AddRelativeForce(const Vec3& f, ForceMode mode) {
    // rotation() reads the body's pose here, since the macro has already checked that it exists,
    // so the force follows the simulated rotation even if the transform differs.
    HC_WITH_BODY(pw.AddForce(body_, rotation() * f, mode));
}
void Rigidbody::AddForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
    HC_WITH_BODY(pw.AddForceAtPosition(body_, f, p, mode));
}
void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) { HC_WITH_BODY(pw.AddTorque(body_, t, mode)); }
void Rigidbody::AddExplosionForce(float force, const Vec3& position, float radius, float up, ForceMode mode) {
    HC_WITH_BODY(pw.AddExplosionForce(body_, force, position, radius, up, mode));
}
// Without a body the answer is false, and the short circuit keeps the physics system from being
// asked.
bool Rigidbody::IsSleeping() const { return body_ != kNoId && System()->world().IsSleeping(body_); }
void Rigidbody::WakeUp() { HC_WITH_BODY(pw.WakeUp(body_)); }

#undef HC_WITH_BODY

void Rigidbody::OnEnable() { System()->AddBody(*this); }
void Rigidbody::OnDisable() {
    // Has to come before RemoveBody, while the body can still be asked. A body moving at (3, 0, 0)
    // leaves that value in pendingVelocity_, replacing whatever was last set.
    if (body_ != kNoId) pendingVelocity_ = System()->world().Velocity(body_);
    System()->RemoveBody(*this);
}

}  // namespace hc
