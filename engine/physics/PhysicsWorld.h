#pragma once
// One Bullet world per loaded scene set: rigid bodies, colliders (static or on a body), queries,
// wheels, joints and the per-step trigger/collision event list. Not thread-safe.
#include <memory>
#include <vector>

#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/WheelModel.h"

namespace hc {

class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // ---- World ----
    // Gravity in m/s², default (0, -9.81, 0).
    void SetGravity(const Vec3& g);
    Vec3 Gravity() const;
    // Whether colliders on layers a and b touch (both directions). Default: all pairs collide.
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    // Advances by exactly dt seconds (no substeps): wheels, kinematic moves, drag, the Bullet
    // step, then the event list for this step.
    void Step(float dt);
    // Events of the last Step, including exits caused by removals since the step before.
    const std::vector<ContactEvent>& Events() const;

    // ---- Bodies ----
    BodyId CreateBody(const BodyDesc& desc);
    // Removes the body, its colliders, wheels and joints; touching pairs get exit events.
    void DestroyBody(BodyId id);
    bool HasBody(BodyId id) const;
    uint64_t BodyUser(BodyId id) const;
    // Pose of the body's origin (not its centre of mass); for a kinematic body with a pending
    // MovePose, that target.
    Pose GetPose(BodyId id) const;
    // Teleport: no velocity results, also for kinematic bodies.
    void SetPose(BodyId id, const Pose& pose);
    // Kinematic: the pose to reach by the end of the next step (pushes what it meets).
    // Dynamic: moves there at once, keeping velocity.
    void MovePose(BodyId id, const Pose& pose);
    void MoveKinematic(BodyId id, const Vec3& position);
    void TurnKinematic(BodyId id, const Quat& rotation);
    void SetMass(BodyId id, float kg);
    float Mass(BodyId id) const;
    void SetDrag(BodyId id, float perSecond);
    float Drag(BodyId id) const;
    void SetAngularDrag(BodyId id, float perSecond);
    float AngularDrag(BodyId id) const;
    void SetUseGravity(BodyId id, bool on);
    bool UseGravity(BodyId id) const;
    void SetKinematic(BodyId id, bool kinematic);
    bool IsKinematic(BodyId id) const;
    void SetConstraints(BodyId id, uint32_t rigidbodyConstraints);
    uint32_t Constraints(BodyId id) const;
    // Bodies that share a group above 0 never collide with each other (a character's ragdoll
    // parts and its own capsule); 0, the default, is no group. Queries see them all as before.
    void SetCollisionGroup(BodyId id, int group);
    int CollisionGroup(BodyId id) const;
    // Centre of mass in the body's frame, default the origin.
    void SetCenterOfMass(BodyId id, const Vec3& local);
    Vec3 CenterOfMass(BodyId id) const;
    Vec3 WorldCenterOfMass(BodyId id) const;
    void SetVelocity(BodyId id, const Vec3& v);
    Vec3 Velocity(BodyId id) const;
    // Angular velocity in rad/s, world axes.
    void SetAngularVelocity(BodyId id, const Vec3& w);
    Vec3 AngularVelocity(BodyId id) const;
    // Velocity of the body's material at a world point.
    Vec3 PointVelocity(BodyId id, const Vec3& worldPoint) const;
    // Mass the body shows to a push along unit `dir` at a world point (rotation included);
    // infinite for kinematic or unknown bodies.
    float EffectiveMass(BodyId id, const Vec3& worldPoint, const Vec3& dir) const;
    bool IsSleeping(BodyId id) const;
    void WakeUp(BodyId id);
    // Speeds (m/s, rad/s) below which a dynamic body counts as still; a body that stays still
    // for two seconds, with everything touching it, falls asleep until something wakes it.
    void SetRestSpeeds(BodyId id, float linear, float angular);
    // Resistance against rolling and spinning on what the body touches (0 = none, the default):
    // without it round parts lying on the ground can roll on for ever.
    void SetRollingFriction(BodyId id, float friction);
    // Stops a dynamic body and lets it sleep as soon as everything touching it agrees; a push,
    // a move or a hit from an awake body wakes it again.
    void PutToSleep(BodyId id);
    void AddForce(BodyId id, const Vec3& force, ForceKind mode = ForceKind::Force);
    void AddForceAtPosition(BodyId id, const Vec3& force, const Vec3& worldPoint,
                            ForceKind mode = ForceKind::Force);
    void AddTorque(BodyId id, const Vec3& torque, ForceKind mode = ForceKind::Force);
    // A force at a world point that neither wakes a sleeping body (it is lost on one) nor keeps
    // an awake one from falling asleep: the steady push of what the body stands on (wheels).
    void AddHoldingForce(BodyId id, const Vec3& force, const Vec3& worldPoint);
    // Push away from `position`: full `force` at the position, falling linearly to zero at
    // `radius` of distance to the body's colliders; none beyond. The direction is taken from a
    // point `upwardsModifier` below the position, which lifts what it pushes.
    void ApplyExplosion(BodyId id, float force, const Vec3& position, float radius,
                        float upwardsModifier = 0.0f, ForceKind mode = ForceKind::Force);
    // Bodies with dynamic colliders in the world, in creation order.
    std::vector<BodyId> Bodies() const;

    // ---- Colliders ----
    // Adds a collider to a body (joins its compound shape) or, with body = kNoId, a static one.
    // Returns kNoId for an unknown body, a bad layer or a mesh without triangles.
    ColliderId AddCollider(BodyId body, const ColliderDesc& desc);
    // Removes it; touching pairs get exit events.
    void RemoveCollider(ColliderId id);
    bool HasCollider(ColliderId id) const;
    const ColliderDesc* GetCollider(ColliderId id) const;
    BodyId ColliderBody(ColliderId id) const;
    // A disabled collider is out of the world (queries, contacts); touching pairs get exits.
    void SetColliderEnabled(ColliderId id, bool enabled);
    void SetColliderTrigger(ColliderId id, bool isTrigger);
    void SetColliderLayer(ColliderId id, int layer);
    void SetCapsuleDirection(ColliderId id, CapsuleDirection dir);
    // Changes shape parameters (shape kind, sizes, local pose) of a collider at once.
    void SetColliderShape(ColliderId id, const ColliderDesc& desc);
    // Moves a static collider (world pose).
    void SetStaticPose(ColliderId id, const Pose& pose);
    // World AABB of the collider; empty box at the origin if unknown or disabled.
    Bounds ColliderBounds(ColliderId id) const;
    // Static ground of size x size z metres centred on `center` (top face at center.y), built of
    // tiles no larger than `tile` metres so that short rays hit it reliably.
    std::vector<ColliderId> AddTiledGround(const Vec3& center, float sizeX, float sizeZ,
                                           float tile = 50.0f, float thickness = 1.0f,
                                           int layer = 0, uint64_t user = 0);

    // ---- Queries ---- (directions need not be unit; distances in metres)
    bool CastRay(const Vec3& origin, const Vec3& direction, float maxDistance, PhysicsHit* hit,
                 uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide,
                 BodyId ignoreBody = kNoId) const;
    // All hits along the ray, nearest first.
    std::vector<PhysicsHit> CastRayAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                       uint32_t layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide) const;
    // Nearest hit on the segment from -> to.
    bool CastSegment(const Vec3& from, const Vec3& to, PhysicsHit* hit,
                     uint32_t layerMask = kAllLayers,
                     QueryTriggers triggers = QueryTriggers::Collide) const;
    // Colliders touching or inside the sphere, each once, in id order.
    std::vector<ColliderId> OverlapSphere(const Vec3& center, float radius,
                                          uint32_t layerMask = kAllLayers,
                                          QueryTriggers triggers = QueryTriggers::Collide,
                                          BodyId ignoreBody = kNoId) const;
    bool AnyInSphere(const Vec3& center, float radius, uint32_t layerMask = kAllLayers,
                     QueryTriggers triggers = QueryTriggers::Collide) const;
    // Sweeps a sphere; colliders already overlapping the start sphere are not reported.
    // `ignoreBody` (here and in the other queries) leaves out that body and the bodies of its
    // collision group.
    bool CastSphere(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                    PhysicsHit* hit, uint32_t layerMask = kAllLayers,
                    QueryTriggers triggers = QueryTriggers::Collide,
                    BodyId ignoreBody = kNoId) const;

    // ---- Wheels ----
    WheelId AddWheel(BodyId body, const WheelDesc& desc);
    void RemoveWheel(WheelId id);
    // nullptr for an unknown id. The pointer stays valid until the wheel is removed.
    WheelModel* Wheel(WheelId id);
    const WheelModel* Wheel(WheelId id) const;

    // ---- Joints ---- (pivots and axes in world space at creation; angles in degrees)
    // Hinge about `axis` through `pivot`, limited to [minAngle, maxAngle] (no limit if min > max).
    JointId AddHingeJoint(BodyId a, BodyId b, const Vec3& pivot, const Vec3& axis,
                          float minAngle = 1.0f, float maxAngle = -1.0f);
    // Cone around `twistAxis` (swing limits) plus a twist limit about it.
    JointId AddConeTwistJoint(BodyId a, BodyId b, const Vec3& pivot, const Vec3& twistAxis,
                              float swingSpan1, float swingSpan2, float twistSpan);
    void RemoveJoint(JointId id);
    bool HasJoint(JointId id) const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace hc
