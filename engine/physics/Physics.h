#pragma once
// The scene side of physics: the system that keeps the Bullet world in step with the components,
// delivers trigger and collision callbacks, and the queries game code calls (Physics::Raycast...).
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/world/World.h"

namespace hc {

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// A query hit in component terms.
struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body, if any
    Transform* transform = nullptr;  // the body's transform, else the collider's
};

struct Collision {
    Collider* collider = nullptr;  // the other collider
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
    GameObject* gameObject = nullptr;
    Vec3 relativeVelocity{0};
    std::vector<ContactPoint> contacts;
};

class WheelCollider;

class PhysicsSystem : public WorldSystem {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;
    PhysicsWorld& world() { return *phys_; }

    void FixedStep(World& w, float dt) override;

    // Component plumbing.
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    // Re-attaches every collider below `root` (a body appeared or went away).
    void ReattachColliders(GameObject& root);
    void AddWheel(WheelCollider& w);
    void RemoveWheel(WheelCollider& w);
    Collider* FromUser(uint64_t user) const;
    // The user value that maps a physics-world body or collider back to `o` in hits and events.
    static uint64_t UserOf(const Object& o);
    void FillHit(const PhysicsHit& in, RaycastHit& out) const;
    // Brings colliders and bodies in line with their transforms and fields now (also done before
    // every step); queries call it so that objects moved this frame are found where they are.
    void Sync(World& w);

    static PhysicsSystem& Of(World& w) { return w.GetOrAddSystem<PhysicsSystem>(); }
    bool queriesHitTriggers = true;

private:
    ColliderDesc DescOf(const Collider& c, const Rigidbody* body) const;
    void Deliver(World& w, const ContactEvent& e);
    void DropRemovedColliders();
    bool collidersStale_ = false;
    std::unique_ptr<PhysicsWorld> phys_;
    std::vector<Ref<Collider>> colliders_;
    std::vector<Ref<Rigidbody>> bodies_;
    std::vector<Ref<WheelCollider>> wheels_;
    int64_t syncedFrame_ = -1;
    uint64_t syncedStamp_ = 0;
};

// Queries of the current world. Layer masks select layers; triggers are hit unless told otherwise.
class Physics {
public:
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = math::kInfinity, LayerMask mask = LayerMask::Everything(),
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = math::kInfinity,
                        LayerMask mask = LayerMask::Everything(),
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                              float maxDistance = math::kInfinity,
                                              LayerMask mask = LayerMask::Everything(),
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(const Vec3& from, const Vec3& to, RaycastHit& hit,
                         LayerMask mask = LayerMask::Everything(),
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(const Vec3& from, const Vec3& to, LayerMask mask = LayerMask::Everything(),
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                                LayerMask mask = LayerMask::Everything(),
                                                QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vec3& center, float radius, LayerMask mask = LayerMask::Everything(),
                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                           float maxDistance = math::kInfinity, LayerMask mask = LayerMask::Everything(),
                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // Whether queries hit triggers when asked with UseGlobal (default true), per world.
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool on);
    static Vec3 gravity();
    static void SetGravity(const Vec3& g);
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
};

}  // namespace hc
