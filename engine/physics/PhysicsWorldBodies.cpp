// PhysicsWorld: body state, forces and explosions.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace hc {

// ---- Bodies ----

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    // The record gets a place in the list, a rigid body and an empty compound first, and
    // RebuildBody then runs on the finished record. AddCollider later runs it again whenever a
    // collider joins the body.
    Impl& w = *impl_;
    auto b = std::make_unique<BodyRec>();
    // The id is the slot index. DestroyBody empties a slot without erasing it, so the ids of other
    // bodies stay valid and an old id is not handed out again here.
    b->id = static_cast<BodyId>(w.bodies.size());
    b->desc = desc;
    // Bad numbers would poison the whole world: fall back to safe values instead.
    const Pose& p = desc.pose;
    // A pose that fails the check is dropped whole: a good position is lost along with a bad
    // rotation.
    b->desc.pose = IsUsable(p) ? Pose{p.position, glm::normalize(p.rotation)} : Pose{};
    // The negated comparison also catches NaN, which a plain mass <= 0 test would let through.
    // Masses of 0, -5, NaN and infinity all become 1.
    if (!(desc.mass > 0.0f) || !std::isfinite(desc.mass)) b->desc.mass = 1.0f;
    b->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(b->desc.mass, nullptr, b->compound.get());
    b->rb = std::make_unique<btRigidBody>(info);
    b->rb->setUserIndex(0);
    b->rb->setUserIndex2(static_cast<int>(b->id));
    b->rb->setWorldTransform(ToBt(b->desc.pose));
    b->rb->setInterpolationWorldTransform(ToBt(b->desc.pose));
    b->rb->setSleepingThresholds(0.05f, 0.05f);
    // Group 0 shares no bit with any mask, so Bullet's group and mask test pairs the still empty
    // body with nothing.
    w.world->addRigidBody(b->rb.get(), 0, -1);
    // The reference is taken before the move, which leaves b null. The record itself stays at the
    // same heap address, even when the list grows.
    BodyRec& ref = *b;
    w.bodies.push_back(std::move(b));
    w.RebuildBody(ref);
    return ref.id;
}

// Joints and wheels go first, because a constraint refers to the rigid body and must leave the
// world before that body is freed. The slot of the body is emptied last.
void PhysicsWorld::DestroyBody(BodyId id) {
    Impl& w = *impl_;
    BodyRec* b = w.Body(id);
    if (!b) return;
    // Walking by index stays valid during removal, since RemoveJoint empties slots and never
    // shortens the list.
    for (size_t j = 1; j < w.joints.size(); ++j)
        if (w.joints[j] && (w.joints[j]->a == id || w.joints[j]->b == id))
            RemoveJoint(static_cast<JointId>(j));
    for (size_t i = 1; i < w.wheels.size(); ++i)
        if (w.wheels[i] && w.wheels[i]->Body() == id) RemoveWheel(static_cast<WheelId>(i));
    w.DetachBody(*b);
    // The colliders are freed directly: RemoveCollider would erase from the very list walked here
    // and rebuild the dying body once per collider.
    for (ColliderId c : b->colliders) {
        w.ExitPairsOf(c);
        w.colliders[c].reset();
    }
    w.bodies[id].reset();
}

bool PhysicsWorld::HasBody(BodyId id) const {
    return impl_->Body(id) != nullptr;
}

uint64_t PhysicsWorld::BodyUser(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? b->desc.user : 0;
}

// A kinematic body with a pending target reports that target, not where Bullet has it now.
// Otherwise the result is the body's origin, which differs from the rigid body's own transform
// once the centre of mass is moved.
Pose PhysicsWorld::GetPose(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    if (!b) return {};
    if (b->desc.isKinematic && b->hasTarget) return b->target;
    return FromBt(impl_->BodyOrigin(*b));
}

// Teleports the body at once, whether kinematic or not. An unusable pose is ignored and the old
// one stays.
void PhysicsWorld::SetPose(BodyId id, const Pose& pose) {
    BodyRec* b = impl_->Body(id);
    if (!b || !IsUsable(pose)) return;
    const Pose p{pose.position, glm::normalize(pose.rotation)};
    // Bullet places a rigid body by its centre of mass, while callers give the origin. With no
    // rotation, origin (0, 0, 0) and centre of mass (0, -0.5, 0), the rigid body goes to (0, -0.5,
    // 0).
    const btTransform t = ToBt(p) * Offset(b->centerOfMass);
    b->rb->setWorldTransform(t);
    // Bullet works out a kinematic object's velocity from the gap between these two transforms.
    // Leaving the old one here would turn the teleport into a huge speed.
    b->rb->setInterpolationWorldTransform(t);
    // A target left pending would hide the new pose, as GetPose prefers the target.
    b->hasTarget = false;
    impl_->SyncFollowers(*b, ToBt(p), true);
    b->followersBehind = true;
    // Refreshes the broadphase box now, so that queries made before the next step look for the
    // body in its new place.
    impl_->world->updateSingleAabb(b->rb.get());
    b->rb->activate(true);
}

// A kinematic body only notes the target here, and a later call replaces an earlier one. A dynamic
// body is teleported right away, with its velocities read before and written back after.
void PhysicsWorld::MovePose(BodyId id, const Pose& pose) {
    BodyRec* b = impl_->Body(id);
    if (!b || !IsUsable(pose)) return;
    if (!b->desc.isKinematic) {
        const btVector3 v = b->rb->getLinearVelocity(), av = b->rb->getAngularVelocity();
        SetPose(id, pose);
        b->rb->setLinearVelocity(v);
        b->rb->setAngularVelocity(av);
        return;
    }
    b->target = Pose{pose.position, glm::normalize(pose.rotation)};
    b->hasTarget = true;
}

void PhysicsWorld::MoveKinematic(BodyId id, const Vec3& position) {
    // GetPose returns the pending target, so a MoveKinematic followed by TurnKinematic adds up:
    // the turn reads back the new position and keeps it. An unknown id yields a default pose here,
    // but MovePose then finds no body and does nothing.
    MovePose(id, Pose{position, GetPose(id).rotation});
}

void PhysicsWorld::TurnKinematic(BodyId id, const Quat& rotation) {
    MovePose(id, Pose{GetPose(id).position, rotation});
}

void PhysicsWorld::SetMass(BodyId id, float kg) {
    BodyRec* b = impl_->Body(id);
    // Zero, negative and NaN masses leave the old mass in place, unlike CreateBody, which replaces
    // them with 1.
    if (!b || !(kg > 0.0f)) return;
    b->desc.mass = kg;
    impl_->RebuildBody(*b);
}

float PhysicsWorld::Mass(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? b->desc.mass : 0.0f;
}

void PhysicsWorld::SetDrag(BodyId id, float v) {
    // The argument order matters: std::max returns its first argument when the comparison fails,
    // so a NaN drag becomes 0 just as a negative one does.
    if (BodyRec* b = impl_->Body(id)) b->desc.drag = std::max(0.0f, v);
}
float PhysicsWorld::Drag(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? b->desc.drag : 0.0f;
}
void PhysicsWorld::SetAngularDrag(BodyId id, float v) {
    if (BodyRec* b = impl_->Body(id)) b->desc.angularDrag = std::max(0.0f, v);
}
float PhysicsWorld::AngularDrag(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? b->desc.angularDrag : 0.0f;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool on) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->desc.useGravity == on) return;
    b->desc.useGravity = on;
    // The flag alone is not enough. It stops the world from handing its gravity to the body, but
    // the body keeps the gravity it already stores, so that value is set as well.
    if (on) {
        b->rb->setFlags(b->rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b->rb->setGravity(impl_->world->getGravity());
    } else {
        b->rb->setFlags(b->rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b->rb->setGravity(btVector3(0, 0, 0));
    }
    // A sleeping body would otherwise hang in place after gravity is switched on.
    b->rb->activate(true);
}
bool PhysicsWorld::UseGravity(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b && b->desc.useGravity;
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->desc.isKinematic == kinematic) return;
    // A pending target is applied before the flag changes. Once the body is dynamic GetPose no
    // longer reads the target, and the body would seem to jump back to where it was before the
    // move.
    if (b->hasTarget) SetPose(id, b->target);
    b->desc.isKinematic = kinematic;
    impl_->RebuildBody(*b);
}
bool PhysicsWorld::IsKinematic(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b && b->desc.isKinematic;
}

void PhysicsWorld::SetCollisionGroup(BodyId id, int group) {
    BodyRec* b = impl_->Body(id);
    if (!b) return;
    // Zero and negative groups are all stored as 0, and CollisionGroup reads them back the same
    // way.
    b->rb->setUserIndex3(group > 0 ? group : 0);
    // Pairs found before the change are dropped and found again through the filter.
    if (btBroadphaseProxy* proxy = b->rb->getBroadphaseHandle())
        impl_->world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
            proxy, impl_->dispatcher.get());
}
int PhysicsWorld::CollisionGroup(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b && b->rb->getUserIndex3() > 0 ? b->rb->getUserIndex3() : 0;
}

void PhysicsWorld::SetConstraints(BodyId id, uint32_t flags) {
    BodyRec* b = impl_->Body(id);
    if (!b) return;
    b->desc.constraints = flags;
    impl_->RebuildBody(*b);
}
uint32_t PhysicsWorld::Constraints(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? b->desc.constraints : 0;
}

void PhysicsWorld::SetCenterOfMass(BodyId id, const Vec3& local) {
    BodyRec* b = impl_->Body(id);
    if (!b) return;
    if (b->centerOfMass == local) {
        // The same value leaves a sleeping body asleep. An awake one stays awake and starts the
        // step with fresh contact points, as the full rebuild this replaces always gave it: the
        // street cars' braking in a queue depends on the contact points not carrying over.
        if (b->rb->isActive()) {
            // isActive is also true for a body that is about to fall asleep. Forcing the state and
            // clearing the timer pulls it back, so an awake body given the same value every step
            // does not doze off.
            b->rb->forceActivationState(ACTIVE_TAG);
            b->rb->setDeactivationTime(0);
            if (btBroadphaseProxy* proxy = b->rb->getBroadphaseHandle())
                impl_->world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
                    proxy, impl_->dispatcher.get());
        }
        return;
    }
    // The origin must be read before centerOfMass changes, because it is worked out from the old
    // offset. With no rotation, origin (0, 1, 0) and a new centre (0, -0.5, 0), the rigid body
    // moves to (0, 0.5, 0) while the origin stays put.
    const btTransform origin = impl_->BodyOrigin(*b);
    b->centerOfMass = local;
    b->rb->setWorldTransform(origin * Offset(local));
    impl_->RebuildBody(*b);
}
Vec3 PhysicsWorld::CenterOfMass(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? b->centerOfMass : Vec3(0.0f);
}
Vec3 PhysicsWorld::WorldCenterOfMass(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? FromBt(b->rb->getCenterOfMassPosition()) : Vec3(0.0f);
}

void PhysicsWorld::SetVelocity(BodyId id, const Vec3& v) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->desc.isKinematic || !IsFinite(v)) return;
    // The linear factor is applied by hand because setLinearVelocity stores what it is given. With
    // factor (1, 0, 1), a velocity of (3, 4, 0) becomes (3, 0, 0), so a locked axis stays still.
    b->rb->setLinearVelocity(ToBt(v) * b->rb->getLinearFactor());
    b->rb->activate(true);
}
Vec3 PhysicsWorld::Velocity(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? FromBt(b->rb->getLinearVelocity()) : Vec3(0.0f);
}
void PhysicsWorld::SetAngularVelocity(BodyId id, const Vec3& w) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->desc.isKinematic || !IsFinite(w)) return;
    b->rb->setAngularVelocity(ToBt(w) * b->rb->getAngularFactor());
    b->rb->activate(true);
}
Vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? FromBt(b->rb->getAngularVelocity()) : Vec3(0.0f);
}
Vec3 PhysicsWorld::PointVelocity(BodyId id, const Vec3& p) const {
    const BodyRec* b = impl_->Body(id);
    if (!b) return Vec3(0.0f);
    // Adds the spin's share, angular velocity cross offset from the centre of mass. Velocity (1,
    // 0, 0), spin (0, 2, 0) and offset (0, 0, 1) give (3, 0, 0).
    return FromBt(b->rb->getVelocityInLocalPoint(ToBt(p) - b->rb->getCenterOfMassPosition()));
}
// The mass an impulse at p along dir has to push against. dir must have unit length, since k grows
// with the square of its length. A kinematic body counts as infinitely heavy.
float PhysicsWorld::EffectiveMass(BodyId id, const Vec3& p, const Vec3& dir) const {
    const BodyRec* b = impl_->Body(id);
    if (!b || b->desc.isKinematic) return math::kInfinity;
    const btRigidBody& rb = *b->rb;
    const btVector3 d = ToBt(dir);
    const btVector3 rn = (ToBt(p) - rb.getCenterOfMassPosition()).cross(d) * rb.getAngularFactor();
    // The first term is the resistance to sliding, the second to turning. For 1000 kg pushed
    // through the centre, k is 0.001 and the result 1000. If the turning term adds another 0.001,
    // the result is 500.
    const float k = rb.getInvMass() * (d * rb.getLinearFactor()).dot(d) +
                    rn.dot(rb.getInvInertiaTensorWorld() * rn);
    // k is 0 when the locked axes leave no way to move along dir.
    return k > 0 ? 1.0f / k : math::kInfinity;
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b && !b->desc.isKinematic && !b->rb->isActive();
}
void PhysicsWorld::WakeUp(BodyId id) {
    if (BodyRec* b = impl_->Body(id)) b->rb->activate(true);
}
void PhysicsWorld::SetRestSpeeds(BodyId id, float linear, float angular) {
    if (BodyRec* b = impl_->Body(id))
        b->rb->setSleepingThresholds(std::max(linear, 0.0f), std::max(angular, 0.0f));
}
void PhysicsWorld::PutToSleep(BodyId id) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->desc.isKinematic) return;
    // Clearing the velocities keeps the body from resuming its old motion when something wakes it.
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
    b->rb->setActivationState(ISLAND_SLEEPING);
}
void PhysicsWorld::SetRollingFriction(BodyId id, float friction) {
    BodyRec* b = impl_->Body(id);
    if (!b) return;
    const float f = std::isfinite(friction) ? std::max(friction, 0.0f) : 0.0f;
    b->rb->setRollingFriction(f);
    b->rb->setSpinningFriction(f);
}

// Force and Acceleration gather until the step uses them, while Impulse and VelocityChange alter
// the velocity at once. The second of each pair is multiplied by the mass, which Bullet divides
// out again: at 2 kg, a change of 3 becomes an impulse of 6 and gives a speed of 3.
void PhysicsWorld::AddForce(BodyId id, const Vec3& f, ForceKind mode) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->desc.isKinematic || !IsFinite(f)) return;
    btRigidBody& rb = *b->rb;
    const btVector3 v = ToBt(f);
    const float m = b->desc.mass;
    switch (mode) {
        case ForceKind::Force:
            rb.applyCentralForce(v);
            break;
        case ForceKind::Acceleration:
            rb.applyCentralForce(v * m);
            break;
        case ForceKind::Impulse:
            rb.applyCentralImpulse(v);
            break;
        case ForceKind::VelocityChange:
            rb.applyCentralImpulse(v * m);
            break;
    }
    rb.activate(true);
}

void PhysicsWorld::AddForceAtPosition(BodyId id, const Vec3& f, const Vec3& p, ForceKind mode) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->desc.isKinematic || !IsFinite(f) || !IsFinite(p)) return;
    btRigidBody& rb = *b->rb;
    // Bullet wants the offset from the centre of mass, not a world point. A push that misses the
    // centre also turns the body.
    const btVector3 rel = ToBt(p) - rb.getCenterOfMassPosition();
    const btVector3 v = ToBt(f);
    const float m = b->desc.mass;
    switch (mode) {
        case ForceKind::Force:
            rb.applyForce(v, rel);
            break;
        case ForceKind::Acceleration:
            rb.applyForce(v * m, rel);
            break;
        case ForceKind::Impulse:
            rb.applyImpulse(v, rel);
            break;
        case ForceKind::VelocityChange:
            rb.applyImpulse(v * m, rel);
            break;
    }
    rb.activate(true);
}

// Unlike AddForceAtPosition this neither wakes the body nor acts on a sleeping one, so a force
// applied every step does not keep a resting body awake.
void PhysicsWorld::AddHoldingForce(BodyId id, const Vec3& f, const Vec3& p) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->desc.isKinematic || !IsFinite(f) || !IsFinite(p) || !b->rb->isActive()) return;
    b->rb->applyForce(ToBt(f), ToBt(p) - b->rb->getCenterOfMassPosition());
}

void PhysicsWorld::AddTorque(BodyId id, const Vec3& t, ForceKind mode) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->desc.isKinematic || !IsFinite(t)) return;
    btRigidBody& rb = *b->rb;
    btVector3 v = ToBt(t);
    // Acceleration and velocity change ignore the inertia, as their linear versions ignore mass.
    const btMatrix3x3 inertia = rb.getInvInertiaTensorWorld().inverse();
    switch (mode) {
        case ForceKind::Force:
            rb.applyTorque(v);
            break;
        case ForceKind::Acceleration:
            rb.applyTorque(inertia * v);
            break;
        case ForceKind::Impulse:
            rb.applyTorqueImpulse(v);
            break;
        case ForceKind::VelocityChange:
            // setAngularVelocity does not apply the angular factor, unlike the torque calls above,
            // so locked axes are masked here.
            rb.setAngularVelocity(rb.getAngularVelocity() + v * rb.getAngularFactor());
            break;
    }
    rb.activate(true);
}

// The push fades linearly from full strength at distance 0 to nothing at the radius. With radius
// 10, distance 4 and force 500, the scale is 0.6 and the push 300.
void PhysicsWorld::ApplyExplosion(BodyId id, float force, const Vec3& position, float radius,
                                  float upwardsModifier, ForceKind mode) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->desc.isKinematic || !(radius > 0.0f) || !std::isfinite(force) ||
        !IsFinite(position) || !std::isfinite(upwardsModifier))
        return;
    const Vec3 com = FromBt(b->rb->getCenterOfMassPosition());
    float distance = glm::length(com - position);
    // With colliders, the distance is to the nearest surface instead of the centre, so a large
    // body is hit as soon as its edge is in range.
    if (!b->children.empty()) {
        distance = math::kInfinity;
        const btTransform& t = b->rb->getWorldTransform();
        for (int i = 0; i < b->compound->getNumChildShapes(); ++i) {
            // The cast relies on compound children being convex: meshes and triggers on a body get
            // objects of their own instead.
            auto* shape = static_cast<const btConvexShape*>(b->compound->getChildShape(i));
            btGjkEpaSolver2::sResults res;
            const float d = btGjkEpaSolver2::SignedDistance(
                ToBt(position), 0, shape, t * b->compound->getChildTransform(i), res);
            // The distance is negative inside a shape. Clamping it to 0 gives full strength there
            // and never more.
            distance = std::min(distance, std::max(0.0f, d));
        }
    }
    if (distance > radius) return;
    const float scale = 1.0f - distance / radius;
    // Lowering the source affects the direction only, not the distance. A blast at the origin with
    // modifier 4 and a body at (3, 0, 0) push along (0.6, 0.8, 0).
    const Vec3 from = position - Vec3(0, upwardsModifier, 0);
    Vec3 dir = math::Normalize(com - from);
    // When the centre of mass lies exactly on the lowered source there is no direction to take, so
    // the push goes up.
    if (dir == Vec3(0.0f)) dir = math::kUp;
    AddForce(id, dir * (force * scale), mode);
}

std::vector<BodyId> PhysicsWorld::Bodies() const {
    std::vector<BodyId> out;
    for (auto& b : impl_->bodies)
        if (b) out.push_back(b->id);
    return out;
}

}  // namespace hc
