/*
 * Works out world poses from local ones along the parent chain, and edits that chain. World
 * setters convert their input into the parent's space and store it through the local setters,
 * whose Touch() stamps the change. Position and rotation getters check those stamps to decide
 * whether a cached world value still holds. SetParent relinks the tree, so it also has to renew
 * stamps, watch flags, scene and active state.
 */
#include "engine/object/Transform.h"

#include <algorithm>
#include <atomic>

#include "engine/object/SceneObject.h"
#include "engine/world/World.h"

namespace hc {

// Two checks come before any maths. If no stamp was issued since the last look, the cache answers
// at once. If the counter went from 40 to 41 because an unrelated object moved, version() is still
// the same, so the cached value stands and only positionSeen_ advances. A root needs no cache, as
// its local pose is its world pose.
Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    const uint64_t now = StampCounter();
    if (positionSeen_ == now) return worldPosition_;
    const uint64_t v = version();
    if (v != positionVersion_) {
        worldPosition_ = parent_->LocalToWorldPoint(localPosition_);
        positionVersion_ = v;
    }
    positionSeen_ = now;
    return worldPosition_;
}

Quat Transform::rotation() const {
    if (!parent_) return localRotation_;
    const uint64_t now = StampCounter();
    if (rotationSeen_ == now) return worldRotation_;
    const uint64_t v = version();
    if (v != rotationVersion_) {
        // Recursing through rotation() lets each ancestor answer from its own cache.
        worldRotation_ = parent_->rotation() * localRotation_;
        rotationVersion_ = v;
    }
    rotationSeen_ = now;
    return worldRotation_;
}

// Multiplies scales component by component; rotations between the levels play no part.
Vec3 Transform::worldScale() const {
    return parent_ ? parent_->worldScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const Vec3& p) {
    SetLocalPosition(parent_ ? parent_->WorldToLocalPoint(p) : p);
}

// Solves parent * local = q for local, hence the inverse on the left.
void Transform::SetRotation(const Quat& q) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

Mat4 Transform::localToWorld() const {
    Mat4 local = math::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorld() * local : local;
}

Mat4 Transform::worldToLocal() const {
    return glm::inverse(localToWorld());
}

void Transform::SetForward(const Vec3& f) {
    if (math::SqrMagnitude(f) < 1e-12f) return;
    SetRotation(math::FacingRotation(f, math::kUp));
}

Vec3 Transform::LocalToWorldPoint(const Vec3& p) const {
    Vec3 local = localRotation_ * (localScale_ * p) + localPosition_;
    return parent_ ? parent_->LocalToWorldPoint(local) : local;
}

// Undoes LocalToWorldPoint in reverse order: ancestors, then translation, rotation and scale. With
// local position (1,0,0), scale 2 and no rotation, a root maps (5,0,0) to (2,0,0). An axis with
// zero scale gives 0 instead of a division by zero.
Vec3 Transform::WorldToLocalPoint(const Vec3& p) const {
    Vec3 inParent = parent_ ? parent_->WorldToLocalPoint(p) : p;
    Vec3 d = glm::inverse(localRotation_) * (inParent - localPosition_);
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return Vec3{safeDiv(d.x, localScale_.x), safeDiv(d.y, localScale_.y),
                safeDiv(d.z, localScale_.z)};
}

// Applies rotation and scale but no translation, unlike the point version.
Vec3 Transform::LocalToWorldVector(const Vec3& v) const {
    Vec3 local = localRotation_ * (localScale_ * v);
    return parent_ ? parent_->LocalToWorldVector(local) : local;
}

Vec3 Transform::WorldToLocalVector(const Vec3& v) const {
    Vec3 inParent = parent_ ? parent_->WorldToLocalVector(v) : v;
    Vec3 d = glm::inverse(localRotation_) * inParent;
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return Vec3{safeDiv(d.x, localScale_.x), safeDiv(d.y, localScale_.y),
                safeDiv(d.z, localScale_.z)};
}

// Multiplying on the left turns about world axes, on the right about the object's own axes.
void Transform::Rotate(const Vec3& e, bool relativeToWorld) {
    Quat q = math::Euler(e);
    if (relativeToWorld)
        SetRotation(q * rotation());
    else
        SetLocalRotation(localRotation_ * q);
}

void Transform::Rotate(const Vec3& axis, float degrees, bool relativeToWorld) {
    Quat q = math::AngleAxis(degrees, axis);
    if (relativeToWorld)
        SetRotation(q * rotation());
    else
        SetLocalRotation(localRotation_ * q);
}

// Swings the position around the point, then turns the object by the same angle. From (2,0,0), 180
// degrees about Y through the origin ends at (-2,0,0).
void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat q = math::AngleAxis(degrees, axis);
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::Translate(const Vec3& d, bool relativeToWorld) {
    // A local offset is rotated but not scaled, so its length stays in world units.
    SetPosition(position() + (relativeToWorld ? d : LocalToWorldDir(d)));
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    Vec3 d = worldPoint - position();
    // Closer than 1e-6 units there is no usable direction, so the rotation is kept.
    if (math::SqrMagnitude(d) < 1e-12f) return;
    SetRotation(math::FacingRotation(d, worldUp));
}

// A watched transform has only watched ancestors, so the climb can stop at the first one already
// marked.
void Transform::WatchMoves() {
    for (Transform* t = this; t && !t->watched_; t = t->parent_) t->watched_ = true;
}

void Transform::QueueMoved() {
    // Keeps Touch() from queueing this transform again until ClearMovedQueued().
    movedQueued_ = true;
    sceneObject().world().NoteMoved(*this);
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    if (p == parent_) return;
    // Refuse cycles: a transform cannot go under its own descendant.
    for (Transform* a = p; a; a = a->parent_)
        if (a == this) return;
    // Read the world pose before relinking, while the old parent still defines it.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = worldScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    // The world pose changed with the chain: answers kept from before are stale from here on.
    (void)NextStamp();
    sceneObject().world().NoteReparented();
    // Keeps the rule WatchMoves() relies on: the new ancestors of a watched transform must be
    // watched too.
    if (watched_ && p) p->WatchMoves();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = p ? p->worldScale() : Vec3{1};
        auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
        SetLocalScale({safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)});
    }
    // Needed even when the local pose is kept: the new stamp exceeds all earlier ones, so
    // version() changes for this transform and its descendants.
    Touch();
    SceneObject& g = sceneObject();
    if (p && p->sceneObject().scene() != g.scene() && p->sceneObject().scene())
        g.world().AddObjectToScene(g, p->sceneObject().scene());
    // Without a parent, the object counts as having an active one.
    g.UpdateActiveInScene(p ? p->sceneObject().activeInScene() : true);
}

// Takes the first child matching each part and never backtracks to a later namesake. An empty path
// returns this transform, and "a/" finds the same child as "a".
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->sceneObject().name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// A transform counts as a child of itself here.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int i) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal, so the index refers to the remaining siblings: moving A to 1 in
    // A, B, C gives B, A, C, and 9 puts it last.
    i = std::clamp(i, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + i, this);
}

void Transform::DetachChildren() {
    // SetParent erases from children_, so the loop needs its own copy.
    auto copy = children_;
    for (Transform* c : copy) c->SetParent(nullptr, true);
}

// With stamps 5 here, 9 on the parent and 3 above it, the result is 9; moving the topmost next
// gives it a larger stamp, which becomes the result.
uint64_t Transform::version() const {
    uint64_t v = localVersion_;
    for (const Transform* t = parent_; t; t = t->parent_) v = std::max(v, t->localVersion_);
    return v;
}

}  // namespace hc
