#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"

namespace hc {

RigidBody* Collider::attachedRigidbody() const {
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

bool Collider::FieldsChanged() {
    Vec4 p = ShapeParams();
    int layer = sceneObject().layer;
    if (p == lastParams_ && center == lastCenter_ && isTrigger == lastTrigger_ &&
        layer == lastLayer_)
        return false;
    lastParams_ = p;
    lastCenter_ = center;
    lastTrigger_ = isTrigger;
    lastLayer_ = layer;
    return true;
}

// Bounds of a local box (centre, half extents) under a transform.
static AABB TransformedBox(const Transform& t, const Vec3& center, const Vec3& half) {
    Mat4 m = t.localToWorld();
    Vec3 c = Vec3(m * Vec4(center, 1));
    Vec3 e{0};
    for (int i = 0; i < 3; ++i) {
        Vec3 axis = Vec3(m[i]) * half[i];
        e += glm::abs(axis);
    }
    return {c - e, c + e};
}

AABB BoxCollider::bounds() const {
    return TransformedBox(transform(), center, size * 0.5f);
}

AABB SphereCollider::bounds() const {
    Vec3 s = glm::abs(transform().worldScale());
    float r = radius * std::max({s.x, s.y, s.z});
    Vec3 c = transform().LocalToWorldPoint(center);
    return {c - Vec3(r), c + Vec3(r)};
}

AABB CapsuleCollider::bounds() const {
    Vec3 half{radius};
    half[static_cast<int>(direction)] = std::max(radius, height * 0.5f);
    return TransformedBox(transform(), center, half);
}

AABB MeshCollider::bounds() const {
    return TransformedBox(transform(), center, Vec3{0.5f});
}

void Collider::Reflect(TypeBuilder<Collider>& b) {
    b.Base<Component>().Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& b) {
    b.Base<Collider>().Field("size", &BoxCollider::size);
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& b) {
    b.Base<Collider>().Field("radius", &SphereCollider::radius);
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& b) {
    b.Base<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& b) {
    b.Base<Collider>().Field("mesh", &MeshCollider::mesh).Field("convex", &MeshCollider::convex);
}

}  // namespace hc
