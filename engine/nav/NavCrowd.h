#pragma once
// Agents steering over a NavMeshData on Detour's crowd: paths, arrival, avoidance between agents.
#include "engine/math/Math.h"
#include "engine/nav/NavGeometry.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class dtCrowd;
class dtNavMeshQuery;

namespace hc {

class NavMeshData;

// Handle of an agent in a NavCrowd; negative means none. Handles are never reused.
using NavAgentId = int;

// Per-agent movement settings. Lengths in metres, times in seconds.
struct NavAgentParams {
    float radius = 0.5f;            // avoidance radius
    float height = 2.0f;            // body height
    float speed = 3.5f;             // top speed, m/s
    float acceleration = 8.0f;      // m/s^2
    float angularSpeed = 120.0f;    // turn rate of Rotation, degrees/s
    float stoppingDistance = 0.0f;  // arrive (and brake) this close to the destination
    bool updatePosition = true;     // false: the crowd only steers; SetAgentPosition moves it
    bool updateRotation = true;     // false: Rotation is left to the caller (SetRotation)
    bool autoBraking = true;        // false: no braking ramp (Detour still eases in over 2 radii)
    std::uint32_t areaMask = nav::kAllAreas;  // areas the agent may walk (nav::AreaBit)
};

// Whether the current path reaches the destination.
enum class NavPathStatus { Complete, Partial, Invalid };

// Limits of one crowd.
struct NavCrowdSettings {
    int maxAgents = 512;              // agents alive at once
    float maxAgentRadius = 2.0f;      // largest agent radius (sizes the neighbour search)
    Vec3 destinationSearch{2, 4, 2};  // half extents searched for a mesh point near a target
};

// A set of agents moving over one NavMeshData, advanced by Update. The mesh must outlive the crowd.
class NavCrowd {
  public:
    explicit NavCrowd(NavMeshData& mesh, const NavCrowdSettings& settings = {});
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // Adds an agent at `position` (placed on the nearest mesh point); -1 when the crowd is full.
    // An agent added off the mesh exists but stays put (IsOnMesh false).
    NavAgentId AddAgent(const Vec3& position, const NavAgentParams& params = {});
    // Removes an agent; false for an unknown id.
    bool RemoveAgent(NavAgentId id);
    // True while the id names a live agent.
    bool Has(NavAgentId id) const { return agents_.count(id) != 0; }
    // Live agents.
    int AgentCount() const { return static_cast<int>(agents_.size()); }
    // Replaces an agent's settings (keeps its path); false for an unknown id.
    bool SetParams(NavAgentId id, const NavAgentParams& params);
    // The agent's settings, or the defaults for an unknown id.
    NavAgentParams Params(NavAgentId id) const;

    // Heads for the mesh point nearest `target`; false (nothing changes) when there is none near
    // it or the agent is off the mesh. The path is computed during the following Updates.
    bool SetDestination(NavAgentId id, const Vec3& target);
    // Forgets the destination and brakes.
    bool ResetPath(NavAgentId id);
    // Teleports to the mesh point nearest `position`, keeping the destination; false when none.
    bool Warp(NavAgentId id, const Vec3& position);
    // Brakes and holds still while keeping the destination; Resume follows it again.
    bool Stop(NavAgentId id);
    bool Resume(NavAgentId id);
    bool IsStopped(NavAgentId id) const;
    // Moves the agent to where its body now is (for bodies moved by the caller), sliding along
    // the mesh; a jump of more than 2 m is treated as a Warp.
    bool SetAgentPosition(NavAgentId id, const Vec3& position);
    // Sets the heading reported by Rotation (bodies turned by the caller).
    bool SetRotation(NavAgentId id, const Quat& rotation);
    // Tells whether anyone can see the agent. An unseen agent whose body the caller moves
    // (updatePosition off), alone on a path it has found and not yet closing on its end, is
    // steered every other Update; in between it keeps the steering it has. False for an
    // unknown id.
    bool SetUnseen(NavAgentId id, bool unseen);

    // Adds an upright cylinder that agents steer around without carving the mesh (a moving
    // obstacle, e.g. a character's body); -1 when the crowd is full. RemoveAgent removes it.
    NavAgentId AddAvoidanceObstacle(const Vec3& position, float radius, float height);
    // Moves an avoidance obstacle; `velocity` (m/s) lets agents anticipate its motion. False for
    // an unknown id or an id that is an agent.
    bool MoveAvoidanceObstacle(NavAgentId id, const Vec3& position, const Vec3& velocity = {});

    // Applies pending obstacle changes of the mesh, then advances every agent by dt seconds.
    void Update(float dt);

    // State of one agent; an unknown id reads as zero / not moving.
    Vec3 Position(NavAgentId id) const;
    Quat Rotation(NavAgentId id) const;
    Vec3 Velocity(NavAgentId id) const;         // actual velocity, m/s
    Vec3 DesiredVelocity(NavAgentId id) const;  // steering velocity after avoidance, m/s
    // The mesh point the agent heads for (the requested one snapped to the mesh).
    Vec3 Destination(NavAgentId id) const;
    bool HasDestination(NavAgentId id) const;
    // Path length to the destination in metres: 0 without a destination, infinity while the
    // path is pending or when none was found.
    float RemainingDistance(NavAgentId id) const;
    // RemainingDistance(id) > distance, with the path measured only when the straight line to
    // its end does not already tell.
    bool FartherThan(NavAgentId id, float distance) const;
    // True from SetDestination until a path is found (or the search gives up).
    bool PathPending(NavAgentId id) const;
    // True while the agent has a path to follow (or has arrived on one).
    bool HasPath(NavAgentId id) const;
    // Complete, Partial (the end is unreachable; the path stops at the nearest point) or Invalid.
    NavPathStatus PathStatus(NavAgentId id) const;
    // True when the agent stands on the mesh.
    bool IsOnMesh(NavAgentId id) const;

    // The underlying Detour crowd (for debugging and the side-by-side benchmark).
    dtCrowd* DetourCrowd() const { return crowd_; }

  private:
    struct Agent {
        int index = -1;  // slot in the Detour crowd
        NavAgentParams params;
        int filter = 0;
        bool hasDestination = false;
        Vec3 destination{0, 0, 0};
        bool stopped = false;
        bool arrived = false;
        bool partial = false;   // the last known path stops short of the destination
        Vec3 reached{0, 0, 0};  // where the path ended when the agent arrived
        bool obstacle = false;  // stands in for a moving obstacle, never steers
        bool unseen = false;    // nobody can see it (SetUnseen)
        bool closing = false;   // near enough to its end to brake or arrive
        bool resting = false;   // sits out the current Update
        float yaw = 0;
        Vec3 held{0, 0, 0};  // position kept for agents the caller moves
        // The last full measure of the path, kept so that later measures can stop at the first
        // corner they share with it (the rest of the path beyond it is the same).
        struct Measure {
            bool valid = false;
            std::uint64_t revision = 0;
            Vec3 target{0, 0, 0};
            std::vector<Vec3> corners;
            std::vector<std::uint64_t> cornerPolys;  // polygon entered at each corner
            std::vector<std::uint64_t> corridor;     // the corridor's polygons at the time
        };
        mutable Measure measure;
        // The corridor's polygons all stood in the mesh of this revision (0: not known); those
        // added since came from the same mesh.
        mutable std::uint64_t corridorChecked = 0;
        // The target's nearest point on the corridor's last polygon, as last found.
        mutable std::uint64_t endPoly = 0;
        mutable Vec3 endTarget{0, 0, 0};
        mutable Vec3 endPoint{0, 0, 0};
    };

    const Agent* Find(NavAgentId id) const;
    Agent* Find(NavAgentId id);
    int FilterFor(std::uint32_t areaMask);
    void FillParams(const Agent& a, void* detourParams) const;
    // Adds `a` to the Detour crowd at `position`; its id, or -1 when the crowd is full.
    NavAgentId Insert(Agent a, const Vec3& position);
    void RequestTarget(Agent& a);
    void Brake(Agent& a);
    float PathDistance(const Agent& a) const;
    float FullPathDistance(const Agent& a) const;
    // A length the path to the destination is surely longer than (0 when none is known).
    float ShortestPossiblePath(const Agent& a) const;
    void AfterStep(Agent& a, float dt);
    // Whether the agent may sit out this Update (see SetUnseen).
    bool MayRest(NavAgentId id, const Agent& a) const;

    NavMeshData& mesh_;
    NavCrowdSettings settings_;
    dtCrowd* crowd_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::vector<std::uint32_t> filterMasks_;  // area mask of each Detour filter slot
    std::unordered_map<NavAgentId, Agent> agents_;
    NavAgentId nextId_ = 1;
    std::uint64_t meshRevision_ = 0;
    std::uint64_t updates_ = 0;
    std::vector<int> resting_;  // Detour slots sitting out the current Update
};

}  // namespace hc
