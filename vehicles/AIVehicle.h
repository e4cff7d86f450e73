#pragma once
// The street driver of a car or bike. It holds who controls the vehicle, the three commands the
// driving controllers read, and the dashboard copy the HUD reads while the hero drives. While a
// street driver is at the wheel (status AI) it follows its lane on the road graph at a sideways
// offset, feels ahead with six rays, slows, honks, waits and backs off when blocked, stops at
// lights that are not green and takes a random exit at each junction; a police car follows its
// route instead.
#include <array>
#include <cstdint>
#include <string>

#include "core/VehicleStatus.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "vehicles/TrafficTypes.h"

namespace hc {

class CopVehicleAI;
class Node;
class RigidBody;
class WaysControl;

class AIVehicle final : public Component {
    HC_TYPE(AIVehicle)
  public:
    VehicleStatus vehicleStatus = VehicleStatus::Player;
    float forwardSpeed = 1;       // cruise throttle × 50
    float steerSpeed = 1;         // steering smoothing: weight steerSpeed / 3 per frame
    float nextNodeDistance = 10;  // arrival radius at a node, metres
    float rayCastLentgh = 1;      // feeler length factor
    float rayCastBackLentgh = 1;  // rear feeler factor (its reach is this × rayCastLentgh)
    float rayCastAngle = 1;       // side spread of the feelers
    bool drawGozmos = true;       // editor display only
    Ref<Transform> raycastPoint;  // feeler origin; node distances are measured from it
    LayerMask layerMask;          // what the feelers see
    bool trafficStop = false;     // stopped at a light (or queued behind one) this frame
    // The driver runs; set at start from the status, then every frame by the driving controller.
    bool AIActive = true;
    Ref<Transform> currentNode;  // the node reached last
    Ref<Transform> lastNode;     // the node before it
    Ref<Transform> nextNode;     // the target
    WayMove wayMove = WayMove::Center;
    std::string myStatue;  // kPreviousPoint along nextNode links, kNextPoint along previousNode
    float AIAccel = 0;
    float AISteer = 0;
    bool AIBrake = false;
    bool oneWay = false;  // the current lane is one-way
    // Sideways offset to the right of the node line, and its bounds.
    float widthDistance = 0;
    float minWidthDistance = 0;
    float maxWidthDistance = 0;
    float vehicleSpeed = 0;   // speed units (m/s × 2.7), written every physics step
    Ref<AudioSource> horn;    // horn, or siren on a police car
    bool forceBrake = false;  // hold the vehicle (police stop)
    float randomDir = 0;      // steering used while forceBrake holds
    int randomAngle = 0;
    // Dashboard copy, written while the hero drives.
    bool automaticGear = false;
    bool neutralGear = false;
    int currentGear = 0;
    float motorRPM = 0;
    float powerShift = 0;
    // Blocked handling.
    float waitingTime = 0;
    float stopTimer = 0;
    float hittingTimer = 0;
    bool RearGear = false;      // blocked: waiting or backing off
    float raycastSteer = 0;     // steering correction from the feelers, degrees
    float currentFwdSpeed = 0;  // this frame's cruise value
    float targetAngle = 0;      // angle to the target, degrees
    int randomWays = 0;         // last exit draw
    bool waysActive = false;    // the exit of the current junction has been chosen
    Ref<Transform> player;      // the traffic centre
    Ref<Node> nodeComponenet;   // the Node of currentNode
    Ref<CopVehicleAI> copAI;    // route of a police car, or none

    static void Reflect(TypeBuilder<AIVehicle>& b);
    void Start() override;
    // The street driver's frame step (only while AIActive).
    void Update() override;

    // The lane step: arrival at nodes, exits at junctions, lights, the next target.
    void AIControl();
    // Draws the exit taken at junction `node` among its first `maxWays` exits, never the one the
    // vehicle came from; `node` itself when there is no other way out.
    Transform* RandomWay(Transform* node, int maxWays);
    // Draws a new sideways offset when the lane band of `node` differs from the current one.
    void widthDistanceRefrash(Node* node);

  private:
    // Casts the six feelers; P and Q are the steering terms, the result whether any ray ahead
    // hit; `rearHit` whether the rear one did.
    bool Feel(float& p, float& q, bool& rearHit);
    // The back-off is over: cruising again, on a newly drawn sideways offset.
    void EndBackOff();
    // A very close obstacle: start waiting (one honk), then back off.
    void Blocked(float lowWait, float highWait);
    // The feelers' origin: raycastPoint, or the vehicle itself when it is not set.
    Transform& Origin();
    // The last answer of one feeler, replayed on frames it is not cast.
    struct FeelerMemo {
        bool valid = false;
        bool hit = false;
        float distance = 0;
        Vec3 origin{0};        // where the feelers started when it was cast
        Ref<AIVehicle> other;  // the street driver of what it hit, if any
    };
    float stalled_ = 0;      // seconds with throttle on and no speed
    float backStalled_ = 0;  // seconds backing off with no speed
    std::array<FeelerMemo, 6> feelers_;
    int64_t feelFrame_ = 0;
    Ref<RigidBody> ownBody_;   // left out of the feelers
    Ref<Transform> lookedUp_;  // the current node whose kind is cached below
    Ref<WaysControl> junction_;
    Ref<Node> laneNode_;
};

// a + (b − a) × (3t² − 2t³), t clamped to 0..1.
float SmoothStep(float a, float b, float t);

}  // namespace hc
