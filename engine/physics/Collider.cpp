/*
 * Feeds collider state to the physics system and computes world bounds on request. Switching on or
 * off adds or removes the shape at once, while a setter stores a value only if it differs and then
 * queues the collider. The next sync clears that queue mark and asks FieldsChanged whether
 * anything really differs from the last snapshot. Bounds are worked out afresh from the transform
 * on each call and never consult the physics world.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"

namespace hc {

RigidBody* Collider::attachedRigidbody() const {
    // The nearest body upwards decides: if it is not live the search ends with null, even when a
    // higher parent has a live one.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* rb = t->sceneObject().Get<RigidBody>()) return rb->isLive() ? rb : nullptr;
    return nullptr;
}

void Collider::OnSwitchOn() {
    PhysicsSystem::Of(world()).AddCollider(*this);
}
void Collider::OnSwitchOff() {
    PhysicsSystem::Of(world()).RemoveCollider(*this);
}

void Collider::NoteFieldsChanged() {
    // Noted already, or looked at when it joins the physics world.
    if (noted_ || id_ == kNoId) return;
    // Keeps the collider in the queue once, however many setters run before the next sync resets
    // it.
    noted_ = true;
    PhysicsSystem::Of(world()).NoteFieldsChanged(*this);
}

bool Collider::FieldsChanged() {
    Vec4 p = ShapeParams();
    int layer = sceneObject().layer;
    if (p == lastParams_ && center_ == lastCenter_ && isTrigger_ == lastTrigger_ &&
        layer == lastLayer_)
        return false;
    // Asking spends the answer: with the snapshot renewed, a second call returns false until
    // something changes again.
    lastParams_ = p;
    lastCenter_ = center_;
    lastTrigger_ = isTrigger_;
    lastLayer_ = layer;
    return true;
}

void Collider::SetTrigger(bool on) {
    Change(isTrigger_, on);
}
void Collider::SetCenter(const Vec3& local) {
    Change(center_, local);
}
void BoxCollider::SetSize(const Vec3& s) {
    Change(size_, s);
}
void SphereCollider::SetRadius(float r) {
    Change(radius_, r);
}
void CapsuleCollider::SetRadius(float r) {
    Change(radius_, r);
}
void CapsuleCollider::SetHeight(float h) {
    Change(height_, h);
}
void CapsuleCollider::SetDirection(CapsuleAxis a) {
    Change(direction_, a);
}

// Bounds of a local box (centre, half extents) under a transform.
static AABB TransformedBox(const Transform& t, const Vec3& center, const Vec3& half) {
    Mat4 m = t.localToWorld();
    Vec3 c = Vec3(m * Vec4(center, 1));
    Vec3 e{0};
    // Each matrix column is a local axis in world space, scale included. Half extents of 1 turned
    // 45° about Y reach 0.707 + 0.707 = 1.414 along world X.
    for (int i = 0; i < 3; ++i) {
        Vec3 axis = Vec3(m[i]) * half[i];
        e += glm::abs(axis);
    }
    return {c - e, c + e};
}

AABB BoxCollider::bounds() const {
    return TransformedBox(transform(), center(), size_ * 0.5f);
}

AABB SphereCollider::bounds() const {
    // Mirrored objects have negative scale, hence the absolute value: scale (1, -3, 2) with radius
    // 0.5 gives 1.5.
    Vec3 s = glm::abs(transform().worldScale());
    float r = radius_ * std::max({s.x, s.y, s.z});
    Vec3 c = transform().LocalToWorldPoint(center());
    return {c - Vec3(r), c + Vec3(r)};
}

AABB CapsuleCollider::bounds() const {
    Vec3 half{radius_};
    // The enum value doubles as the vector index. Height 2 and radius 0.5 along Y give (0.5, 1,
    // 0.5); a height below 1 leaves 0.5 there, a sphere's box.
    half[static_cast<int>(direction_)] = std::max(radius_, height_ * 0.5f);
    return TransformedBox(transform(), center(), half);
}

AABB MeshCollider::bounds() const {
    return TransformedBox(transform(), center(), Vec3{0.5f});
}

void Collider::Reflect(TypeBuilder<Collider>& b) {
    b.Base<Component>()
        .Property("isTrigger", &Collider::isTrigger, &Collider::SetTrigger)
        .Property("center", &Collider::center, &Collider::SetCenter);
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& b) {
    b.Base<Collider>().Property("size", &BoxCollider::size, &BoxCollider::SetSize);
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& b) {
    b.Base<Collider>().Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& b) {
    b.Base<Collider>()
        .Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius)
        .Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight)
        .Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection);
}

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& b) {
    b.Base<Collider>().Field("mesh", &MeshCollider::mesh).Field("convex", &MeshCollider::convex);
}

}  // namespace hc
