// PhysicsWorld: colliders, ground tiles, wheels and joints.
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace hc {

// ---- Colliders ----

namespace {

// Rejects what would put NaNs into the broadphase or read outside a mesh.
bool ValidShape(const ColliderDesc& d) {
    // The rotation is also checked for length because callers normalize it afterwards, and a
    // quaternion near zero has no direction to keep.
    if (!IsFinite(d.center) || !IsFinite(d.size) || !std::isfinite(d.radius) ||
        !std::isfinite(d.height) || !std::isfinite(d.rotation.w) ||
        !IsFinite(Vec3(d.rotation.x, d.rotation.y, d.rotation.z)) ||
        glm::length(d.rotation) < 1e-6f)
        return false;
    if (d.shape != ColliderShape::Mesh) return true;
    // Fewer than three indices do not make a single triangle. The vertex data is read only after
    // this test, so a missing mesh is never dereferenced.
    if (!d.mesh || d.mesh->indices.size() < 3) return false;
    for (uint32_t i : d.mesh->indices)
        if (i >= d.mesh->vertices.size()) return false;
    for (const Vec3& v : d.mesh->vertices)
        if (!IsFinite(v)) return false;
    return true;
}

}  // namespace

// With kNoId as the body the collider is static and its centre and rotation are world values.
// Otherwise they are relative to the body's origin. Failure returns kNoId and leaves the world
// unchanged.
ColliderId PhysicsWorld::AddCollider(BodyId body, const ColliderDesc& desc) {
    Impl& w = *impl_;
    BodyRec* b = nullptr;
    // An unknown body is refused here, so that a stale id does not quietly produce a static
    // collider.
    if (body != kNoId && !(b = w.Body(body))) return kNoId;
    if (!ValidLayer(desc.layer) || !ValidShape(desc)) return kNoId;
    auto c = std::make_unique<ColliderRec>();
    // The id is the slot index, and removal empties the slot without shifting the others.
    c->id = static_cast<ColliderId>(w.colliders.size());
    c->body = body;
    c->desc = desc;
    c->desc.rotation = glm::normalize(desc.rotation);
    c->shape = w.MakeShape(*c);
    ColliderRec& ref = *c;
    w.colliders.push_back(std::move(c));
    if (b) {
        b->colliders.push_back(ref.id);
        w.RebuildBody(*b);
    } else {
        w.AddStaticObject(ref);
    }
    return ref.id;
}

void PhysicsWorld::RemoveCollider(ColliderId id) {
    Impl& w = *impl_;
    ColliderRec* c = w.Collider(id);
    if (!c) return;
    // Pairs are ended while the record still exists and is in the world. DestroyBody keeps the
    // same order.
    w.ExitPairsOf(id);
    w.RemoveObject(*c);
    BodyRec* b = w.Body(c->body);
    if (b) {
        b->colliders.erase(std::remove(b->colliders.begin(), b->colliders.end(), id),
                           b->colliders.end());
        // Rebuild before freeing the shape: the compound still points at it.
        std::unique_ptr<ColliderRec> keep = std::move(w.colliders[id]);
        // The id is already off the body's list and its slot is empty, so the new compound is made
        // without this collider. The old shape is freed on return, when keep goes out of scope.
        w.RebuildBody(*b);
        return;
    }
    w.colliders[id].reset();
}

bool PhysicsWorld::HasCollider(ColliderId id) const {
    return impl_->Collider(id) != nullptr;
}

// The pointer leads into the live record: later setters show through it, and it dangles once the
// collider is removed. Adding colliders does not move it, as each record has its own heap block.
const ColliderDesc* PhysicsWorld::GetCollider(ColliderId id) const {
    const ColliderRec* c = impl_->Collider(id);
    return c ? &c->desc : nullptr;
}

BodyId PhysicsWorld::ColliderBody(ColliderId id) const {
    const ColliderRec* c = impl_->Collider(id);
    return c ? c->body : kNoId;
}

// Applies a changed description: new shape, then back into the world.
static void ApplyColliderChange(PhysicsWorld::Impl& w, ColliderRec& c, bool shapeChanged) {
    // SetStaticPose and MoveFollower raise this count too, so a changed value tells that the
    // collider's description was altered.
    ++c.revision;
    // Declared out here so the old shape and mesh live until the function returns. Until the
    // rebuild is done, Bullet objects may still point at them.
    std::unique_ptr<btCollisionShape> oldShape;
    std::unique_ptr<btTriangleMesh> oldMesh;
    BodyRec* b = w.Body(c.body);
    // The objects leave the world before anything is swapped, and come back in below with the new
    // description.
    if (b)
        w.DetachBody(*b);
    else
        w.RemoveObject(c);
    if (shapeChanged) {
        oldShape = std::move(c.shape);
        oldMesh = std::move(c.mesh);
        c.shape = w.MakeShape(c);
    }
    if (b) {
        // On a body, a mesh or a trigger has its own object, while other shapes sit in the
        // compound. A box trigger made solid therefore gives up its object, and a mesh keeps it.
        if (c.object && (c.desc.shape != ColliderShape::Mesh && !c.desc.isTrigger))
            c.object.reset();  // became a compound child
        w.RebuildBody(*b);
    } else {
        w.AddStaticObject(c);
    }
}

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
    ColliderRec* c = impl_->Collider(id);
    if (!c || c->desc.enabled == enabled) return;
    // The pairs must end before the flag drops, while the collider still counts as enabled.
    if (!enabled) impl_->ExitPairsOf(id);
    c->desc.enabled = enabled;
    ApplyColliderChange(*impl_, *c, false);
}

void PhysicsWorld::SetColliderTrigger(ColliderId id, bool isTrigger) {
    ColliderRec* c = impl_->Collider(id);
    if (!c || c->desc.isTrigger == isTrigger) return;
    c->desc.isTrigger = isTrigger;
    ApplyColliderChange(*impl_, *c, false);
}

void PhysicsWorld::SetColliderLayer(ColliderId id, int layer) {
    ColliderRec* c = impl_->Collider(id);
    // The layer becomes a group bit when an object is added to the world, so a change needs the
    // collider taken out and put back, but no new shape.
    if (!c || !ValidLayer(layer) || c->desc.layer == layer) return;
    c->desc.layer = layer;
    ApplyColliderChange(*impl_, *c, false);
}

void PhysicsWorld::SetCapsuleDirection(ColliderId id, CapsuleDirection dir) {
    ColliderRec* c = impl_->Collider(id);
    if (!c || c->desc.direction == dir) return;
    c->desc.direction = dir;
    // Other shapes just store the value, as it does not affect their geometry.
    if (c->desc.shape == ColliderShape::Capsule) ApplyColliderChange(*impl_, *c, true);
}

// The shape and its pose from `from`; the rest of the description (trigger, layer, surface)
// stays.
static void TakeShape(ColliderDesc& d, const ColliderDesc& from) {
    d.shape = from.shape;
    d.center = from.center;
    // The incoming rotation may have any length, so the caller must have passed it through
    // ValidShape first.
    d.rotation = glm::normalize(from.rotation);
    d.size = from.size;
    d.radius = from.radius;
    d.height = from.height;
    d.direction = from.direction;
    d.mesh = from.mesh;
}

// A trigger or mesh riding on a body has an object of its own: a new pose or size of it is put
// on that object, and the body with its other colliders stays as it is.
static bool MoveFollower(PhysicsWorld::Impl& w, ColliderRec& c, const ColliderDesc& desc) {
    BodyRec* b = w.Body(c.body);
    // Returning false means nothing has been touched yet, so SetColliderShape can go on to the
    // full rebuild. A collider inside the compound, or one out of the world, takes that way.
    if (!b || !c.object || !c.objectInWorld) return false;
    const bool follower = c.desc.isTrigger || desc.shape == ColliderShape::Mesh;
    // Switching between mesh and another shape is left to the full path, since it can move a solid
    // collider between its own object and the compound.
    if (!follower || (desc.shape == ColliderShape::Mesh) != (c.desc.shape == ColliderShape::Mesh))
        return false;
    // Must be compared before TakeShape overwrites the old values. Centre and rotation are left
    // out on purpose: they need only a new transform, not a new shape. The mesh is compared by
    // pointer, not by content.
    const bool sameShape = desc.shape == c.desc.shape && desc.size == c.desc.size &&
                           desc.radius == c.desc.radius && desc.height == c.desc.height &&
                           desc.direction == c.desc.direction && desc.mesh == c.desc.mesh;
    TakeShape(c.desc, desc);
    ++c.revision;
    auto* rb = static_cast<btRigidBody*>(c.object.get());
    std::unique_ptr<btCollisionShape> oldShape;
    std::unique_ptr<btTriangleMesh> oldMesh;
    if (!sameShape) {
        // Out of the world and back in: its pairs are found again for the new shape.
        w.world->removeRigidBody(rb);
        // Kept until the object has its new shape, because it points at the old one up to
        // setCollisionShape.
        oldShape = std::move(c.shape);
        oldMesh = std::move(c.mesh);
        c.shape = w.MakeShape(c);
        rb->setCollisionShape(c.shape.get());
        // The group is a single bit picked by the layer: layer 3 gives group 8. The mask of -1 has
        // every bit set.
        w.world->addRigidBody(rb, static_cast<int>(1u << c.desc.layer), -1);
    }
    // Put in place without a velocity, as a rebuild of the body puts it.
    const btTransform t = w.BodyOrigin(*b) * ToBt(Pose{c.desc.center, c.desc.rotation});
    rb->setWorldTransform(t);
    rb->setInterpolationWorldTransform(t);
    w.FollowerPlaced(c);
    return true;
}

void PhysicsWorld::SetColliderShape(ColliderId id, const ColliderDesc& desc) {
    ColliderRec* c = impl_->Collider(id);
    if (!c) return;
    if (!ValidShape(desc)) return;
    // The cheap way is tried first. It applies when the collider has its own object in the world,
    // and it leaves the body and its other colliders alone.
    if (MoveFollower(*impl_, *c, desc)) return;
    TakeShape(c->desc, desc);
    // For a static collider the centre and rotation are its world pose and go straight onto the
    // object. For one on a body they are handled by the rebuild.
    if (!c->body && c->object)
        c->object->setWorldTransform(ToBt(Pose{c->desc.center, c->desc.rotation}));
    ApplyColliderChange(*impl_, *c, true);
}

void PhysicsWorld::SetStaticPose(ColliderId id, const Pose& pose) {
    ColliderRec* c = impl_->Collider(id);
    // A collider on a body is refused, because its pose follows from the body's.
    if (!c || c->body != kNoId || !IsUsable(pose)) return;
    // The description is kept in line with the object, so GetCollider and a later re-adding agree
    // on the pose.
    c->desc.center = pose.position;
    c->desc.rotation = glm::normalize(pose.rotation);
    ++c->revision;
    c->object->setWorldTransform(ToBt(Pose{c->desc.center, c->desc.rotation}));
    c->placedStep = impl_->steps;
    // A collider out of the world has no broadphase box to refresh.
    if (c->objectInWorld) impl_->world->updateSingleAabb(c->object.get());
}

Bounds PhysicsWorld::ColliderBounds(ColliderId id) const {
    const Impl& w = *impl_;
    const ColliderRec* c = w.Collider(id);
    // Unknown, disabled and unplaced colliders give default bounds, which callers must be ready
    // for.
    if (!c || !c->desc.enabled) return {};
    btTransform t;
    if (c->object) {
        t = c->object->getWorldTransform();
    } else if (const BodyRec* b = w.Body(c->body); b && c->childIndex >= 0) {
        // A collider in the compound has no transform of its own. Its world pose is the rigid
        // body's transform times that of its child entry.
        t = b->rb->getWorldTransform() * b->compound->getChildTransform(c->childIndex);
    } else {
        return {};
    }
    btVector3 lo, hi;
    c->shape->getAabb(t, lo, hi);
    return {FromBt(lo), FromBt(hi)};
}

// center.y is the height of the top surface, not the middle of the slab. The ids come back with z
// running fastest: tile (i, k) is at i * nz + k, so with nz = 2, tile (2, 1) is at index 5.
std::vector<ColliderId> PhysicsWorld::AddTiledGround(const Vec3& center, float sizeX, float sizeZ,
                                                     float tile, float thickness, int layer,
                                                     uint64_t user) {
    std::vector<ColliderId> out;
    if (!(sizeX > 0) || !(sizeZ > 0) || !(tile > 0) || !(thickness > 0)) return out;
    // The count is rounded up and the tiles then shrink to fit the area exactly. A size of 25 with
    // tile 10 gives 3 tiles of about 8.33 rather than 2.5 tiles of 10.
    const int nx = std::max(1, static_cast<int>(std::ceil(sizeX / tile)));
    const int nz = std::max(1, static_cast<int>(std::ceil(sizeZ / tile)));
    const float tx = sizeX / nx, tz = sizeZ / nz;
    ColliderDesc d;
    d.shape = ColliderShape::Box;
    // Neighbouring tiles overlap (kTileOverlap): a short ray on a shared edge or corner misses
    // boxes that only touch.
    d.size = Vec3(tx + 2 * kTileOverlap, thickness, tz + 2 * kTileOverlap);
    d.layer = layer;
    d.user = user;
    for (int i = 0; i < nx; ++i)
        for (int k = 0; k < nz; ++k) {
            // The half step puts the box centre in the middle of its cell: for size 25 and 3 tiles
            // the first lies about 8.33 left of the middle. Half the thickness downwards brings
            // the top to center.y.
            d.center = Vec3(center.x - sizeX * 0.5f + tx * (i + 0.5f), center.y - thickness * 0.5f,
                            center.z - sizeZ * 0.5f + tz * (k + 0.5f));
            out.push_back(AddCollider(kNoId, d));
        }
    return out;
}

// ---- Wheels ----

WheelId PhysicsWorld::AddWheel(BodyId body, const WheelDesc& desc) {
    Impl& w = *impl_;
    if (!w.Body(body)) return kNoId;
    // Slots of removed wheels are taken again, so the list every step walks stays as long as
    // the most wheels there ever were at once. The lowest first: a car's wheels then come in the
    // order they were added, as in fresh slots, and push their body in the same order.
    if (!w.freeWheels.empty()) {
        // With std::greater the heap keeps its lowest id on top, and pop_heap moves that one to
        // the back. Of free slots 5, 2 and 9, slot 2 is taken.
        std::pop_heap(w.freeWheels.begin(), w.freeWheels.end(), std::greater<>());
        const WheelId id = w.freeWheels.back();
        w.freeWheels.pop_back();
        w.wheels[id] = std::make_unique<WheelModel>(body, desc);
        // Clears what the slot's former wheel left behind. The list can be shorter than wheels,
        // hence the check.
        if (id < w.wheelGround.size()) w.wheelGround[id] = 0;
        // This list holds the order of adding, which differs from id order once slots are reused.
        w.wheelOrder.push_back(id);
        return id;
    }
    w.wheels.push_back(std::make_unique<WheelModel>(body, desc));
    const auto id = static_cast<WheelId>(w.wheels.size() - 1);
    w.wheelOrder.push_back(id);
    return id;
}
void PhysicsWorld::RemoveWheel(WheelId id) {
    Impl& w = *impl_;
    // The empty slot check also stops a second removal, which would put the id into the free heap
    // twice and later give one slot to two wheels.
    if (id == kNoId || id >= w.wheels.size() || !w.wheels[id]) return;
    w.wheels[id].reset();
    std::erase(w.wheelOrder, id);
    w.freeWheels.push_back(id);
    std::push_heap(w.freeWheels.begin(), w.freeWheels.end(), std::greater<>());
}
// Returns null for an unknown or emptied slot. The pointer is good until the wheel is removed, and
// since slots are reused, an old id may later lead to a different wheel.
WheelModel* PhysicsWorld::Wheel(WheelId id) {
    return id < impl_->wheels.size() ? impl_->wheels[id].get() : nullptr;
}
const WheelModel* PhysicsWorld::Wheel(WheelId id) const {
    return id < impl_->wheels.size() ? impl_->wheels[id].get() : nullptr;
}

// ---- Joints ----

namespace {
btTransform FrameIn(const btRigidBody& rb, const btTransform& world) {
    // Turns a world frame into one relative to the body's centre of mass, as Bullet expects for
    // joints. For an unrotated body at (0, 2, 0), a pivot at (0, 3, 0) becomes (0, 1, 0).
    return rb.getCenterOfMassTransform().inverse() * world;
}
}  // namespace

// Both bodies get the same world frame, so their poses at the time of this call define angle 0.
// The bodies must exist and differ, and the axis must not be zero, or kNoId is returned.
JointId PhysicsWorld::AddHingeJoint(BodyId a, BodyId b, const Vec3& pivot, const Vec3& axis,
                                    float minAngle, float maxAngle) {
    BodyRec* ra = impl_->Body(a);
    BodyRec* rb = impl_->Body(b);
    const Vec3 ax = math::Normalize(axis);
    if (!ra || !rb || ra == rb || ax == Vec3(0.0f)) return kNoId;
    // The hinge axis is the frame's Z.
    const btTransform world(ToBt(math::FromToRotation(math::kForward, ax)), ToBt(pivot));
    auto hinge = std::make_unique<btHingeConstraint>(*ra->rb, *rb->rb, FrameIn(*ra->rb, world),
                                                     FrameIn(*rb->rb, world));
    // Limits are in degrees. Passing a minimum above the maximum skips this, and the hinge turns
    // freely.
    if (minAngle <= maxAngle) hinge->setLimit(minAngle * math::kDeg2Rad, maxAngle * math::kDeg2Rad);
    // true turns off collisions between the two joined bodies. The world keeps a plain pointer,
    // and the JointRec below owns the constraint.
    impl_->world->addConstraint(hinge.get(), true);
    auto j = std::make_unique<JointRec>();
    j->a = a;
    j->b = b;
    j->constraint = std::move(hinge);
    impl_->joints.push_back(std::move(j));
    return static_cast<JointId>(impl_->joints.size() - 1);
}

JointId PhysicsWorld::AddConeTwistJoint(BodyId a, BodyId b, const Vec3& pivot,
                                        const Vec3& twistAxis, float swingSpan1, float swingSpan2,
                                        float twistSpan) {
    BodyRec* ra = impl_->Body(a);
    BodyRec* rb = impl_->Body(b);
    const Vec3 ax = math::Normalize(twistAxis);
    // The same refusals as for a hinge: a missing body, a body joined to itself or a zero axis.
    if (!ra || !rb || ra == rb || ax == Vec3(0.0f)) return kNoId;
    // The cone's twist axis is the frame's X.
    const btTransform world(ToBt(math::FromToRotation(math::kRight, ax)), ToBt(pivot));
    auto cone = std::make_unique<btConeTwistConstraint>(*ra->rb, *rb->rb, FrameIn(*ra->rb, world),
                                                        FrameIn(*rb->rb, world));
    // Bullet takes radians, so a span of 90 degrees is passed as about 1.571.
    cone->setLimit(swingSpan1 * math::kDeg2Rad, swingSpan2 * math::kDeg2Rad,
                   twistSpan * math::kDeg2Rad);
    impl_->world->addConstraint(cone.get(), true);
    auto j = std::make_unique<JointRec>();
    j->a = a;
    j->b = b;
    j->constraint = std::move(cone);
    impl_->joints.push_back(std::move(j));
    return static_cast<JointId>(impl_->joints.size() - 1);
}

void PhysicsWorld::RemoveJoint(JointId id) {
    if (id >= impl_->joints.size() || !impl_->joints[id]) return;
    // The world must let go of the constraint before it is freed. The emptied slot stays in the
    // list, so other joint ids keep their meaning and a second call does nothing.
    impl_->world->removeConstraint(impl_->joints[id]->constraint.get());
    impl_->joints[id].reset();
}

bool PhysicsWorld::HasJoint(JointId id) const {
    return id < impl_->joints.size() && impl_->joints[id] != nullptr;
}

}  // namespace hc
