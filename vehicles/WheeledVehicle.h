#pragma once
// What cars and bikes share: the engine efficiency table, the gearbox with its automatic and
// manual sequences, the speed-dependent steering limit, who gives the commands (the hero, the
// street driver or nobody, read from the traffic component every step), the boost charge, the
// dashboard copy, the engine, crash and nitro sounds and water that restarts the scene.
#include <array>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class AIVehicle;
struct Contact;

// Surface entry of the ground table: which skid sound and colour a wheel gets on it.
struct HitGround {
    std::string tag = "street";
    bool grounded = false;  // skid effect always shown above speed 5
    std::shared_ptr<const AudioClip> brakeSound, groundSound;
    Color brakeColor{1, 1, 1, 1};
    static void Reflect(TypeBuilder<HitGround>& b);
};

// Engine efficiency by motor speed: 22 values, one per 250 rpm, the last held beyond.
inline constexpr std::array<float, 22> kEfficiencyTable = {
    0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f,  1.0f, 1.0f, 0.95f, 0.8f,
    0.7f, 0.6f,  0.5f, 0.45f, 0.4f, 0.36f, 0.33f, 0.3f, 0.2f, 0.1f,  0.05f};
inline constexpr float kEfficiencyTableStep = 250;
float EngineEfficiency(float motorRPM);
// Wheel steering angle for a steer command: the full `maxSteer` up to speed `maxSteerAngle`,
// then narrowing as maxSteerAngle / speed (at twice that speed, half the angle).
float SpeedSteerAngle(float steer, float maxSteer, float speed, float maxSteerAngle);

class WheeledVehicle : public Component {
    HC_TYPE(WheeledVehicle)
  public:
    // Run-time state shared by cars and bikes.
    Ref<AIVehicle> AIVScript;
    Ref<RigidBody> myRigidbody;
    float steer = 0;  // -1 .. 1
    float accel = 0;  // -1 .. 1
    bool brake = false;
    bool shift = false;     // boost requested
    bool shifmotor = true;  // boost armed
    float curTorque = 100;
    float powerShift = 100;  // boost charge 0 .. 100
    float speed = 0;         // speed units: m/s × 2.7
    float lastSpeed = -10;
    int currentGear = 0;
    bool NeutralGear = true;
    float motorRPM = 0;
    bool Backward = false;
    float wantedRPM = 0;
    float shiftDelay = 0;  // scene time before which no gear change is accepted

    static void Reflect(TypeBuilder<WheeledVehicle>& b);

    void ShiftUp();
    void ShiftDown();

    void OnContactBegin(const Contact& c) override;
    void OnTriggerBegin(Collider& other) override;

  protected:
    // Designer values each kind keeps in its own records.
    virtual const std::vector<float>& Gears() const = 0;
    virtual bool Automatic() const = 0;
    virtual AudioSource* IdleEngineSound() const = 0;
    virtual AudioSource* NitroSound() const = 0;
    virtual AudioSource* CrashSound() const = 0;

    // Status of the traffic component, `EmptyOff` when there is none (nobody ever drives it).
    int Status() const;
    // The frame step: engine sound on or off, the street driver on exactly while it drives, the
    // dashboard copy and the manual gear keys while the hero drives.
    void StatusFrame(bool& engineOff);
    // Speed units below which a street car with no throttle counts as standing held.
    static constexpr float kHeldSpeed = 0.5f;
    // The physics step's centre of mass: a parked vehicle, or a street car standing held, sets it
    // once and can then sleep, a driven one every step.
    void SetCentreOfMass(RigidBody& body, const Vec3& centre) const;
    // Commands for this step by status. `playerAllowed`: the hero's controls are read.
    void ReadCommands(bool playerAllowed, bool crashed);
    // Speed, sudden-stop detection into `slip`, and the traffic component's speed copy.
    void MeasureSpeed(float* slip);
    // The automatic gearbox; gear 1 drops into reverse below `reverseBelow`.
    void AutomaticGearbox(float shiftUpRPM, float shiftDownRPM, float reverseBelow);
    // Pulling back in reverse drives backward once standing; see the step rules.
    void ReverseRule();
    // One boost step; returns true while the boost runs. `needStraight`: the car's condition.
    bool BoostStep(float delta, bool needStraight, float boostTorque, float baseTorque,
                   float nitroVolume);
    // Motor speed from the driven wheels' samples, and the drive torque.
    float MotorTorque(float sampleSum, int samples);
    // Motor torque for one driven wheel; sets the wheel's brake torque at the top-speed rule.
    float WheelMotorTorque(float wheelRpm, float driveTorque, float currentTorque,
                           float limitForward, float limitBackward, float& brakeTorque) const;
    void EngineSound(float idleRPM, float shiftUpRPM);
    // Reloads the scene that is running (water), when the hero drives this vehicle.
    void RestartScene();
    bool DrivenByHero() const;
};

}  // namespace hc
