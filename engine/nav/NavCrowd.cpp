#include "engine/nav/NavCrowd.h"

#include "engine/nav/NavMeshData.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

namespace hc {

namespace {

constexpr float kArriveEpsilon = 0.05f;  // Detour stops pruning corners within ~0.01 m
constexpr float kWarpJump = 2.0f;        // SetAgentPosition jumps beyond this are warps
constexpr int kFullCorners = 256;
constexpr int kFirstCorners = 5;  // corners found afresh before a kept measure takes over

Vec3 V(const float* p) {
    return Vec3{p[0], p[1], p[2]};
}

bool Pending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// The first corners of an agent's path from where it stands, at most N.
template <int N>
struct Corners {
    float verts[N * 3];
    unsigned char flags[N];
    dtPolyRef polys[N];
    int Find(dtCrowd& crowd, dtNavMeshQuery& query, int index, int filter) {
        return crowd.getEditableAgent(index)->corridor.findCorners(verts, flags, polys, N, &query,
                                                                   crowd.getFilter(filter));
    }
};

}  // namespace

NavCrowd::NavCrowd(NavMeshData& mesh, const NavCrowdSettings& settings)
    : mesh_(mesh), settings_(settings) {
    crowd_ = dtAllocCrowd();
    query_ = dtAllocNavMeshQuery();
    crowd_->init(std::max(1, settings_.maxAgents), settings_.maxAgentRadius, mesh_.DetourMesh());
    query_->init(mesh_.DetourMesh(), 2048);
    // One avoidance quality for everyone: adaptive sampling with 5 divisions, 2 rings, 2 levels
    // keeps 300 agents well inside a frame.
    dtObstacleAvoidanceParams p = *crowd_->getObstacleAvoidanceParams(0);
    p.velBias = 0.5f;
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 2;
    crowd_->setObstacleAvoidanceParams(0, &p);
    filterMasks_.push_back(nav::kAllAreas);
    crowd_->getEditableFilter(0)->setIncludeFlags(0xFFFF);
    meshRevision_ = mesh_.Revision();
}

NavCrowd::~NavCrowd() {
    dtFreeNavMeshQuery(query_);
    dtFreeCrowd(crowd_);
}

const NavCrowd::Agent* NavCrowd::Find(NavAgentId id) const {
    auto it = agents_.find(id);
    return it == agents_.end() ? nullptr : &it->second;
}

NavCrowd::Agent* NavCrowd::Find(NavAgentId id) {
    auto it = agents_.find(id);
    return it == agents_.end() ? nullptr : &it->second;
}

int NavCrowd::FilterFor(std::uint32_t areaMask) {
    for (std::size_t i = 0; i < filterMasks_.size(); ++i)
        if (filterMasks_[i] == areaMask) return static_cast<int>(i);
    // Detour has 16 filter slots; masks beyond that share the first one.
    if (filterMasks_.size() >= DT_CROWD_MAX_QUERY_FILTER_TYPE) return 0;
    const int slot = static_cast<int>(filterMasks_.size());
    filterMasks_.push_back(areaMask);
    crowd_->getEditableFilter(slot)->setIncludeFlags(
        static_cast<unsigned short>(areaMask & 0xFFFF));
    return slot;
}

void NavCrowd::FillParams(const Agent& a, void* detourParams) const {
    auto& p = *static_cast<dtCrowdAgentParams*>(detourParams);
    p = dtCrowdAgentParams{};
    p.radius = std::clamp(a.params.radius, 0.01f, settings_.maxAgentRadius);
    p.height = std::max(0.01f, a.params.height);
    p.maxAcceleration = std::max(0.0f, a.params.acceleration);
    p.maxSpeed = std::max(0.0f, a.params.speed);
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    // No separation: Detour pushes apart over the whole query range (6 m here), which holds
    // agents off any goal near another agent or obstacle; avoidance keeps them apart anyway.
    p.separationWeight = 0.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = static_cast<unsigned char>(a.filter);
    if (a.obstacle) {
        // Never accelerates, so the velocity set by MoveAvoidanceObstacle stays as given.
        p.maxAcceleration = 0;
        p.maxSpeed = 0;
        p.separationWeight = 0;
        p.updateFlags = 0;
    }
}

NavAgentId NavCrowd::Insert(Agent a, const Vec3& position) {
    dtCrowdAgentParams dp;
    FillParams(a, &dp);
    a.index = crowd_->addAgent(&position.x, &dp);
    if (a.index < 0) return -1;
    a.held = V(crowd_->getAgent(a.index)->npos);
    const NavAgentId id = nextId_++;
    agents_.emplace(id, a);
    return id;
}

NavAgentId NavCrowd::AddAvoidanceObstacle(const Vec3& position, float radius, float height) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        !(radius > 0) || !(height > 0))
        return -1;
    Agent a;
    a.obstacle = true;
    a.params.radius = radius;
    a.params.height = height;
    a.params.updatePosition = false;
    a.params.updateRotation = false;
    return Insert(a, position);
}

bool NavCrowd::MoveAvoidanceObstacle(NavAgentId id, const Vec3& position, const Vec3& velocity) {
    Agent* a = Find(id);
    if (!a || !a->obstacle || !SetAgentPosition(id, position)) return false;
    a = Find(id);  // SetAgentPosition may have re-added it
    dtCrowdAgent* ag = crowd_->getEditableAgent(a->index);
    const Vec3 v = std::isfinite(velocity.x + velocity.y + velocity.z) ? velocity : Vec3{0, 0, 0};
    dtVcopy(ag->vel, &v.x);
    return true;
}

NavAgentId NavCrowd::AddAgent(const Vec3& position, const NavAgentParams& params) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return -1;
    Agent a;
    a.params = params;
    a.filter = FilterFor(params.areaMask);
    return Insert(a, position);
}

bool NavCrowd::RemoveAgent(NavAgentId id) {
    auto it = agents_.find(id);
    if (it == agents_.end()) return false;
    crowd_->removeAgent(it->second.index);
    agents_.erase(it);
    return true;
}

bool NavCrowd::SetParams(NavAgentId id, const NavAgentParams& params) {
    Agent* a = Find(id);
    if (!a) return false;
    const bool filterChanged = params.areaMask != a->params.areaMask;
    a->params = params;
    a->filter = FilterFor(params.areaMask);
    dtCrowdAgentParams dp;
    FillParams(*a, &dp);
    crowd_->updateAgentParameters(a->index, &dp);
    if (filterChanged && a->hasDestination && !a->stopped && !a->arrived) RequestTarget(*a);
    return true;
}

NavAgentParams NavCrowd::Params(NavAgentId id) const {
    const Agent* a = Find(id);
    return a ? a->params : NavAgentParams{};
}

void NavCrowd::RequestTarget(Agent& a) {
    // Looked up again each time: carving replaces tiles, which invalidates old polygon refs.
    const dtQueryFilter* filter = crowd_->getFilter(a.filter);
    dtPolyRef ref = 0;
    float nearest[3];
    query_->findNearestPoly(&a.destination.x, &settings_.destinationSearch.x, filter, &ref,
                            nearest);
    if (ref) crowd_->requestMoveTarget(a.index, ref, nearest);
}

void NavCrowd::Brake(Agent& a) {
    const float zero[3] = {0, 0, 0};
    crowd_->requestMoveVelocity(a.index, zero);
}

bool NavCrowd::SetDestination(NavAgentId id, const Vec3& target) {
    Agent* a = Find(id);
    if (!a || a->obstacle || !IsOnMesh(id)) return false;
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
        return false;
    dtPolyRef ref = 0;
    float nearest[3];
    query_->findNearestPoly(&target.x, &settings_.destinationSearch.x, crowd_->getFilter(a->filter),
                            &ref, nearest);
    if (!ref) return false;
    a->destination = V(nearest);
    a->hasDestination = true;
    a->arrived = false;
    a->partial = false;
    if (!a->stopped) crowd_->requestMoveTarget(a->index, ref, nearest);
    return true;
}

bool NavCrowd::ResetPath(NavAgentId id) {
    Agent* a = Find(id);
    if (!a) return false;
    a->hasDestination = false;
    a->arrived = false;
    Brake(*a);
    return true;
}

bool NavCrowd::Warp(NavAgentId id, const Vec3& position) {
    Agent* a = Find(id);
    if (!a) return false;
    dtPolyRef ref = 0;
    float nearest[3];
    query_->findNearestPoly(&position.x, crowd_->getQueryHalfExtents(),
                            crowd_->getFilter(a->filter), &ref, nearest);
    if (!ref) return false;
    // Re-adding resets the corridor, neighbours and velocity in one go.
    crowd_->removeAgent(a->index);
    dtCrowdAgentParams dp;
    FillParams(*a, &dp);
    a->index = crowd_->addAgent(nearest, &dp);
    a->held = V(nearest);
    a->arrived = false;
    if (a->hasDestination && !a->stopped) RequestTarget(*a);
    return true;
}

bool NavCrowd::Stop(NavAgentId id) {
    Agent* a = Find(id);
    if (!a) return false;
    a->stopped = true;
    Brake(*a);
    return true;
}

bool NavCrowd::Resume(NavAgentId id) {
    Agent* a = Find(id);
    if (!a) return false;
    if (a->stopped && a->hasDestination && !a->arrived) RequestTarget(*a);
    a->stopped = false;
    return true;
}

bool NavCrowd::IsStopped(NavAgentId id) const {
    const Agent* a = Find(id);
    return a && a->stopped;
}

bool NavCrowd::SetAgentPosition(NavAgentId id, const Vec3& position) {
    Agent* a = Find(id);
    if (!a) return false;
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return false;
    dtCrowdAgent* ag = crowd_->getEditableAgent(a->index);
    if (ag->state != DT_CROWDAGENT_STATE_WALKING || glm::length(position - V(ag->npos)) > kWarpJump)
        return Warp(id, position);
    ag->corridor.movePosition(&position.x, query_, crowd_->getFilter(a->filter));
    dtVcopy(ag->npos, ag->corridor.getPos());
    a->held = V(ag->npos);
    return true;
}

bool NavCrowd::SetRotation(NavAgentId id, const Quat& rotation) {
    Agent* a = Find(id);
    if (!a) return false;
    a->yaw = math::Yaw(rotation * math::kForward);
    return true;
}

float NavCrowd::FullPathDistance(const Agent& a) const {
    dtCrowdAgent* ag = crowd_->getEditableAgent(a.index);
    Corners<kFullCorners> corners;
    const int n = corners.Find(*crowd_, *query_, a.index, a.filter);
    float len = 0;
    Vec3 prev = V(ag->npos);
    bool offMesh = false;
    for (int i = 0; i < n; ++i) {
        const Vec3 c = V(&corners.verts[i * 3]);
        len += glm::length(c - prev);
        prev = c;
        offMesh = offMesh || (corners.flags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION);
    }
    const bool ended = n > 0 && (corners.flags[n - 1] & DT_STRAIGHTPATH_END);
    // Corners ran out before the end: the rest is at least the straight line to the target.
    if (n > 0 && !ended) len += glm::length(V(ag->corridor.getTarget()) - prev);

    // Only a measure that saw the whole path is worth keeping.
    Agent::Measure& m = a.measure;
    m.valid = ended && !offMesh;
    if (m.valid) {
        m.revision = mesh_.Revision();
        m.target = V(ag->corridor.getTarget());
        m.corners.clear();
        m.cornerPolys.clear();
        for (int i = 0; i < n; ++i) {
            m.corners.push_back(V(&corners.verts[i * 3]));
            m.cornerPolys.push_back(corners.polys[i]);
        }
        const dtPolyRef* path = ag->corridor.getPath();
        m.corridor.assign(path, path + ag->corridor.getPathCount());
    }
    return len;
}

float NavCrowd::PathDistance(const Agent& a) const {
    // The corners of a path beyond any corner depend only on that corner, the polygon entered
    // there and the corridor from that polygon on. So the first few corners are found afresh,
    // and once one of them is a corner of the kept measure over the same rest of the corridor,
    // the rest of the length is summed from the kept corners, just as it would be found.
    dtCrowdAgent* ag = crowd_->getEditableAgent(a.index);
    Corners<kFirstCorners> corners;
    const int n = corners.Find(*crowd_, *query_, a.index, a.filter);
    float len = 0, toShared = 0;
    Vec3 prev = V(ag->npos);
    for (int i = 0; i < n; ++i) {
        if (corners.flags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) return FullPathDistance(a);
        const Vec3 c = V(&corners.verts[i * 3]);
        len += glm::length(c - prev);
        prev = c;
        if (i == n - 2) toShared = len;
    }
    if (n > 0 && (corners.flags[n - 1] & DT_STRAIGHTPATH_END))
        return len;  // the whole path in view
    // The last corner found may still take a later polygon when the search goes on past it (a
    // corner met again at the next portal); the one before it is settled.
    const Agent::Measure& m = a.measure;
    if (n < 2 || !m.valid || m.revision != mesh_.Revision() ||
        m.target != V(ag->corridor.getTarget()))
        return FullPathDistance(a);
    const Vec3 shared = V(&corners.verts[(n - 2) * 3]);
    const std::uint64_t ref = corners.polys[n - 2];
    std::size_t k = 0;
    while (k < m.corners.size() && (m.corners[k] != shared || m.cornerPolys[k] != ref)) ++k;
    if (k == m.corners.size()) return FullPathDistance(a);
    const dtPolyRef* path = ag->corridor.getPath();
    const int count = ag->corridor.getPathCount();
    const dtPolyRef poly = static_cast<dtPolyRef>(ref);
    const int at = static_cast<int>(std::find(path, path + count, poly) - path);
    const auto kept = std::find(m.corridor.begin(), m.corridor.end(), ref);
    if (at == count || kept == m.corridor.end() ||
        m.corridor.end() - kept != static_cast<std::ptrdiff_t>(count - at) ||
        !std::equal(kept, m.corridor.end(), path + at) ||
        std::find(path + at + 1, path + count, poly) != path + count)
        return FullPathDistance(a);
    // Added in the same order as the full measure adds them.
    len = toShared;
    for (std::size_t i = k + 1; i < m.corners.size(); ++i)
        len += glm::length(m.corners[i] - m.corners[i - 1]);
    return len;
}

bool NavCrowd::SetUnseen(NavAgentId id, bool unseen) {
    Agent* a = Find(id);
    if (!a) return false;
    a->unseen = unseen;
    return true;
}

bool NavCrowd::MayRest(NavAgentId id, const Agent& a) const {
    // Every other Update, by turns (ids of either parity rest on alternate ones).
    if (!a.unseen || a.obstacle || a.params.updatePosition || a.closing ||
        ((static_cast<std::uint64_t>(id) + updates_) & 1) != 0)
        return false;
    const dtCrowdAgent* ag = crowd_->getAgent(a.index);
    // Alone: no neighbour misses it in its avoidance, and it has none to dodge. A path still
    // being planned is fetched from the queue in the Update that finds it.
    return ag->state == DT_CROWDAGENT_STATE_WALKING && ag->nneis == 0 &&
           (ag->targetState == DT_CROWDAGENT_TARGET_VALID ||
            ag->targetState == DT_CROWDAGENT_TARGET_VELOCITY);
}

void NavCrowd::Update(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    mesh_.UpdateObstacles();
    resting_.clear();
    for (auto& [id, a] : agents_) {
        if (!a.params.updatePosition) a.held = V(crowd_->getAgent(a.index)->npos);
        a.resting = MayRest(id, a);
        if (a.resting) {
            // An inactive slot is skipped by the whole Detour step; it is active again below.
            crowd_->getEditableAgent(a.index)->active = false;
            resting_.push_back(a.index);
        }
    }
    ++updates_;
    crowd_->update(dt, nullptr);
    for (int index : resting_) crowd_->getEditableAgent(index)->active = true;
    for (auto& [id, a] : agents_)
        if (!a.resting) AfterStep(a, dt);
}

void NavCrowd::AfterStep(Agent& a, float dt) {
    dtCrowdAgent* ag = crowd_->getEditableAgent(a.index);
    if (ag->state != DT_CROWDAGENT_STATE_WALKING) return;
    if (!a.params.updatePosition) {
        // The caller owns the body: undo the crowd's move, keep its steering.
        ag->corridor.movePosition(&a.held.x, query_, crowd_->getFilter(a.filter));
        dtVcopy(ag->npos, ag->corridor.getPos());
    }
    if (a.obstacle) return;
    a.closing = false;
    if (a.hasDestination && !a.stopped) {
        if (!a.arrived && ag->targetState == DT_CROWDAGENT_TARGET_VALID) a.partial = ag->partial;
        // The end of a partial path moves as Detour replans toward the unreachable goal, so the
        // agent settles within its radius there instead of hovering.
        const float stop =
            std::max(a.params.stoppingDistance, a.partial ? a.params.radius : kArriveEpsilon);
        if (!a.arrived && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            // The crowd's own few corners give a lower bound; only near the goal is the full
            // path measured.
            float bound = 0;
            Vec3 prev = V(ag->npos);
            for (int i = 0; i < ag->ncorners; ++i) {
                bound += glm::length(V(&ag->cornerVerts[i * 3]) - prev);
                prev = V(&ag->cornerVerts[i * 3]);
            }
            const bool endSeen =
                ag->ncorners == 0 || (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
            // Brake ahead so the agent comes to rest at the stopping distance, not past it.
            const float speed = a.params.speed, accel = std::max(a.params.acceleration, 0.01f);
            const float brakeWithin = stop + speed * speed / (2 * accel);
            // An agent that may sit out an Update must not run past where it should brake.
            a.closing = bound <= brakeWithin + 3 * speed * dt;
            if (bound <= brakeWithin + speed * dt) {
                const float remaining = endSeen ? bound : PathDistance(a);
                if (remaining <= stop) {
                    a.arrived = true;
                    a.reached = V(ag->corridor.getTarget());
                    Brake(a);
                } else if (a.params.autoBraking) {
                    const float allowed = std::sqrt(2 * accel * (remaining - stop));
                    for (float* v : {ag->vel, ag->nvel}) {
                        const float len = dtVlen(v);
                        if (len > allowed) dtVscale(v, v, allowed / len);
                    }
                }
            }
        } else if (a.arrived) {
            // Pushed away from the goal (by other agents or the caller): walk back.
            const float margin = std::max(0.1f, a.params.radius * 0.5f);
            if (glm::length(V(ag->npos) - a.reached) > stop + margin) {
                a.arrived = false;
                RequestTarget(a);
            }
        }
    }
    if (a.params.updateRotation) {
        const Vec3 v{ag->vel[0], 0, ag->vel[2]};
        if (glm::length(v) > 0.1f)
            a.yaw = math::StepAngle(a.yaw, math::Yaw(v), a.params.angularSpeed * dt);
    }
}

Vec3 NavCrowd::Position(NavAgentId id) const {
    const Agent* a = Find(id);
    return a ? V(crowd_->getAgent(a->index)->npos) : Vec3{0, 0, 0};
}

Quat NavCrowd::Rotation(NavAgentId id) const {
    const Agent* a = Find(id);
    return a ? math::Euler(0, a->yaw, 0) : math::kIdentity;
}

Vec3 NavCrowd::Velocity(NavAgentId id) const {
    const Agent* a = Find(id);
    return a ? V(crowd_->getAgent(a->index)->vel) : Vec3{0, 0, 0};
}

Vec3 NavCrowd::DesiredVelocity(NavAgentId id) const {
    const Agent* a = Find(id);
    if (!a || a->arrived || a->stopped || !a->hasDestination) return Vec3{0, 0, 0};
    return V(crowd_->getAgent(a->index)->nvel);
}

Vec3 NavCrowd::Destination(NavAgentId id) const {
    const Agent* a = Find(id);
    return a && a->hasDestination ? a->destination : Position(id);
}

bool NavCrowd::HasDestination(NavAgentId id) const {
    const Agent* a = Find(id);
    return a && a->hasDestination;
}

float NavCrowd::RemainingDistance(NavAgentId id) const {
    const Agent* a = Find(id);
    if (!a || !a->hasDestination) return 0;
    const dtCrowdAgent* ag = crowd_->getAgent(a->index);
    if (a->arrived) return glm::length(V(ag->npos) - a->reached);
    if (a->stopped) {
        const NavPath path = mesh_.FindPath(V(ag->npos), a->destination, a->params.areaMask);
        return path.corners.empty() ? math::kInfinity : path.Length();
    }
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return math::kInfinity;
    return PathDistance(*a);
}

float NavCrowd::ShortestPossiblePath(const Agent& a) const {
    // The measure runs from the agent through the corners to the target's nearest point on the
    // corridor's last polygon (or, cut short, on to the target itself): never shorter than the
    // straight line to either. A corridor with a polygon gone would end early instead.
    const dtCrowdAgent* ag = crowd_->getAgent(a.index);
    const dtPolyRef* path = ag->corridor.getPath();
    const int count = ag->corridor.getPathCount();
    const dtNavMesh* mesh = mesh_.DetourMesh();
    if (count == 0) return 0;
    const std::uint64_t revision = mesh_.Revision();
    if (a.corridorChecked != revision) {
        for (int i = 0; i < count; ++i)
            if (!mesh->isValidPolyRef(path[i])) return 0;
        a.corridorChecked = revision;
        a.endPoly = 0;
    }
    const Vec3 at = V(ag->npos);
    const Vec3 target = V(ag->corridor.getTarget());
    if (a.endPoly != path[count - 1] || a.endTarget != target) {
        float end[3];
        if (dtStatusFailed(query_->closestPointOnPolyBoundary(path[count - 1], &target.x, end)))
            return 0;
        a.endPoly = path[count - 1];
        a.endTarget = target;
        a.endPoint = V(end);
    }
    const float least = std::min(glm::length(target - at), glm::length(a.endPoint - at));
    // Corners closer than 1 cm to the agent are dropped (the end too); the sums round a little.
    if (!(least > 0.02f)) return 0;
    return least * (1 - 1e-4f) - 1e-4f;
}

bool NavCrowd::FartherThan(NavAgentId id, float distance) const {
    const Agent* a = Find(id);
    if (a && a->hasDestination && !a->arrived && !a->stopped &&
        crowd_->getAgent(a->index)->targetState == DT_CROWDAGENT_TARGET_VALID &&
        ShortestPossiblePath(*a) > distance)
        return true;
    return RemainingDistance(id) > distance;
}

bool NavCrowd::PathPending(NavAgentId id) const {
    const Agent* a = Find(id);
    return a && a->hasDestination && !a->stopped && !a->arrived &&
           Pending(crowd_->getAgent(a->index)->targetState);
}

bool NavCrowd::HasPath(NavAgentId id) const {
    const Agent* a = Find(id);
    if (!a || !a->hasDestination) return false;
    if (a->arrived || a->stopped) return true;
    return crowd_->getAgent(a->index)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

NavPathStatus NavCrowd::PathStatus(NavAgentId id) const {
    const Agent* a = Find(id);
    if (!a || !a->hasDestination) return NavPathStatus::Invalid;
    const dtCrowdAgent* ag = crowd_->getAgent(a->index);
    if (a->arrived || a->stopped)
        return a->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return NavPathStatus::Invalid;
    return ag->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

bool NavCrowd::IsOnMesh(NavAgentId id) const {
    const Agent* a = Find(id);
    return a && crowd_->getAgent(a->index)->state == DT_CROWDAGENT_STATE_WALKING;
}

}  // namespace hc
