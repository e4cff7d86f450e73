#include "city/AICharacterControl.h"

#include <algorithm>
#include <cmath>

#include "city/AIBehaviour.h"
#include "city/NPCHealthManager.h"
#include "city/PersonBody.h"
#include "core/AnimatorParams.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/Random.h"
#include "engine/world/World.h"
#include "vehicles/AIContoller.h"
#include "vehicles/Node.h"
#include "vehicles/ThirdPersonCharacter.h"

namespace hc {

void AICharacterControl::Reflect(TypeBuilder<AICharacterControl>& b) {
    b.Check([](const AICharacterControl& c, std::vector<std::string>& faults) {
        if (!c.Get<ThirdPersonCharacter>())
            faults.push_back("needs a ThirdPersonCharacter on the same object");
        if (!c.sceneObject().FindInChildren<NavMeshAgent>(true))
            faults.push_back("needs a NavMeshAgent on the object or one of its children");
    });
    b.Base<Component>()
        .Field("doNotMove", &AICharacterControl::doNotMove)
        .Field("handledByExternalScript", &AICharacterControl::handledByExternalScript)
        .Field("playerRoot", &AICharacterControl::playerRoot)
        .Field("deathSoundClips", &AICharacterControl::deathSoundClips)
        .Field("crossingAreaMask", &AICharacterControl::crossingAreaMask)
        .State("agent", &AICharacterControl::agent)
        .State("character", &AICharacterControl::character)
        .State("minBoundsPoint", &AICharacterControl::minBoundsPoint)
        .State("maxBoundsPoint", &AICharacterControl::maxBoundsPoint)
        .State("boundsSize", &AICharacterControl::boundsSize)
        .State("animator", &AICharacterControl::animator)
        .State("aiBehaviour", &AICharacterControl::aiBehaviour)
        .Method("MuckAbout", &AICharacterControl::MuckAbout)
        .Method("GotoTarget", &AICharacterControl::GotoTarget)
        .Method("DisableRagdoll", &AICharacterControl::DisableRagdoll)
        .Method("Die", &AICharacterControl::Die);
}

void AICharacterControl::Start() {
    agent = sceneObject().FindInChildren<NavMeshAgent>(true);
    character = Get<ThirdPersonCharacter>();
    animator = Get<Animator>();
    aiBehaviour = Get<AIBehaviour>();
    health = Get<NPCHealthManager>();
    if (NavMeshAgent* a = agent.get()) {
        walkAreas = a->areaMask;
        if (walkAreas == 0) {
            Log::Warning("{}: NavMeshAgent areaMask is 0 (no area); the person walks every area",
                         sceneObject().path());
            walkAreas = NavMesh::AllAreas;
        }
        a->updateRotation = false;
        // The body walks by root motion and carries the agent with it; an agent moving itself
        // would run off ahead of the body. It plans and steers from wherever the body is.
        a->updatePosition = false;
    } else {
        Log::Warning("{}: AICharacterControl found no NavMeshAgent: the person stands still",
                     sceneObject().path());
    }
    if (ThirdPersonCharacter* body = character.get())
        body->lookUpWhileStanding = false;  // it never crouches, and the mesh has head room
    else
        Log::Warning("{}: AICharacterControl needs a ThirdPersonCharacter: the person stands still",
                     sceneObject().path());
}

void AICharacterControl::Update() {
    if (const NPCHealthManager* h = health.get(); h && h->enabled() && !h->alive()) {
        // Killed by a punch, a shot or the laser: it falls as if run over.
        Die();
        return;
    }
    ThirdPersonCharacter* body = character.get();
    NavMeshAgent* nav = agent.get();
    if (!body || !body->enabled() || !nav) return;
    const Animator* anim = animator.get();
    if (const AnimatorState* s = anim ? anim->machine().CurrentStateOf(0) : nullptr;
        s && s->name == anim_param::kHitReaction)
        return;
    if (doNotMove) {
        // Held still: without a Move the last stride would go on by root motion.
        body->Move(Vec3{0}, false, false, false, false, false);
        return;
    }

    bool handled = false;
    bool sprint = false;
    const AIBehaviour* brain = aiBehaviour.get();
    if (brain) {
        const AgentState state = brain->agentCurrentState;
        if (brain->agentBehaviour == AgentBehaviour::Normal) {
            sprint = state != AgentState::Normal;
        } else if (state == AgentState::RunTowards) {
            handled = true;
            GotoTarget();
            sprint = true;
        } else if (state == AgentState::Insane) {
            handled = true;
            GotoTarget();
        }
    }
    handledByExternalScript = handled;
    // A chase cuts straight across the road; wandering keeps to the agent's own areas.
    nav->areaMask = handled ? NavMesh::AllAreas : walkAreas;
    if (handled) {
        const bool gunInHand = anim && anim->GetBool(anim_param::kIsHoldingWeapon);
        nav->stoppingDistance = gunInHand ? brain->minDistanceForWeaponAttack : kCloseStop;
    } else {
        goalSet = false;
        nav->stoppingDistance = kCloseStop;
        if (!nav->enabled() || nav->pathPending()) return;
        MuckAbout();
        if (WaitsAtKerb(*nav)) {
            body->Move(Vec3{0}, false, false, false, true, false);
            return;
        }
    }
    if (nav->FartherThan(nav->stoppingDistance))
        body->Move(KeptOnTrack(*nav, nav->desiredVelocity() * 0.5f), false, false, sprint, true,
                   false);
    else
        body->Move(Vec3{0}, false, false, false, true, false);
}

bool AICharacterControl::WaitsAtKerb(const NavMeshAgent& nav) {
    if (crossingAreaMask == 0) return false;
    // Looked at every few frames (a walker covers a few centimetres a frame); the answer holds.
    if (kerbLookIn > 0) {
        --kerbLookIn;
        return waitingAtKerb;
    }
    kerbLookIn = kKerbLookFrames - 1;
    waitingAtKerb = KerbSaysWait(nav);
    kerbWaited = waitingAtKerb ? kerbWaited + kKerbLookFrames * world().time().frameTime : 0;
    // A light that never turns (a lane node taken for the wrong street): cross all the same.
    if (kerbWaited > kMaxKerbWait) waitingAtKerb = false;
    return waitingAtKerb;
}

bool AICharacterControl::KerbSaysWait(const NavMeshAgent& nav) {
    Vec3 heading = nav.desiredVelocity();
    heading.y = 0;
    const Vec3 at = transform().position();
    NavMeshHit hit;
    if (math::Magnitude(heading) < 0.1f || NavMesh::NearestPoint(at, 0.4f, crossingAreaMask, hit) ||
        !NavMesh::NearestPoint(at + math::Normalize(heading) * kKerbLook, 0.4f, crossingAreaMask,
                               hit)) {
        crossingLight = nullptr;  // walking on, or already on the crossing: keep going
        return false;
    }
    if (!crossingLight) {
        // The crossed street's node nearest the crossing is its last one before the junction:
        // its light is the one the crossing's cars obey. The crossed street runs across the
        // walker's heading; nodes ahead or behind belong to the other street.
        const int layer = world().layers().LayerByName("Node");
        const LayerMask nodes = layer >= 0 ? LayerMask::FromLayer(layer) : LayerMask::Everything();
        const Vec3 across = math::Normalize(heading);
        float best = math::kInfinity;
        for (Collider* c :
             Physics::OverlapSphere(hit.position, kLightSearch, nodes, TriggerHits::Collide))
            if (Node* n = c->sceneObject().Get<Node>()) {
                Vec3 to = n->transform().position() - hit.position;
                to.y = 0;
                const float d = math::Magnitude(to);
                if (d > 1e-3f && std::abs(glm::dot(to / d, across)) > 0.7f) continue;
                if (d < best) {
                    best = d;
                    crossingLight = n;
                }
            }
    }
    const Node* light = crossingLight.get();
    return light && light->trafficMode != TrafficMode::Stop;
}

Vec3 AICharacterControl::KeptOnTrack(const NavMeshAgent& nav, const Vec3& move) const {
    // The body walks by root motion and drifts off the agent's track (wide round a corner, over
    // the kerb), while the agent stays on the areas it may walk; steer the body back toward it,
    // at the same pace.
    Vec3 off = nav.nextPosition() - transform().position();
    off.y = 0;
    const float pace = math::Magnitude(move);
    if (math::Magnitude(off) < kDriftSlack || pace < 1e-4f) return move;
    const Vec3 bent = move / pace + off * kDriftPull;
    return math::Normalize(bent) * pace;
}

void AICharacterControl::MuckAbout() {
    NavMeshAgent* nav = agent.get();
    if (!nav || math::Magnitude(nav->desiredVelocity()) >= 0.1f) return;
    nav->SetDestination(GetRandomTargetPoint());
}

Vec3 AICharacterControl::GetRandomTargetPoint() {
    if (boundsSize < 0) {
        if (!NavMesh::Bounds(minBoundsPoint, maxBoundsPoint))
            return transform().position();  // no mesh yet: ask later
        boundsSize = math::Distance(minBoundsPoint, maxBoundsPoint);
    }
    RandomGenerator& random = TrafficRandom(world());
    const Vec3 draw{random.Range(minBoundsPoint.x, maxBoundsPoint.x),
                    random.Range(minBoundsPoint.y, maxBoundsPoint.y),
                    random.Range(minBoundsPoint.z, maxBoundsPoint.z)};
    NavMeshHit hit;
    if (NavMesh::NearestPoint(draw, boundsSize / 100, 1, hit)) return hit.position;
    return transform().position();
}

void AICharacterControl::GotoTarget() {
    NavMeshAgent* nav = agent.get();
    const AIBehaviour* brain = aiBehaviour.get();
    const Transform* hero = brain ? brain->target.get() : nullptr;
    if (!nav || !hero) return;
    // Planned again only when the hero has moved on (or no path exists): a request every frame
    // would keep the path pending and the stopping distance would never be reached.
    const Vec3 at = hero->position();
    const bool lost = !nav->hasPath() && !nav->pathPending();
    if (goalSet && !lost && math::Distance(at, goal) <= kReplanDistance) return;
    goal = at;
    goalSet = true;
    nav->SetDestination(at);
}

void AICharacterControl::DisableRagdoll(bool active) {
    SetRagdollPhysics(sceneObject(), playerRoot.get(), active);
}

void AICharacterControl::Die() {
    if (dying) return;
    dying = true;
    if (NavMeshAgent* nav = agent.get()) world().Destroy(nav);
    world().Destroy(this);
    // A person with health falls through it, so that its own death (which may come in the same
    // contact) and this one make one ragdoll and one death sound.
    if (NPCHealthManager* h = health.get()) {
        h->Die();
        if (h->deathSoundClips.empty()) PlayDeathSound(sceneObject(), deathSoundClips);
        return;
    }
    StartRagdoll(sceneObject(), playerRoot.get(), deathSoundClips);
}

void AICharacterControl::OnContactBegin(const Contact& contact) {
    if (!IsRunOver(sceneObject(), contact)) return;
    // The kill is reported once whichever of the two hears the contact first.
    if (NPCHealthManager* h = health.get(); h && h->alive())
        h->GetDamage(h->maxHealth + 1, &contact.collider->transform());
    Die();
}

}  // namespace hc
