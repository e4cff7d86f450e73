#pragma once
// A pedestrian: walks to random points of the navigation mesh (on the areas its agent may walk:
// the sidewalks and crossings of the city), or to the hero while its AIBehaviour is hostile (then
// over any area, straight across the road), by feeding its navigation agent's desired velocity into
// the ThirdPersonCharacter. It pauses while a hit reaction plays, and a vehicle that hits it faster
// than 10 m/s turns it into a ragdoll; so does death by any other cause.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class AIBehaviour;
class Animator;
class NavMeshAgent;
class Node;
class NPCHealthManager;
class ThirdPersonCharacter;

class AICharacterControl : public Component {
    HC_TYPE(AICharacterControl)
  public:
    // Stopping distance in metres when no gun is in hand (and while wandering).
    static constexpr float kCloseStop = 0.2f;
    // How far in metres the hero may move before a chasing pedestrian plans its path again.
    static constexpr float kReplanDistance = 0.5f;
    // A body this many metres off its agent's position is steered back, its heading bent by
    // kDriftPull per metre off.
    static constexpr float kDriftSlack = 0.1f;
    static constexpr float kDriftPull = 2.0f;
    // How far ahead, and how far round a crossing, a walker looks for it and for the lane node
    // whose light it obeys (the street's last node before its junction).
    static constexpr float kKerbLook = 1.0f;
    static constexpr float kLightSearch = 16.0f;
    static constexpr int kKerbLookFrames = 4;
    static constexpr float kMaxKerbWait = 40.0f;  // seconds at a kerb before crossing anyway

    bool doNotMove = false;
    bool handledByExternalScript = false;  // the hostile state chose the destination this frame
    Ref<NavMeshAgent> agent;
    Ref<ThirdPersonCharacter> character;
    Ref<Transform> playerRoot;  // root of the ragdoll's bodies and colliders
    std::vector<std::shared_ptr<const AudioClip>> deathSoundClips;
    Vec3 minBoundsPoint{0};
    Vec3 maxBoundsPoint{0};
    float boundsSize = -math::kInfinity;  // negative: the mesh bounds are not computed yet
    Ref<Animator> animator;
    Ref<AIBehaviour> aiBehaviour;
    // Navigation areas of street crossings (bit 0 = area 1; 0 = none): a wandering person about
    // to step onto one waits at the kerb while the cars of that street may go.
    int crossingAreaMask = 0;

    static void Reflect(TypeBuilder<AICharacterControl>& b);

    // Picks a new random destination once the agent has come to rest.
    virtual void MuckAbout();
    // A random point of the navigation mesh, or the person's own position when the draw finds
    // none (the person then stands, and a later frame draws again).
    Vec3 GetRandomTargetPoint();
    // Heads for the hero.
    void GotoTarget();
    void DisableRagdoll(bool active);
    void Die();

    void Start() override;
    void Update() override;
    void OnContactBegin(const Contact& contact) override;

  private:
    // True while the person stands at a crossing whose cars may go (it is not on it yet).
    bool WaitsAtKerb(const NavMeshAgent& nav);
    bool KerbSaysWait(const NavMeshAgent& nav);
    int kerbLookIn = 0;  // frames until the kerb is looked at again
    bool waitingAtKerb = false;
    float kerbWaited = 0;     // seconds waited at this kerb
    Ref<Node> crossingLight;  // the lane node whose light the waiting person watches
    // `move` turned back toward the agent when the body has drifted off its track.
    Vec3 KeptOnTrack(const NavMeshAgent& nav, const Vec3& move) const;
    Ref<NPCHealthManager> health;
    int walkAreas = -1;  // the agent's own area mask, widened to every area while chasing
    bool dying = false;
    bool goalSet = false;
    Vec3 goal{0};  // where the hero was when the path to him was last planned
};

}  // namespace hc
