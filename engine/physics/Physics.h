#pragma once
// The scene side of physics: the system that keeps the Bullet world in step with the components,
// delivers trigger and collision callbacks, and the queries game code calls (Physics::CastRay...).
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/world/World.h"

namespace hc {

enum class TriggerHits { UseGlobal, Ignore, Collide };

// A query hit in component terms.
struct RayHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    RigidBody* rigidbody = nullptr;  // the collider's body, if any
    Transform* transform = nullptr;  // the body's transform, else the collider's
};

struct Contact {
    Collider* collider = nullptr;  // the other collider
    RigidBody* rigidbody = nullptr;
    Transform* transform = nullptr;
    SceneObject* sceneObject = nullptr;
    Vec3 relativeVelocity{0};
    std::vector<ContactPoint> contacts;
};

class PhysicsWheel;

class PhysicsSystem : public WorldSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Physics;
    PhysicsSystem();
    ~PhysicsSystem() override;
    PhysicsWorld& world() { return *phys_; }

    void FixedStep(World& w, float dt) override;

    // Component plumbing.
    void AddBody(RigidBody& rb);
    void RemoveBody(RigidBody& rb);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    // Re-attaches every collider below `root` (a body appeared or went away).
    void ReattachColliders(SceneObject& root);
    void AddWheel(PhysicsWheel& w);
    void RemoveWheel(PhysicsWheel& w);
    Collider* FromUser(uint64_t user) const;
    // The user value that maps a physics-world body or collider back to `o` in hits and events.
    static uint64_t UserOf(const Object& o);
    void FillHit(const PhysicsHit& in, RayHit& out) const;
    // Brings every collider and body in line with its transform and fields, and the wheels with
    // their inputs; done before every step.
    void Sync(World& w);
    // Brings only the colliders and bodies whose transforms moved since the last sync in line
    // with them; every query (Physics::CastRay...) calls it first, so an object moved this frame
    // is found where it is now. Kinematic bodies get their new pose as the target they sweep to
    // in the next step; changed collider fields alone wait for the next step's full sync.
    void SyncMoved(World& w);
    // A collider whose fields changed (Collider::NoteFieldsChanged): looked at in the next sync.
    void NoteFieldsChanged(Collider& c);

    static PhysicsSystem& Of(World& w) { return w.GetOrAddSystem<PhysicsSystem>(); }
    bool queriesHitTriggers = true;

  private:
    ColliderDesc DescOf(const Collider& c, const RigidBody* body) const;
    void SyncBody(RigidBody& rb);
    void SyncCollider(Collider& c, bool fieldsChanged);
    void CollectMoved(World& w, std::vector<RigidBody*>& bodies, std::vector<Collider*>& colliders);
    void Apply(std::vector<RigidBody*>& bodies, std::vector<Collider*>& colliders,
               std::vector<Collider*>& fieldsChanged);
    void Deliver(World& w, const ContactEvent& e);
    RigidBody* EventBody(Collider& c, BodyId body) const;
    std::vector<Ref<Component>> receivers_;  // kept between events to spare allocations
    Contact contact_;                        // the same for the contact told to them
    std::vector<ContactEvent> stepEvents_;   // and for the step's events
    // Scratch of the syncs (moved bodies and colliders, changed fields, the walk below a move).
    std::vector<RigidBody*> movedBodies_;
    std::vector<Collider*> movedColliders_;
    std::vector<Collider*> changedColliders_;
    std::vector<Transform*> walkStack_;
    // Bodies and colliders in the world, by object: what a move of an object's transform concerns.
    std::unordered_map<const SceneObject*, std::vector<Ref<Component>>> parts_;
    void NotePart(const SceneObject& o, Component* part, bool add);
    std::vector<Ref<RigidBody>> carriedBodies_;  // moved by the step's write-back of another
    void DropRemovedColliders();
    void NoteRelayered(World& w);
    std::vector<Ref<Collider>> fieldsNoted_;  // colliders whose fields changed since the sync
    bool collidersStale_ = false;
    std::unique_ptr<PhysicsWorld> phys_;
    std::vector<Ref<Collider>> colliders_;
    std::vector<Ref<RigidBody>> bodies_;
    std::vector<Ref<PhysicsWheel>> wheels_;
    uint64_t nextListOrder_ = 1;
};

// Queries of the current world. Layer masks select layers; triggers are hit unless told otherwise.
class Physics {
  public:
    static bool CastRay(const Vec3& origin, const Vec3& direction, RayHit& hit,
                        float maxDistance = math::kInfinity,
                        LayerMask mask = LayerMask::Everything(),
                        TriggerHits q = TriggerHits::UseGlobal);
    static bool CastRay(const Vec3& origin, const Vec3& direction,
                        float maxDistance = math::kInfinity,
                        LayerMask mask = LayerMask::Everything(),
                        TriggerHits q = TriggerHits::UseGlobal);
    static std::vector<RayHit> CastRayAll(const Vec3& origin, const Vec3& direction,
                                          float maxDistance = math::kInfinity,
                                          LayerMask mask = LayerMask::Everything(),
                                          TriggerHits q = TriggerHits::UseGlobal);
    static bool CastSegment(const Vec3& from, const Vec3& to, RayHit& hit,
                            LayerMask mask = LayerMask::Everything(),
                            TriggerHits q = TriggerHits::UseGlobal);
    static bool CastSegment(const Vec3& from, const Vec3& to,
                            LayerMask mask = LayerMask::Everything(),
                            TriggerHits q = TriggerHits::UseGlobal);
    static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                                LayerMask mask = LayerMask::Everything(),
                                                TriggerHits q = TriggerHits::UseGlobal);
    static bool AnyInSphere(const Vec3& center, float radius,
                            LayerMask mask = LayerMask::Everything(),
                            TriggerHits q = TriggerHits::UseGlobal);
    static bool CastSphere(const Vec3& origin, float radius, const Vec3& direction, RayHit& hit,
                           float maxDistance = math::kInfinity,
                           LayerMask mask = LayerMask::Everything(),
                           TriggerHits q = TriggerHits::UseGlobal);
    // The same queries leaving out one body (all its colliders) and the bodies of its collision
    // group: the caster's own and its ragdoll parts, when the query starts on or reaches into
    // them. nullptr leaves nothing out.
    static bool CastRay(const Vec3& origin, const Vec3& direction, RayHit& hit, float maxDistance,
                        LayerMask mask, TriggerHits q, const RigidBody* ignore);
    static bool CastRay(const Vec3& origin, const Vec3& direction, float maxDistance,
                        LayerMask mask, TriggerHits q, const RigidBody* ignore);
    static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, LayerMask mask,
                                                TriggerHits q, const RigidBody* ignore);
    static bool CastSphere(const Vec3& origin, float radius, const Vec3& direction, RayHit& hit,
                           float maxDistance, LayerMask mask, TriggerHits q,
                           const RigidBody* ignore);
    // Whether queries hit triggers when asked with UseGlobal (default true), per world.
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool on);
    static Vec3 gravity();
    static void SetGravity(const Vec3& g);
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
};

}  // namespace hc
