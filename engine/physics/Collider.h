#pragma once
// Collider components: the shape of a game object for physics, triggers and queries. Colliders on
// an object with a RigidBody, or on its children, move with that body.
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class RigidBody;

enum class CapsuleAxis { X = 0, Y = 1, Z = 2 };
HC_ENUM_NAMES(CapsuleAxis, {"X", 0}, {"Y", 1}, {"Z", 2})

// World-space axis-aligned box.
struct AABB {
    Vec3 min{0}, max{0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    bool Contains(const Vec3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
               p.z <= max.z;
    }
    bool Intersects(const AABB& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
};

class Collider : public Component {
    HC_TYPE(Collider)
  public:
    // A trigger reports overlaps (OnTriggerBegin/Stay/End) and blocks nothing; default solid.
    bool isTrigger = false;
    // Metres, the shape's offset in the object's local space; default the origin.
    Vec3 center{0};

    static void Reflect(TypeBuilder<Collider>& b);
    // The body this collider moves with (on its object or a parent), or null for a static one.
    RigidBody* attachedRigidbody() const;
    // World-space bounds of the shape, metres.
    virtual AABB bounds() const = 0;

    // Switched on: the shape joins the physics world (on its body, if any); off: it leaves, and
    // the objects it touched get their End callbacks. Field changes and moves are picked up by
    // the next step (queries see moves at once, see Physics.h).
    void OnSwitchOn() override;
    void OnSwitchOff() override;

  protected:
    // Size numbers of the shape (for noticing changes made by game code between steps).
    virtual Vec4 ShapeParams() const = 0;

  private:
    friend class PhysicsSystem;
    // True when a field that shapes the collider changed since the last call.
    bool FieldsChanged();
    ColliderId id_ = kNoId;
    BodyId body_ = kNoId;
    bool listed_ = false;     // in the physics system's list
    uint64_t listOrder_ = 0;  // when it joined that list (syncs go in list order)
    ColliderDesc desc_;
    uint64_t version_ = 0;
    Vec4 lastParams_{-1};
    Vec3 lastCenter_{0};
    bool lastTrigger_ = false;
    int lastLayer_ = -1;
};

class BoxCollider : public Collider {
    HC_TYPE(BoxCollider)
  public:
    // Metres along the local axes, scaled by the object's world scale; default 1 × 1 × 1.
    Vec3 size{1};
    static void Reflect(TypeBuilder<BoxCollider>& b);
    AABB bounds() const override;

  protected:
    Vec4 ShapeParams() const override { return {size, 0}; }
};

class SphereCollider : public Collider {
    HC_TYPE(SphereCollider)
  public:
    // Metres, scaled by the largest axis of the object's world scale; default 0.5.
    float radius = 0.5f;
    static void Reflect(TypeBuilder<SphereCollider>& b);
    AABB bounds() const override;

  protected:
    Vec4 ShapeParams() const override { return {radius, 0, 0, 0}; }
};

class CapsuleCollider : public Collider {
    HC_TYPE(CapsuleCollider)
  public:
    // Metres, scaled by the largest world scale across the capsule's axis; default 0.5.
    float radius = 0.5f;
    // Metres end to end, caps included, scaled along the axis (never less than 2 × radius);
    // default 2.
    float height = 2;
    // The local axis the capsule lies along; default Y (standing).
    CapsuleAxis direction = CapsuleAxis::Y;
    static void Reflect(TypeBuilder<CapsuleCollider>& b);
    AABB bounds() const override;

  protected:
    Vec4 ShapeParams() const override { return {radius, height, static_cast<float>(direction), 0}; }
};

// Stands for the object's MeshRenderer mesh (or a named built-in mesh), which is a unit shape: in
// the physics world it is a box of the object's world scale. Static or kinematic only.
class MeshCollider : public Collider {
    HC_TYPE(MeshCollider)
  public:
    // Built-in mesh name; empty (the default) takes the object's MeshRenderer mesh.
    std::string mesh;
    // Kept for scenes that set it; the box stand-in is convex either way. Default off.
    bool convex = false;
    static void Reflect(TypeBuilder<MeshCollider>& b);
    AABB bounds() const override;

  protected:
    Vec4 ShapeParams() const override { return {convex ? 1.0f : 0.0f, 0, 0, 0}; }
};

}  // namespace hc
