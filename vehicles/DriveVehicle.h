#pragma once
// Gets a body (the hero or a street agent) into a car, onto a bike or into the helicopter and
// out again, as state machines timed by the body's animator: walk to the door handle, open the
// door, sit, close it; the hero's own components go off, the HUD control groups and the camera
// are swapped, and everything is reversed on the way out.
#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class Animator;
class AIVehicle;
class BikeControl;
class BikeComponents;
class CarComponents;
class HeliControls;
class NavMeshObstacle;
class SeatPoints;
class ThirdPersonCharacter;
class ThirdPersonUserControl;
class VehicleControl;

enum class AgentType { Player = 0, NPC = 1 };
HC_ENUM_NAMES(AgentType, {"Player", 0}, {"NPC", 1})
enum class PlayerCarStatus {
    Idle = 0,
    OpenDoor = 1,
    inCar = 2,
    RollDoor = 3,
    Sit = 4,
    OutCar = 5,
    CloseDoor = 6
};
HC_ENUM_NAMES(PlayerCarStatus, {"Idle", 0}, {"OpenDoor", 1}, {"inCar", 2}, {"RollDoor", 3},
              {"Sit", 4}, {"OutCar", 5}, {"CloseDoor", 6})
enum class PlayerBikeStatus { Idle = 0, GettingOn = 1, Sit = 2, GettingOff = 3 };
HC_ENUM_NAMES(PlayerBikeStatus, {"Idle", 0}, {"GettingOn", 1}, {"Sit", 2}, {"GettingOff", 3})

// The body's own components that go off while it sits in a vehicle. The first five are required.
struct CharacterComponents {
    Ref<RigidBody> myRigidbody;
    Ref<Collider> myCollider;
    Ref<NavMeshObstacle> myNavMeshObstacle;
    Ref<ThirdPersonCharacter> myThirdPersonCharacter;
    Ref<ThirdPersonUserControl> myThirdPersonUserControl;
    Ref<Component> otherInputs, glidingSystem, grapplingSystem, wallCrawlingSystem, weaponManager,
        ik, meleeCombat, agent;
    static void Reflect(TypeBuilder<CharacterComponents>& b);
};

class DriveVehicle : public Component {
    HC_TYPE(DriveVehicle)
  public:
    AgentType agentType = AgentType::Player;
    bool drive = false;  // a street agent's entry or exit request
    CharacterComponents characterComponents;
    PlayerCarStatus playerCarStatus = PlayerCarStatus::Idle;
    PlayerBikeStatus playerBikeStatus = PlayerBikeStatus::Idle;
    bool gettingOnCar = false, gettingOnBike = false;
    Ref<Animator> m_Animator;
    Ref<CarComponents> carComponents;
    Ref<BikeComponents> bikeComponents;
    Ref<AIVehicle> m_AIVehicle;
    Ref<HeliControls> heliControls;
    Ref<VehicleControl> m_VehicleControl;
    Ref<BikeControl> m_BikeControl;
    Ref<Transform> handleTrigger, door, sitPoint;

    static void Reflect(TypeBuilder<DriveVehicle>& b);

    // Switches the body's own components on (walking) or off (seated, kinematic, no collider).
    void ComponentsStatus(bool active);
    // Hero only: the HUD's enter buttons for the vehicle at the root of `other`.
    void TriggerEnterUI(Collider& other, bool enable);
    void TriggerExitUI(bool enable);
    // 0: on-foot panel, 1: car and bike panel, 2: helicopter panel; anything else hides all three.
    void TriggerControls(int type);

    void Start() override;
    void Update() override;
    void OnTriggerInside(Collider& other) override;
    void OnTriggerEnd(Collider& other) override;

  private:
    bool IsHero() const { return agentType == AgentType::Player; }
    bool ExitRequested() const;
    float StateTime() const;
    void Restart();
    // Moves the body toward `target` (3 m/s, 250 degrees/s); true once it stands there.
    bool WalkTo(const Transform& target, float delta);
    void TurnDoor(Transform* d, const Quat& goal, float degrees);
    void HandCameraToVehicle();
    void HandCameraToHero();
    void SetSeatedStatus();
    void LeaveUpright();
    void PlayDoorSound(bool open);
    bool ApproachHandle(Transform& handle, Transform& seat, float delta);
    void ClaimSeat(SeatPoints* seat);
    bool SeatedStep(float t, const char* statusParameter, float exitStatus);
    void CarSequence(float delta);
    void BikeSequence(float delta);
    void ShowEnterPrompt(bool show);
};

}  // namespace hc
