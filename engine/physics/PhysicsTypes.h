#pragma once
// Plain value types shared by the physics world, its queries and its wheels.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Math.h"

namespace hc {

// Ids are never reused within a world, so a stale id simply finds nothing. 0 is "none".
using BodyId = uint32_t;
using ColliderId = uint32_t;
using WheelId = uint32_t;
using JointId = uint32_t;
inline constexpr uint32_t kNoId = 0;

// How far neighbouring ground tiles reach into each other (m). Box edges are rounded by Bullet's
// 4 cm collision margin, and a short ray within it of a seam misses both tiles; reaching further
// than the margin closes the gap.
inline constexpr float kTileOverlap = 0.06f;

// Layer masks: bit n selects layer n (0..31).
inline constexpr uint32_t kAllLayers = 0xffffffffu;

// Whether a query reports trigger colliders.
enum class QueryTriggers { Ignore, Collide };

// How AddForce interprets its vector: Force (N, over the step), Acceleration (m/s², mass
// ignored, over the step), Impulse (N·s, at once), VelocityChange (m/s, at once, mass ignored).
enum class ForceKind { Force, Acceleration, Impulse, VelocityChange };

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

// Local axis along which a capsule's height runs.
enum class CapsuleDirection { X, Y, Z };

// Freeze flags of a body, world axes; combine with |.
enum RigidbodyConstraints : uint32_t {
    kFreezeNone = 0,
    kFreezePositionX = 1u << 1,
    kFreezePositionY = 1u << 2,
    kFreezePositionZ = 1u << 3,
    kFreezeRotationX = 1u << 4,
    kFreezeRotationY = 1u << 5,
    kFreezeRotationZ = 1u << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

// Position (m) and rotation of a body or a static collider.
struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
};

// World-space axis-aligned box.
struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Size() const { return max - min; }
};

// Triangle mesh for mesh colliders: three indices per triangle.
struct CollisionMesh {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;
};

// Description of one collider. On a body, center/rotation are relative to the body's pose; for a
// static collider (no body) they are its world pose. Sizes are world metres (scale applied).
struct ColliderDesc {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 size{1.0f};      // box: full extents
    float radius = 0.5f;  // sphere, capsule
    float height = 2.0f;  // capsule: full height including both caps
    CapsuleDirection direction = CapsuleDirection::Y;
    std::shared_ptr<const CollisionMesh> mesh;  // mesh: static or on a kinematic body only
    bool isTrigger = false;
    bool enabled = true;
    int layer = 0;  // 0..31
    float friction = 0.6f;
    float restitution = 0.0f;
    uint64_t user = 0;  // filled in by the component layer, handed back in hits and events
};

// Description of a rigid body. Drag values are per second (v *= 1 - drag * dt each step).
struct BodyDesc {
    Pose pose;
    float mass = 1.0f;  // kg
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    uint32_t constraints = kFreezeNone;
    uint64_t user = 0;
};

// One query hit. `distance` is from the query origin along its direction.
struct PhysicsHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
    ColliderId collider = kNoId;
    BodyId body = kNoId;  // kNoId for a static collider
    uint64_t colliderUser = 0;
    uint64_t bodyUser = 0;
};

struct ContactPoint {
    Vec3 point{0.0f};         // world, on collider b
    Vec3 normal{0.0f};        // world, from b toward a
    float separation = 0.0f;  // negative when penetrating
};

enum class ContactEventType {
    TriggerEnter,
    TriggerStay,
    TriggerExit,
    CollisionEnter,
    CollisionStay,
    CollisionExit
};

// One callback-worthy event of a step, for a pair of colliders; reported once per pair, the
// component layer tells both sides. User values are copied so a removed collider can still be
// mapped back.
struct ContactEvent {
    ContactEventType type = ContactEventType::CollisionEnter;
    ColliderId a = kNoId, b = kNoId;
    BodyId bodyA = kNoId, bodyB = kNoId;
    uint64_t userA = 0, userB = 0;
    Vec3 relativeVelocity{0.0f};         // velocity of a minus velocity of b before the step (m/s)
    std::vector<ContactPoint> contacts;  // collision events only
};

}  // namespace hc
