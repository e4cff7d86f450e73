#pragma once
// Collider components: the shape of a game object for physics, triggers and queries. Colliders on
// an object with a RigidBody, or on its children, move with that body.
#include <utility>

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
    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool on);
    // Metres, the shape's offset in the object's local space; default the origin.
    Vec3 center() const { return center_; }
    void SetCenter(const Vec3& local);

    static void Reflect(TypeBuilder<Collider>& b);
    // The body this collider moves with (on its object or a parent), or null for a static one.
    RigidBody* attachedRigidbody() const;
    // World-space bounds of the shape, metres.
    virtual AABB bounds() const = 0;

    // Switched on: the shape joins the physics world (on its body, if any); off: it leaves, and
    // the objects it touched get their End callbacks. Field changes (through the setters, and
    // the object's layer) and moves are picked up by the next step (queries see moves at once,
    // see Physics.h).
    void OnSwitchOn() override;
    void OnSwitchOff() override;

  protected:
    // Called by every setter that changed a shaping field: the physics system looks again at
    // this collider (and only at the changed ones) at its next step.
    void NoteFieldsChanged();
    template <class T>
    void Change(T& field, const T& value) {
        if (field == value) return;
        field = value;
        NoteFieldsChanged();
    }

    // Size numbers of the shape, compared with the ones last looked at.
    virtual Vec4 ShapeParams() const = 0;

  private:
    friend class PhysicsSystem;
    // True when a field that shapes the collider differs from when it was last asked (always
    // the first time); asked of the noted colliders only.
    bool FieldsChanged();
    bool isTrigger_ = false;
    Vec3 center_{0};
    ColliderId id_ = kNoId;
    BodyId body_ = kNoId;
    bool listed_ = false;     // in the physics system's list
    bool noted_ = false;      // and in its list of colliders to look at again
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
    Vec3 size() const { return size_; }
    void SetSize(const Vec3& s);
    static void Reflect(TypeBuilder<BoxCollider>& b);
    AABB bounds() const override;

  protected:
    Vec4 ShapeParams() const override { return {size_, 0}; }

  private:
    Vec3 size_{1};
};

class SphereCollider : public Collider {
    HC_TYPE(SphereCollider)
  public:
    // Metres, scaled by the largest axis of the object's world scale; default 0.5.
    float radius() const { return radius_; }
    void SetRadius(float r);
    static void Reflect(TypeBuilder<SphereCollider>& b);
    AABB bounds() const override;

  protected:
    Vec4 ShapeParams() const override { return {radius_, 0, 0, 0}; }

  private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
    HC_TYPE(CapsuleCollider)
  public:
    // Metres, scaled by the largest world scale across the capsule's axis; default 0.5.
    float radius() const { return radius_; }
    void SetRadius(float r);
    // Metres end to end, caps included, scaled along the axis (never less than 2 × radius);
    // default 2.
    float height() const { return height_; }
    void SetHeight(float h);
    // The local axis the capsule lies along; default Y (standing).
    CapsuleAxis direction() const { return direction_; }
    void SetDirection(CapsuleAxis a);
    static void Reflect(TypeBuilder<CapsuleCollider>& b);
    AABB bounds() const override;

  protected:
    Vec4 ShapeParams() const override {
        return {radius_, height_, static_cast<float>(direction_), 0};
    }

  private:
    float radius_ = 0.5f;
    float height_ = 2;
    CapsuleAxis direction_ = CapsuleAxis::Y;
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
