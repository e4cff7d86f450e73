#pragma once
// A character that walks the world's navigation mesh. Enabled, it joins the world's crowd at its
// transform's position (as soon as a mesh exists); disabled, it leaves it and forgets its path.
// With updatePosition on the crowd moves the transform; off, the agent only steers and follows
// wherever the game moves the body (read desiredVelocity and move the body yourself).
#include <cstdint>

#include "engine/math/Math.h"
#include "engine/nav/NavCrowd.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class NavSystem;

class NavMeshAgent : public Component {
    HC_TYPE(NavMeshAgent)
  public:
    float speed = 3.5f;             // top speed, m/s
    float angularSpeed = 120.0f;    // turn rate, degrees/s
    float acceleration = 8.0f;      // m/s^2
    float stoppingDistance = 0.0f;  // arrives this close to the destination, metres
    float radius = 0.5f;            // avoidance radius, metres
    float height = 2.0f;            // body height, metres
    int areaMask = -1;              // areas it may walk: bit 0 = area 1 (walkable); -1 = all
    bool updatePosition = true;     // the crowd moves the transform
    bool updateRotation = true;     // the crowd turns the transform about +Y toward its motion
    // Brakes ahead (within its acceleration) to stop at the destination; off, it keeps full
    // speed until the last two radii and may overshoot, then walks back.
    bool autoBraking = true;

    static void Reflect(TypeBuilder<NavMeshAgent>& b);

    // Heads for the mesh point nearest `target` (searched within 2 m sideways, 4 m up and down);
    // the path is planned over the next frames (pathPending). False when there is no mesh point
    // near it. Asked before any mesh exists or while the agent is off the mesh (dropped from the
    // air), the request is kept and taken up once the agent stands on a mesh; false is returned.
    bool SetDestination(const Vec3& target);
    // The destination snapped to the mesh, or the agent's position without one.
    Vec3 destination() const;
    // Steering velocity after avoidance, m/s; zero when arrived, stopped or without a path.
    Vec3 desiredVelocity() const;
    // Actual velocity of the simulated agent, m/s.
    Vec3 velocity() const;
    // Path length left to the destination, metres: 0 without one, infinity while pending.
    float remainingDistance() const;
    // remainingDistance() > distance, measuring the path only when the straight line to its
    // end does not already tell (cheaper every frame).
    bool FartherThan(float distance) const;
    // True from SetDestination until a path has been planned.
    bool pathPending() const;
    // True while the agent has a path to follow (or has arrived on one).
    bool hasPath() const;
    // Stopped agents brake and hold while keeping the destination.
    bool isStopped() const { return stopped_; }
    void set_isStopped(bool stopped);
    // Teleports to the mesh point nearest `position` (the transform too when updatePosition);
    // false when there is none or the agent is not on a mesh.
    bool Warp(const Vec3& position);
    // Forgets the destination and brakes.
    void ResetPath();
    // Where the simulation has the agent (the transform's position until it joins).
    Vec3 nextPosition() const;
    // True while the agent stands on the mesh.
    bool isOnNavMesh() const;

    // Switched on: joins the crowd (once a mesh exists); off: leaves it and forgets the path.
    void OnSwitchOn() override;
    void OnSwitchOff() override;

    // Called by NavSystem around each crowd step.
    void BeforeStep(NavSystem& system);
    void AfterStep(NavSystem& system);

  private:
    NavAgentParams Params() const;
    // The crowd this agent is in for the current mesh, joining it when needed; null without a mesh.
    NavCrowd* Crowd();
    NavCrowd* JoinedCrowd() const;
    // The world's navigation, looked up once it exists (asked many times a frame).
    NavSystem* System() const;
    void Leave();
    // A destination was asked for but the crowd has not taken it yet (no mesh, off the mesh).
    bool Waiting() const;

    mutable NavSystem* system_ = nullptr;
    NavAgentId id_ = -1;
    std::uint64_t generation_ = 0;  // NavSystem generation the id belongs to
    NavAgentParams pushed_;         // parameters last given to the crowd
    bool stopped_ = false;
    bool wanted_ = false;  // a destination was asked for (kept across mesh changes)
    Vec3 target_{0};
    bool wrote_ = false;  // written_ holds where this agent last put its transform
    Vec3 written_{0};
};

}  // namespace hc
