/*
 * Connects a wheel component's editable fields to the WheelModel that the physics world simulates.
 * Settings flow one way: Desc gives the full description including the mount point, and PushInputs
 * later refreshes the rest together with the motor, brake and steering inputs. Readings flow back
 * through Model, which looks the wheel up by id on each call instead of keeping a pointer, so the
 * readers must cope with getting none. Switching on or off goes through PhysicsSystem, a friend
 * that can reach the private ids and helpers.
 */
#include "engine/physics/PhysicsWheel.h"

#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"

namespace hc {

// Keys missing from the JSON leave the curve's current values in place, so a partial object
// overrides just what it names. An unknown key is reported and skipped, and the remaining keys are
// still read.
template <>
struct Codec<WheelFrictionCurve> {
    static void Read(const json& j, WheelFrictionCurve& v, ReadContext& c) {
        if (!j.is_object()) return c.Error("expected an object of friction curve fields");
        for (auto it = j.begin(); it != j.end(); ++it) {
            auto s = c.At(it.key());
            float* f = it.key() == "extremumSlip"     ? &v.extremumSlip
                       : it.key() == "extremumValue"  ? &v.extremumValue
                       : it.key() == "asymptoteSlip"  ? &v.asymptoteSlip
                       : it.key() == "asymptoteValue" ? &v.asymptoteValue
                       : it.key() == "stiffness"      ? &v.stiffness
                                                      : nullptr;
            if (!f) {
                c.Error("unknown field of a friction curve");
                continue;
            }
            Codec<float>::Read(it.value(), *f, c);
        }
    }
    static json Write(const WheelFrictionCurve& v, WriteContext&) {
        return {{"extremumSlip", v.extremumSlip},
                {"extremumValue", v.extremumValue},
                {"asymptoteSlip", v.asymptoteSlip},
                {"asymptoteValue", v.asymptoteValue},
                {"stiffness", v.stiffness}};
    }
    static void Remap(WheelFrictionCurve&, RemapContext&) {}
};

void PhysicsWheel::Reflect(TypeBuilder<PhysicsWheel>& b) {
    b.Base<Component>()
        .Field("radius", &PhysicsWheel::radius)
        .Field("mass", &PhysicsWheel::mass)
        .Field("suspensionDistance", &PhysicsWheel::suspensionDistance)
        .Field("suspensionSpring", &PhysicsWheel::suspensionSpring)
        .Field("forwardFriction", &PhysicsWheel::forwardFriction)
        .Field("sidewaysFriction", &PhysicsWheel::sidewaysFriction)
        .Field("center", &PhysicsWheel::center)
        .Field("motorTorque", &PhysicsWheel::motorTorque)
        .Field("brakeTorque", &PhysicsWheel::brakeTorque)
        .Field("steerAngle", &PhysicsWheel::steerAngle);
}

RigidBody* PhysicsWheel::FindBodyInParents() const {
    return sceneObject().FindInParents<RigidBody>();
}

// Leaves d.center as it was, which lets PushInputs run this on a live model's description without
// moving the mount.
void PhysicsWheel::CopySettings(WheelDesc& d) const {
    d.radius = radius;
    d.mass = mass;
    d.suspensionDistance = suspensionDistance;
    d.spring = suspensionSpring.spring;
    d.damper = suspensionSpring.damper;
    d.targetPosition = suspensionSpring.targetPosition;
    d.forwardFriction = forwardFriction;
    d.sidewaysFriction = sidewaysFriction;
}

WheelDesc PhysicsWheel::Desc(const RigidBody& body) const {
    WheelDesc d;
    Vec3 world = transform().LocalToWorldPoint(center);
    // World offset from the body, turned into the body's frame. With the body at (10, 0, 0) and
    // the mount at (11, 0, 2), the offset is (1, 0, 2); a body turned +90 degrees about Y makes
    // that (-2, 0, 1).
    d.center = glm::inverse(body.transform().rotation()) * (world - body.transform().position());
    CopySettings(d);
    return d;
}

void PhysicsWheel::PushInputs(PhysicsWorld& w) {
    WheelModel* m = w.Wheel(wheel_);
    if (!m) return;
    // Settings may change while driving (tyres loosen after a crash), so all but the mount
    // point are refreshed every step.
    CopySettings(m->Desc());
    m->motorTorque = motorTorque;
    // A negative torque counts as no braking: -50 reaches the model as 0, while the component's
    // field keeps -50.
    m->brakeTorque = std::max(0.0f, brakeTorque);
    m->steerAngle = steerAngle;
    m->enabled = true;
}

PhysicsSystem& PhysicsWheel::System() const {
    // A world keeps its systems until it goes, after its objects.
    if (!system_) system_ = &PhysicsSystem::Of(world());
    return *system_;
}

const WheelModel* PhysicsWheel::Model() const {
    // Without an id there is nothing to find, so the system lookup is skipped too.
    if (wheel_ == kNoId) return nullptr;
    return System().world().Wheel(wheel_);
}

// 0 also stands for a wheel with no model, not just one at rest.
float PhysicsWheel::rpm() const {
    const WheelModel* m = Model();
    return m ? m->Rpm() : 0.0f;
}

bool PhysicsWheel::isGrounded() const {
    const WheelModel* m = Model();
    return m && m->IsGrounded();
}

bool PhysicsWheel::GetGroundHit(WheelGroundHit& hit) const {
    const WheelModel* m = Model();
    WheelHit h;
    // On failure the caller's hit keeps its old contents, so check the result before reading it.
    if (!m || !m->GetGroundHit(h)) return false;
    hit.point = h.point;
    hit.normal = h.normal;
    hit.forwardDir = h.forwardDir;
    hit.sidewaysDir = h.sidewaysDir;
    hit.collider = System().FromUser(h.colliderUser);
    hit.forwardSlip = h.forwardSlip;
    hit.sidewaysSlip = h.sidewaysSlip;
    hit.force = h.force;
    return true;
}

void PhysicsWheel::GetWorldPose(Vec3& position, Quat& rotation) const {
    if (const WheelModel* m = Model()) {
        m->GetWorldPose(position, rotation);
        return;
    }
    // With no model, the wheel is placed at its mount point, the top of the travel, with the
    // object's own rotation and no spin or steer added.
    position = transform().LocalToWorldPoint(center);
    rotation = transform().rotation();
}

void PhysicsWheel::OnSwitchOn() {
    System().AddWheel(*this);
}
void PhysicsWheel::OnSwitchOff() {
    System().RemoveWheel(*this);
}

void JointSpring::Reflect(TypeBuilder<JointSpring>& b) {
    b.Field("spring", &JointSpring::spring)
        .Field("damper", &JointSpring::damper)
        .Field("targetPosition", &JointSpring::targetPosition);
}

}  // namespace hc
