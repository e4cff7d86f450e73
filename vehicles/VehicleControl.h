#pragma once
// Drives one car on four physics wheels from the hero's controls, the street driver's commands or
// nothing (parked): engine curve, gears, steering that narrows with speed, tyres that loosen after
// crashes and while braking, nitro, brake and reverse lights, engine, skid and crash sounds and
// skid particles chosen by the surface under each wheel.
#include <string>
#include <vector>

#include "engine/physics/PhysicsWheel.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "vehicles/WheeledVehicle.h"

namespace hc {

struct CarConnectWheel {
    bool frontWheelDrive = true;
    Ref<Transform> frontRight, frontLeft;
    bool backWheelDrive = true;
    Ref<Transform> backRight, backLeft;
    static void Reflect(TypeBuilder<CarConnectWheel>& b);
};

struct WheelSetting {
    float Radius = 0.4f;
    float Weight = 1000;
    float Distance = 0.2f;
    static void Reflect(TypeBuilder<WheelSetting>& b);
};

struct CarWheels {
    CarConnectWheel wheels;
    WheelSetting setting;
    static void Reflect(TypeBuilder<CarWheels>& b);
};

struct CarLights {
    std::vector<Ref<Light>> brakeLights, reverseLights;
    static void Reflect(TypeBuilder<CarLights>& b);
};

struct CarSounds {
    Ref<AudioSource> IdleEngine, crash, horn, nitro, closeDoor, openDoor;
    static void Reflect(TypeBuilder<CarSounds>& b);
};

struct CarParticles {
    Ref<SceneObject> brakeParticlePerfab;  // skid effect template, copied once per wheel
    Ref<ParticleSystem> shiftParticle1, shiftParticle2;  // exhaust flames of the boost
    static void Reflect(TypeBuilder<CarParticles>& b);
};

struct CarSetting {
    Ref<Transform> carSteer;  // steering wheel model
    std::vector<HitGround> hitGround;
    float springs = 25000, dampers = 1500;
    float carPower = 120, shiftPower = 150, brakePower = 8000;
    Vec3 shiftCentre{0, -0.8f, 0};
    float maxSteerAngle = 25;
    float shiftDownRPM = 1500, shiftUpRPM = 2500, idleRPM = 500;
    float stiffness = 2;
    bool automaticGear = true;
    std::vector<float> gears{-10, 9, 6, 4.5f, 3, 2.5f};
    float LimitBackwardSpeed = 60, LimitForwardSpeed = 220;
    static void Reflect(TypeBuilder<CarSetting>& b);
};

// One wheel as the car drives it: the visible wheel and its physics wheel.
struct WheelComponent {
    Ref<Transform> wheel;
    Ref<Transform> axle;  // bikes: the suspension point moved up and down
    Ref<PhysicsWheel> collider;
    Vec3 startPos{0};
    float rotation = 0;   // spin angle, degrees
    float rotation2 = 0;  // smoothed steering angle
    float maxSteer = 0;
    bool drive = false;
    float pos_y = 0;
    static void Reflect(TypeBuilder<WheelComponent>& b);
};

// A wheel's skid effect with its sound and particles, found once per effect object rather than
// on every physics step.
class SkidEffectParts {
  public:
    // The parts of `effect` (null: none); looked up again only when the effect object changes.
    SkidEffectParts& Of(SceneObject* effect);
    AudioSource* audio() const { return audio_.get(); }
    ParticleSystem* particles() const { return particles_.get(); }

  private:
    Ref<SceneObject> of_;
    Ref<AudioSource> audio_;
    Ref<ParticleSystem> particles_;
    bool found_ = false;
};

class VehicleControl : public WheeledVehicle {
    HC_TYPE(VehicleControl)
  public:
    CarWheels carWheels;
    CarLights carLights;
    CarSounds carSounds;
    CarParticles carParticles;
    CarSetting carSetting;

    bool carOff = true;
    float slip = 0, slip2 = 0;  // tyre loosening: braking and crashes, hits by other cars
    float w_rotate = 0;
    std::vector<Ref<SceneObject>> Particle;  // skid effects, one per wheel
    Vec3 steerCurAngle{0};
    std::vector<WheelComponent> wheels;  // front right, front left, back right, back left

    static void Reflect(TypeBuilder<VehicleControl>& b);

    void OnCreate() override;
    void Update() override;
    void PhysicsStep() override;
    void OnContactBegin(const Contact& c) override;
    void OnContactStay(const Contact& c) override;

  protected:
    const std::vector<float>& Gears() const override { return carSetting.gears; }
    bool Automatic() const override { return carSetting.automaticGear; }
    AudioSource* IdleEngineSound() const override { return carSounds.IdleEngine.get(); }
    AudioSource* NitroSound() const override { return carSounds.nitro.get(); }
    AudioSource* CrashSound() const override { return carSounds.crash.get(); }

  private:
    void BuildWheel(const Ref<Transform>& visible, const char* field, bool front, bool driven);
    void Lights(float delta);
    void SkidEffect(size_t index, WheelComponent& w, const WheelGroundHit& hit, bool braked,
                    float delta);
    // A parked car (nobody has sat in it) asleep with nothing pushing it: its step would only
    // ease its state toward where that state comes to rest.
    bool Parked(const RigidBody& body) const;
    // Puts that state where the steps would leave it for good, after one full parked step; false
    // (nothing changed) when it would not come to rest, a wheel still turning or not on the ground.
    bool Settle(float delta);
    bool ready_ = false;                 // four wheels were built
    bool resting_ = false;               // settled while parked: the steps are skipped
    bool settleFailed_ = false;          // this parked spell would not settle
    std::vector<SkidEffectParts> skid_;  // the parts of Particle, by wheel
};

// Lights, surfaces and skid effects, shared with the bike.
void MoveLight(Light& light, float goal, float factor);
// The entry of `table` whose tag is the ground collider's tag, or null.
const HitGround* FindSurface(const std::vector<HitGround>& table, const Collider* ground);
// Spawns the skid effect of a wheel: a copy of `effect` named "WheelParticle" under `vehicle`,
// with a quiet 3D audio source for the skid sound.
SceneObject* SpawnSkidEffect(const SceneObject& effect, Transform& vehicle, const Vec3& at);
// Skid sound, particles and volume of one wheel on `surface`: `sliding` says whether the wheel
// brakes or slips sideways enough to leave marks this step.
void DriveSkidEffect(const SkidEffectParts& effect, const HitGround& surface, bool clipBrake,
                     bool showAlways, bool sliding, bool leaveUnchanged, float slideVolume,
                     float delta);
void StopSkidEffect(const SkidEffectParts& effect, float delta);

}  // namespace hc
