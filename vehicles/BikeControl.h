#pragma once
// Drives a motorbike on two physics wheels with the car's engine, gearbox and commands: the
// physics body stays upright while the visible body leans into turns, the boost lifts the front
// wheel, the handlebar turns with the front wheel, and a bike off the ground is pulled down hard.
#include "vehicles/VehicleControl.h"

namespace hc {

struct BikeConnectWheel {
    Ref<Transform> wheelFront, wheelBack;  // visible wheels (spun)
    Ref<Transform> AxleFront, AxleBack;    // suspension points (moved up and down)
    static void Reflect(TypeBuilder<BikeConnectWheel>& b);
};

struct BikeWheels {
    BikeConnectWheel wheels;
    WheelSetting setting{0.3f, 1000, 0.2f};
    static void Reflect(TypeBuilder<BikeWheels>& b);
};

struct BikeLights {
    std::vector<Ref<Light>> brakeLights;
    static void Reflect(TypeBuilder<BikeLights>& b);
};

struct BikeSounds {
    Ref<AudioSource> IdleEngine, horn, crash, nitro;
    static void Reflect(TypeBuilder<BikeSounds>& b);
};

struct BikeParticles {
    Ref<SceneObject> brakeParticlePrefab;
    Ref<ParticleSystem> shiftParticle1, shiftParticle2;
    static void Reflect(TypeBuilder<BikeParticles>& b);
};

struct BikeSetting {
    std::vector<HitGround> hitGround;
    Ref<Transform> MainBody;   // visible body, leaned and pitched
    Ref<Transform> bikeSteer;  // handlebar
    float maxWheelie = 40, speedWheelie = 30, slipBrake = 3;
    float springs = 35000, dampers = 4000;
    float bikePower = 120, shiftPower = 150, brakePower = 8000;
    Vec3 shiftCentre{0, -0.6f, 0};
    float maxSteerAngle = 30, maxTurn = 1.5f;
    float shiftDownRPM = 1500, shiftUpRPM = 4000, idleRPM = 700;
    float stiffness = 1;
    bool automaticGear = true;
    std::vector<float> gears{-10, 9, 6, 4.5f, 3, 2.5f};
    float LimitBackwardSpeed = 60, LimitForwardSpeed = 220;
    static void Reflect(TypeBuilder<BikeSetting>& b);
};

class BikeControl : public WheeledVehicle {
    HC_TYPE(BikeControl)
  public:
    BikeWheels bikeWheels;
    BikeLights bikeLights;
    BikeSounds bikeSounds;
    BikeParticles bikeParticles;
    BikeSetting bikeSetting;

    bool crash = false;
    bool grounded = true;
    float steer2 = 0, MotorRotation = 0, Wheelie = 0;
    bool shifting = false;
    float flipRotate = 0;
    Quat SteerRotation = math::kIdentity;
    Quat deltaRotation1 = math::kIdentity, deltaRotation2 = math::kIdentity;
    bool bikeOff = true;
    float slip = 0, w_rotate = 0;
    std::vector<Ref<SceneObject>> Particle;
    std::vector<WheelComponent> wheels;  // front, back

    static void Reflect(TypeBuilder<BikeControl>& b);

    void Start() override;
    void Update() override;
    void PhysicsStep() override;

  protected:
    const std::vector<float>& Gears() const override { return bikeSetting.gears; }
    bool Automatic() const override { return bikeSetting.automaticGear; }
    AudioSource* IdleEngineSound() const override { return bikeSounds.IdleEngine.get(); }
    AudioSource* NitroSound() const override { return bikeSounds.nitro.get(); }
    AudioSource* CrashSound() const override { return bikeSounds.crash.get(); }

  private:
    void BuildWheel(Transform* visible, Transform* axle, const char* field, bool front);
    bool ready_ = false;
    std::vector<SkidEffectParts> skid_;  // the parts of Particle, by wheel
};

}  // namespace hc
