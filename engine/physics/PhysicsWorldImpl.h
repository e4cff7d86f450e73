#pragma once
// Internal state of PhysicsWorld, shared by its source files. Not part of the public API.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/physics/CapsuleBoxContact.h"
#include "engine/physics/IndexedPairCache.h"
#include "engine/physics/PhysicsWorld.h"

namespace hc {

inline btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const Pose& p) {
    return btTransform(ToBt(p.rotation), ToBt(p.position));
}
inline Pose FromBt(const btTransform& t) {
    return {FromBt(t.getOrigin()), FromBt(t.getRotation())};
}
inline btTransform Offset(const Vec3& p) {
    return btTransform(btQuaternion::getIdentity(), ToBt(p));
}
inline bool ValidLayer(int layer) {
    return layer >= 0 && layer < 32;
}
inline bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// A usable pose: finite numbers and a rotation that can be normalised.
inline bool IsUsable(const Pose& p) {
    const Vec4 q(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w);
    return IsFinite(p.position) && std::isfinite(glm::dot(q, q)) && glm::dot(q, q) > 1e-12f;
}
// Trigger objects never get a contact response.
inline constexpr int kObjectIsTrigger = btCollisionObject::CF_NO_CONTACT_RESPONSE;

// Contact objects carry: user index = collider id when the object holds exactly one collider
// (static colliders, triggers and meshes on bodies), 0 for a body's compound; user index 2 = the
// body id (0 for static colliders).
struct ColliderRec {
    ColliderId id = kNoId;
    BodyId body = kNoId;
    ColliderDesc desc;
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionShape> shape;
    // Own object: static colliders and, on a body, triggers and meshes (kinematic followers).
    std::unique_ptr<btCollisionObject> object;
    bool objectInWorld = false;
    int childIndex = -1;      // index in the body's compound, or -1
    uint32_t revision = 0;    // counts moves and changes (a wheel resting on it looks again)
    uint32_t placedPass = 0;  // bounds refresh before which a follower's bounds were last set
    uint32_t placedStep = 0;  // the step before which its object was last put or moved
};

struct BodyRec {
    BodyId id = kNoId;
    BodyDesc desc;
    Vec3 centerOfMass{0.0f};
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    std::vector<ColliderId> colliders;  // all colliders of the body, in order added
    std::vector<ColliderId> children;   // compound child index -> collider
    bool hasTarget = false;             // kinematic move pending
    bool hasFollowers = false;          // some collider has an object of its own
    bool awakeBefore = false;           // dynamic and awake at the start of the step
    bool followersBehind = false;       // followers not yet put in place from the step's pose
    bool followersAsleep = false;       // followers sleep with the body (see SetFollowersAsleep)
    Pose target;
    Vec3 preVelocity{0.0f};  // linear velocity at the start of the step
    Vec3 preAngular{0.0f};
};

struct JointRec {
    BodyId a = kNoId, b = kNoId;
    std::unique_ptr<btTypedConstraint> constraint;
};

struct PairKey {
    ColliderId a, b;  // a < b
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
};

struct PairState {
    bool trigger = false;
    uint64_t userA = 0, userB = 0;
    BodyId bodyA = kNoId, bodyB = kNoId;
};

class LayerFilter;

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    // Closed-form capsule-box contacts; deep ones go to the penetration solver.
    std::unique_ptr<btConvexPenetrationDepthSolver> deepSolver;
    std::unique_ptr<CapsuleBoxCreateFunc> capsuleBox;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<IndexedPairCache> pairCache;  // outlives the broadphase and the world
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<LayerFilter> filter;

    std::array<uint32_t, 32> layerMatrix;  // bit b of [a]: layers a and b collide
    uint32_t boundsPass = 1;               // counts the step's bounds refreshes
    uint32_t steps = 1;                    // counts the steps (the one to come)

    // Indexed by id; null once removed. Slot 0 is unused.
    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<WheelModel>> wheels;
    std::vector<WheelId> freeWheels;  // empty slots of `wheels` (a heap, lowest on top)
    // The live wheels in the order they were added, the order they are stepped in: what two
    // wheels push into the same body adds up the same whichever slots they took.
    std::vector<WheelId> wheelOrder;
    // Per wheel: the revision of the collider it stood on after its last full update.
    std::vector<uint32_t> wheelGround;
    std::vector<std::unique_ptr<JointRec>> joints;

    struct TouchingPair {
        PairKey key;
        PairState state;
    };
    // Touch points of one pair that came one after another (a manifold's worth).
    struct TouchRun {
        PairKey key;
        PairState state;
        uint32_t first = 0, count = 0;  // in `touches`
        bool still = false;  // neither side moves: both asleep, or asleep against a fixed one
    };
    std::vector<TouchingPair> pairs;  // touching pairs after the last step, in key order
    // Scratch of CollectEvents, kept to spare allocations.
    std::vector<ContactPoint> touches;
    std::vector<TouchRun> runs;
    std::vector<TouchingPair> nowTouching;
    std::vector<std::vector<ContactPoint>> spareContacts;  // point lists of spent events
    std::vector<ContactEvent> pending;  // exits caused by removals since the last step
    std::vector<ContactEvent> events;

    BodyRec* Body(BodyId id) const { return id < bodies.size() ? bodies[id].get() : nullptr; }
    ColliderRec* Collider(ColliderId id) const {
        return id < colliders.size() ? colliders[id].get() : nullptr;
    }
    // Collider behind a hit on `obj` (child index for compounds), or null.
    ColliderRec* Resolve(const btCollisionObject* obj, int childIndex) const;
    bool LayersCollideBits(uint32_t bitsA, uint32_t bitsB) const;

    std::unique_ptr<btCollisionShape> MakeShape(ColliderRec& c);
    void RebuildBody(BodyRec& b);
    void DetachBody(BodyRec& b);
    void SyncFollowers(BodyRec& b, const btTransform& bodyOrigin, bool teleport = false);
    // Refreshes a follower's bounds after it was put in place; the step's refresh skips it.
    void FollowerPlaced(ColliderRec& c);
    // The followers of a sleeping body sleep too, so that what they touch is not tested again
    // every step; they wake with the body.
    void SetFollowersAsleep(BodyRec& b, bool asleep);
    // A pair of sleeping or fixed objects where one is a sleeping follower and either was put in
    // place since the last step: tested all the same, as an awake follower's pair would be.
    bool FollowerPairMoved(const btCollisionObject* a, const btCollisionObject* b) const;
    // Whether `o` is a follower's own object: it names both its collider and the body it rides on
    // (a static collider names no body, a body's own object no collider).
    static bool IsFollower(const btCollisionObject* o) {
        return o->getUserIndex() > 0 && o->getUserIndex2() > 0;
    }
    btTransform BodyOrigin(const BodyRec& b) const;  // pose of the body's origin
    void AddStaticObject(ColliderRec& c);
    void RemoveObject(ColliderRec& c);
    void ExitPairsOf(ColliderId id);
    void RefreshAllPairs();
    void CollectEvents();
    // Empties the event list, keeping the point lists of its events for the next ones.
    void RecycleEvents();
    Vec3 PreVelocityAt(BodyId id, const Vec3& p) const;
    // A wheel on a sleeping body that nothing asks to turn, standing on what has not changed
    // since (or on nothing): its update would find the same and push nothing.
    bool WheelAtRest(const WheelModel& wheel, size_t index) const;
    void NoteWheelGround(const WheelModel& wheel, size_t index);
};

}  // namespace hc
