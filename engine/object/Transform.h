#pragma once
// Position, rotation and scale of a game object, in a parent-child hierarchy. Local values are
// relative to the parent; world getters walk up the chain.
#include <vector>

#include "engine/math/Math.h"
#include "engine/object/Component.h"

namespace hc {

class Transform final : public Component {
    HC_TYPE(Transform)
  public:
    // Local pose
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        Touch();
    }
    void SetLocalRotation(const Quat& q) {
        localRotation_ = glm::normalize(q);
        Touch();
    }
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        Touch();
    }
    Vec3 localEuler() const { return math::EulerAngles(localRotation_); }
    void SetLocalEuler(const Vec3& e) { SetLocalRotation(math::Euler(e)); }

    // World pose
    Vec3 position() const;
    Quat rotation() const;
    Vec3 worldScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 euler() const { return math::EulerAngles(rotation()); }
    void SetEuler(const Vec3& e) { SetRotation(math::Euler(e)); }
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;

    Vec3 forward() const { return rotation() * math::kForward; }
    Vec3 right() const { return rotation() * math::kRight; }
    Vec3 up() const { return rotation() * math::kUp; }
    // Turns the object so that +Z points along `f` (zero keeps the rotation).
    void SetForward(const Vec3& f);

    Vec3 LocalToWorldPoint(const Vec3& p) const;
    Vec3 WorldToLocalPoint(const Vec3& p) const;
    Vec3 LocalToWorldDir(const Vec3& d) const { return rotation() * d; }
    Vec3 WorldToLocalDir(const Vec3& d) const { return glm::inverse(rotation()) * d; }
    Vec3 LocalToWorldVector(const Vec3& v) const;
    Vec3 WorldToLocalVector(const Vec3& v) const;

    // Rotates by Euler degrees about local axes (relativeToWorld false) or world axes.
    void Rotate(const Vec3& eulerDegrees, bool relativeToWorld = false);
    void Rotate(const Vec3& axis, float degrees, bool relativeToWorld = false);
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void Translate(const Vec3& d, bool relativeToWorld = false);
    void LookAt(const Vec3& worldPoint, const Vec3& worldUp = math::kUp);

    // Hierarchy
    Transform* parent() const { return parent_; }
    // Reparents; with worldPositionStays the world pose is kept, otherwise the local pose.
    void SetParent(Transform* p, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* Child(int i) const { return children_.at(static_cast<size_t>(i)); }
    const std::vector<Transform*>& children() const { return children_; }
    // Child by name; "a/b" walks down several levels. Null when missing.
    Transform* Find(std::string_view path) const;
    Transform* root();
    bool IsChildOf(const Transform& other) const;
    int siblingIndex() const;
    void SetSiblingIndex(int i);
    void DetachChildren();

    // Bumped on every change of this transform or an ancestor; lets caches (physics, render) skip
    // unchanged objects cheaply.
    uint64_t version() const;
    // The stamp of this transform's own last change (its ancestors' not included).
    uint64_t localVersion() const { return localVersion_; }
    bool hasChanged = false;  // set on change; cleared by whoever consumes it

    // Moves of this transform and its ancestors are queued in the world (World::TakeMoved): set
    // by the physics system for transforms that carry colliders or bodies, so that a query right
    // after a move looks at the moved objects only.
    void WatchMoves();
    bool movesWatched() const { return watched_; }
    // The queued flag is cleared by whoever takes the queue.
    void ClearMovedQueued() { movedQueued_ = false; }

  private:
    friend class SceneObject;
    friend class World;
    // Stamps come from one increasing counter, so the largest stamp along the parent chain changes
    // whenever any transform of the chain does.
    void Touch() {
        localVersion_ = NextStamp();
        hasChanged = true;
        if (watched_ && !movedQueued_) QueueMoved();
    }
    void QueueMoved();
    static uint64_t& StampCounter() {
        static uint64_t counter = 0;
        return counter;
    }
    static uint64_t NextStamp() { return ++StampCounter(); }
    Vec3 localPosition_{0};
    Quat localRotation_ = math::kIdentity;
    Vec3 localScale_{1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    uint64_t localVersion_ = 0;
    // The world position and rotation as last worked out, with the version they belong to:
    // unchanged chains (most of a city) answer from here instead of walking up with the maths.
    mutable uint64_t positionVersion_ = ~uint64_t{0};
    mutable uint64_t rotationVersion_ = ~uint64_t{0};
    // The last stamp handed out anywhere when the cached values were last found current: while no
    // transform at all has changed since, they are current without a walk up the chain.
    mutable uint64_t positionSeen_ = ~uint64_t{0};
    mutable uint64_t rotationSeen_ = ~uint64_t{0};
    mutable Vec3 worldPosition_{0};
    mutable Quat worldRotation_ = math::kIdentity;
    bool watched_ = false;
    bool movedQueued_ = false;
};

}  // namespace hc
