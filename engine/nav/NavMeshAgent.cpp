/*
 * Ties a component's transform to a simulated agent in the world's crowd. BeforeStep hands changed
 * settings and outside moves to the crowd, and AfterStep writes the simulated position and heading
 * back. The agent id counts only for the generation it was issued in, so crowd access goes through
 * JoinedCrowd, which checks that, or Crowd, which also joins. The wanted destination and the
 * stopped flag are kept here as well, so that joining a new crowd can replay them.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/nav/NavSystem.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"

namespace hc {

namespace {

// Exact comparison is enough, since both sides are copies of the same fields. A parameter added to
// NavAgentParams has to be added here and in Params, or changing it would not reach an agent that
// has already joined.
bool Same(const NavAgentParams& a, const NavAgentParams& b) {
    return a.radius == b.radius && a.height == b.height && a.speed == b.speed &&
           a.acceleration == b.acceleration && a.angularSpeed == b.angularSpeed &&
           a.stoppingDistance == b.stoppingDistance && a.updatePosition == b.updatePosition &&
           a.updateRotation == b.updateRotation && a.autoBraking == b.autoBraking &&
           a.areaMask == b.areaMask;
}

// Below this a transform is taken as where the agent left it (float noise of the round trip).
constexpr float kMovedEpsilon = 1e-4f;

}  // namespace

void NavMeshAgent::Reflect(TypeBuilder<NavMeshAgent>& b) {
    b.Check([](const NavMeshAgent& a, std::vector<std::string>& faults) {
        if (a.areaMask == 0) faults.push_back("areaMask 0: the agent may walk no area");
    });
    b.Base<Component>()
        .Field("speed", &NavMeshAgent::speed)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("radius", &NavMeshAgent::radius)
        .Field("height", &NavMeshAgent::height)
        .Field("areaMask", &NavMeshAgent::areaMask)
        .Field("updatePosition", &NavMeshAgent::updatePosition)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Field("autoBraking", &NavMeshAgent::autoBraking)
        .Property("isStopped", &NavMeshAgent::isStopped, &NavMeshAgent::set_isStopped, kState)
        .State("hasDestination", &NavMeshAgent::wanted_)
        .State("target", &NavMeshAgent::target_)
        .Method("ResetPath", &NavMeshAgent::ResetPath);
}

NavAgentParams NavMeshAgent::Params() const {
    NavAgentParams p;
    p.radius = radius;
    p.height = height;
    p.speed = speed;
    p.acceleration = acceleration;
    p.angularSpeed = angularSpeed;
    p.stoppingDistance = stoppingDistance;
    p.updatePosition = updatePosition;
    p.updateRotation = updateRotation;
    p.autoBraking = autoBraking;
    // -1 becomes 0xFFFFFFFF, which accepts every area.
    p.areaMask = static_cast<std::uint32_t>(areaMask);
    return p;
}

NavSystem* NavMeshAgent::System() const {
    // A world keeps its systems until it goes, after all of its objects.
    if (!system_) system_ = world().GetSystem<NavSystem>();
    return system_;
}

// Never joins, so the const getters can call it without adding an agent. An id taken at generation
// 7 yields null as soon as the system reports 8, which stops an old id from being used on a newer
// crowd.
NavCrowd* NavMeshAgent::JoinedCrowd() const {
    if (id_ < 0) return nullptr;
    NavSystem* sys = System();
    if (!sys || !sys->crowd() || sys->generation() != generation_) return nullptr;
    return sys->crowd();
}

// Joins when there is no valid id and the component is live. A failed AddAgent leaves id_
// negative, so the next call tries again.
NavCrowd* NavMeshAgent::Crowd() {
    if (NavCrowd* c = JoinedCrowd()) return c;
    id_ = -1;  // any old id belonged to a crowd that is gone
    if (!isLive()) return nullptr;
    NavSystem* sys = System();
    if (!sys || !sys->crowd()) return nullptr;
    NavCrowd* crowd = sys->crowd();
    pushed_ = Params();
    id_ = crowd->AddAgent(transform().position(), pushed_);
    if (id_ < 0) return nullptr;
    generation_ = sys->generation();
    crowd->SetRotation(id_, transform().rotation());
    // The new crowd entry knows nothing of earlier requests, so the stop flag and the wanted
    // destination are given to it again.
    if (stopped_) crowd->Stop(id_);
    if (wanted_) crowd->SetDestination(id_, target_);
    wrote_ = false;
    return crowd;
}

// An id from an older generation is only dropped, not removed, because in the present crowd the
// same number could belong to another agent.
void NavMeshAgent::Leave() {
    if (NavCrowd* c = JoinedCrowd()) c->RemoveAgent(id_);
    id_ = -1;
    wrote_ = false;
}

// Registers with the system even if joining fails for want of a mesh; BeforeStep then tries again
// at each crowd step.
void NavMeshAgent::OnSwitchOn() {
    world().GetOrAddSystem<NavSystem>().Add(this);
    Crowd();
}

// Forgets the destination but keeps stopped_, so an agent switched on again is still stopped.
void NavMeshAgent::OnSwitchOff() {
    Leave();
    wanted_ = false;
    if (NavSystem* sys = System()) sys->Remove(this);
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    NavCrowd* c = Crowd();
    if (!c) {
        if (!isLive()) return false;
        // No mesh yet: remember it for when one is published.
        wanted_ = true;
        target_ = target;
        return false;
    }
    if (!c->IsOnMesh(id_)) {
        // Dropped in the air or pushed off: kept until the body lands on the mesh.
        wanted_ = true;
        target_ = target;
        return false;
    }
    // The wish is recorded only after the crowd accepts it; a refused target leaves the previous
    // wanted_ and target_ as they were.
    if (!c->SetDestination(id_, target)) return false;
    wanted_ = true;
    target_ = target;
    return true;
}

Vec3 NavMeshAgent::destination() const {
    if (NavCrowd* c = JoinedCrowd()) return c->Destination(id_);
    return wanted_ ? target_ : transform().position();
}

Vec3 NavMeshAgent::desiredVelocity() const {
    NavCrowd* c = JoinedCrowd();
    return c ? c->DesiredVelocity(id_) : Vec3{0};
}

Vec3 NavMeshAgent::velocity() const {
    NavCrowd* c = JoinedCrowd();
    return c ? c->Velocity(id_) : Vec3{0};
}

// True in the gap between a kept request and the crowd taking it up. The distance and pending
// queries test this first, so that an agent still waiting for a mesh does not look as if it had
// arrived with 0 metres left.
bool NavMeshAgent::Waiting() const {
    NavCrowd* c = JoinedCrowd();
    return wanted_ && (!c || !c->HasDestination(id_));
}

float NavMeshAgent::remainingDistance() const {
    if (Waiting()) return math::kInfinity;
    NavCrowd* c = JoinedCrowd();
    return c ? c->RemainingDistance(id_) : 0.0f;
}

bool NavMeshAgent::FartherThan(float distance) const {
    if (Waiting()) return math::kInfinity > distance;
    NavCrowd* c = JoinedCrowd();
    return c ? c->FartherThan(id_, distance) : 0.0f > distance;
}

bool NavMeshAgent::pathPending() const {
    if (Waiting()) return true;
    NavCrowd* c = JoinedCrowd();
    return c && c->PathPending(id_);
}

bool NavMeshAgent::hasPath() const {
    NavCrowd* c = JoinedCrowd();
    return c && c->HasPath(id_);
}

// The flag is stored even without a crowd, and Crowd() applies it on joining.
void NavMeshAgent::set_isStopped(bool stopped) {
    stopped_ = stopped;
    if (NavCrowd* c = JoinedCrowd()) stopped ? c->Stop(id_) : c->Resume(id_);
}

bool NavMeshAgent::Warp(const Vec3& position) {
    NavCrowd* c = Crowd();
    if (!c || !c->Warp(id_, position)) return false;
    if (updatePosition) {
        // Stores the position the crowd settled on, not the one asked for, so the next BeforeStep
        // does not take this jump for an outside move. With updatePosition off the game must move
        // the body as well, or that step draws the agent back to it.
        written_ = c->Position(id_);
        wrote_ = true;
        transform().SetPosition(written_);
    }
    return true;
}

// Clearing wanted_ matters without a crowd too, as a kept request would otherwise be replayed on
// the next join.
void NavMeshAgent::ResetPath() {
    wanted_ = false;
    if (NavCrowd* c = JoinedCrowd()) c->ResetPath(id_);
}

Vec3 NavMeshAgent::nextPosition() const {
    NavCrowd* c = JoinedCrowd();
    return c ? c->Position(id_) : transform().position();
}

bool NavMeshAgent::isOnNavMesh() const {
    NavCrowd* c = JoinedCrowd();
    return c && c->IsOnMesh(id_);
}

void NavMeshAgent::BeforeStep(NavSystem& system) {
    NavCrowd* c = Crowd();
    if (!c) return;
    const NavAgentParams p = Params();
    if (!Same(p, pushed_)) {
        c->SetParams(id_, p);
        pushed_ = p;
    }
    // Follow the body when the game owns it, or when something else moved the transform
    // (a parent, a teleport) since this agent last placed it.
    const Vec3 body = transform().position();
    // If the agent last wrote (2, 0, 0) and a parent has since carried the body to (2.5, 0, 0),
    // the gap of 0.5 is above 0.0001 and the crowd agent is set to the body.
    const bool moved = !wrote_ || glm::length(body - written_) > kMovedEpsilon;
    if (!c->IsOnMesh(id_)) {
        // Off the mesh nothing moves it; place it again wherever the body now is.
        if (c->SetAgentPosition(id_, body) && c->IsOnMesh(id_) && wanted_ &&
            !c->HasDestination(id_))
            c->SetDestination(id_, target_);
        wrote_ = false;
    } else if (!updatePosition) {
        // Compared with the simulated position, not written_, because here the game places the
        // body and this agent writes nothing.
        if (glm::length(body - c->Position(id_)) > kMovedEpsilon) c->SetAgentPosition(id_, body);
        wrote_ = false;
    } else if (moved && wrote_) {
        c->SetAgentPosition(id_, body);
    }
    if (!updateRotation) c->SetRotation(id_, transform().rotation());
    c->SetUnseen(id_, !system.viewer().MaySee(body));
}

void NavMeshAgent::AfterStep(NavSystem&) {
    NavCrowd* c = JoinedCrowd();
    if (!c) return;
    // Off the mesh the transform is left alone, so whatever is dropping or pushing the body keeps
    // control until it lands.
    if (updatePosition && c->IsOnMesh(id_)) {
        written_ = c->Position(id_);
        wrote_ = true;
        transform().SetPosition(written_);
    }
    if (updateRotation && c->IsOnMesh(id_)) {
        // Only the heading: pitch and roll of the body stay the game's.
        const Vec3 e = transform().euler();
        const float yaw = math::Yaw(c->Rotation(id_) * math::kForward);
        transform().SetRotation(math::Euler(e.x, yaw, e.z));
    }
}

}  // namespace hc
