/*
 * Turns the hero's input or the street driver's commands into gear changes, engine speed, boost
 * and wheel torque for wheeled vehicles. The status held by AIVScript selects the source of the
 * commands, and the hero's gauge values are written back to it. The steps share member state, so
 * their order matters: ReverseRule may flip the sign of accel, which the gearbox must read first,
 * and BoostStep sets the curTorque that MotorTorque multiplies. Contact with water while the hero
 * drives reloads the scene.
 */
#include "vehicles/WheeledVehicle.h"

#include <cmath>

#include "engine/input/InputSystem.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/Effects.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/Time.h"
#include "engine/world/World.h"
#include "vehicles/AIVehicle.h"
#include "vehicles/GameControl.h"

namespace hc {

// Takes the nearest lower table entry without interpolating; engine speeds past the end use the
// last entry.
float EngineEfficiency(float motorRPM) {
    const int last = static_cast<int>(kEfficiencyTable.size()) - 1;
    const int i = std::clamp(static_cast<int>(motorRPM / kEfficiencyTableStep), 0, last);
    return kEfficiencyTable[static_cast<size_t>(i)];
}

// Steering narrows as speed grows beyond maxSteerAngle, which serves here as the speed scale. With
// steer 1 and both angles 25, speed 50 gives damping 2 and so 12.5 degrees; up to speed 25 the
// full angle remains. Damping is at least 1, so the division is always defined.
float SpeedSteerAngle(float steer, float maxSteer, float speed, float maxSteerAngle) {
    const float hi = std::max(maxSteerAngle, 1.0f);
    const float damping = math::Clamp(maxSteerAngle > 0 ? speed / maxSteerAngle : 1.0f, 1.0f, hi);
    return steer * maxSteer / damping;
}

void WheeledVehicle::Reflect(TypeBuilder<WheeledVehicle>& b) {
    b.Base<Component>()
        .State("AIVScript", &WheeledVehicle::AIVScript)
        .State("myRigidbody", &WheeledVehicle::myRigidbody)
        .State("steer", &WheeledVehicle::steer)
        .State("accel", &WheeledVehicle::accel)
        .State("brake", &WheeledVehicle::brake)
        .State("shift", &WheeledVehicle::shift)
        .State("shifmotor", &WheeledVehicle::shifmotor)
        .State("curTorque", &WheeledVehicle::curTorque)
        .State("powerShift", &WheeledVehicle::powerShift)
        .State("speed", &WheeledVehicle::speed)
        .State("lastSpeed", &WheeledVehicle::lastSpeed)
        .State("currentGear", &WheeledVehicle::currentGear)
        .State("NeutralGear", &WheeledVehicle::NeutralGear)
        .State("motorRPM", &WheeledVehicle::motorRPM)
        .State("Backward", &WheeledVehicle::Backward)
        .State("wantedRPM", &WheeledVehicle::wantedRPM)
        .State("shiftDelay", &WheeledVehicle::shiftDelay)
        .Method("ShiftUp", &WheeledVehicle::ShiftUp)
        .Method("ShiftDown", &WheeledVehicle::ShiftDown);
}

// A vehicle without an AIVehicle counts as parked.
int WheeledVehicle::Status() const {
    const AIVehicle* ai = AIVScript.get();
    return static_cast<int>(ai ? ai->vehicleStatus : VehicleStatus::EmptyOff);
}

// Gear 0 is reverse, and neutral is gear 0 with NeutralGear set. A manual box therefore climbs
// reverse, neutral, 1, 2, while an automatic goes from 0 straight to 1. Requests made before
// shiftDelay has passed, or in the top gear, are dropped and do not extend the delay.
void WheeledVehicle::ShiftUp() {
    const float now = Time::sceneTime();
    if (now < shiftDelay) return;
    const int last = static_cast<int>(Gears().size()) - 1;
    if (currentGear >= last) return;
    if (Automatic() || currentGear != 0) {
        ++currentGear;
    } else if (NeutralGear) {
        currentGear = 1;
        NeutralGear = false;
    } else {
        NeutralGear = true;
    }
    shiftDelay = now + 1.0f;
}

void WheeledVehicle::ShiftDown() {
    const float now = Time::sceneTime();
    if (now < shiftDelay) return;
    // Gear 0 without the neutral flag is reverse already, the lowest step.
    if (currentGear <= 0 && !NeutralGear) return;
    if (Automatic()) {
        if (currentGear > 0) --currentGear;
    } else if (currentGear == 0) {
        NeutralGear = false;
    } else if (currentGear >= 2) {
        --currentGear;
    } else {
        // Down from first a manual box stops in neutral; the next call clears the flag and engages
        // reverse.
        currentGear = 0;
        NeutralGear = true;
    }
    // The same timer holds back shifts in both directions, but for a tenth of the time an upshift
    // does.
    shiftDelay = now + 0.1f;
}

void WheeledVehicle::StatusFrame(bool& engineOff) {
    const VehicleStatus status = static_cast<VehicleStatus>(Status());
    AudioSource* idle = IdleEngineSound();
    AudioSource* nitro = NitroSound();
    if (status != VehicleStatus::EmptyOff) {
        if (engineOff) {
            if (idle) idle->mute = false;
            if (nitro) nitro->mute = false;
            engineOff = false;
        }
    } else {
        if (idle) idle->mute = true;
        if (nitro) nitro->mute = true;
    }
    AIVehicle* ai = AIVScript.get();
    if (!ai) return;
    ai->AIActive = status == VehicleStatus::AI;
    if (status != VehicleStatus::Player) return;
    // Copied before the shift keys are read, so a manual shift made in this frame reaches these
    // gauges one frame later.
    ai->automaticGear = Automatic();
    ai->neutralGear = NeutralGear;
    ai->currentGear = currentGear;
    ai->motorRPM = motorRPM;
    ai->powerShift = powerShift;
    const Input& in = InputSystem::Current();
    if (!Automatic()) {
        if (in.KeyPressed("page up")) ShiftUp();
        if (in.KeyPressed("page down")) ShiftDown();
    }
    if (in.ButtonPressed("Horn"))
        if (AudioSource* horn = ai->horn.get()) horn->Play();
}

void WheeledVehicle::SetCentreOfMass(RigidBody& body, const Vec3& centre) const {
    // Setting it keeps the body awake; a car that its street driver holds standing (at a light,
    // in a queue, waiting to back off), or one left standing with its engine on (a wrecked or
    // burning one), is left to fall asleep like a parked one, and its wheels with it, until the
    // throttle or a push comes.
    const VehicleStatus status = static_cast<VehicleStatus>(Status());
    const bool held = (status == VehicleStatus::AI || status == VehicleStatus::EmptyOn) &&
                      accel == 0 && speed < kHeldSpeed;
    if ((status != VehicleStatus::EmptyOff && !held) || body.centerOfMass() != centre)
        body.SetCenterOfMass(centre);
}

// A case that breaks without writing leaves the previous commands in force: when the hero may not
// drive, when the vehicle has crashed outside touch mode, and when it is parked. EmptyOn instead
// clears them all, so a car left with its engine on does not keep its last throttle.
void WheeledVehicle::ReadCommands(bool playerAllowed, bool crashed) {
    AIVehicle* ai = AIVScript.get();
    switch (static_cast<VehicleStatus>(Status())) {
        case VehicleStatus::Player: {
            if (!playerAllowed) break;
            const Input& in = InputSystem::Current();
            const bool touch = GameControl::CurrentMode() == ControlMode::touch;
            if (!touch && crashed) break;
            const float h = touch ? in.VirtualAxis("Horizontal") : in.Axis("Horizontal");
            // Moves at most 0.1 per call, so going from centre to full lock takes about ten calls.
            steer = math::MoveTowards(steer, h, 0.1f);
            accel = touch ? in.VirtualAxis("Vertical") : in.Axis("Vertical");
            if (touch) {
                brake = GameControl::brake();
                shift = GameControl::shift();
            } else {
                brake = in.ButtonHeld("Jump");
                // The gamepad's boost comes through the sprint button.
                shift = in.KeyHeld("left shift") || in.KeyHeld("right shift") ||
                        in.ButtonHeld("Sprint");
            }
            break;
        }
        case VehicleStatus::AI:
            if (ai) {
                steer = ai->AISteer;
                accel = ai->AIAccel;
                brake = ai->AIBrake;
            }
            break;
        case VehicleStatus::EmptyOn:
            shift = brake = false;
            steer = accel = 0;
            break;
        case VehicleStatus::EmptyOff:
            break;
    }
}

// Speed is a magnitude without sign, so rolling backwards also reads as positive; the direction
// has to come from the gear.
void WheeledVehicle::MeasureSpeed(float* slip) {
    const RigidBody* body = myRigidbody.get();
    speed = body ? math::Magnitude(body->velocity()) * 2.7f : 0.0f;
    if (AIVehicle* ai = AIVScript.get()) ai->vehicleSpeed = speed;
    // Losing more than 10 between two calls counts as a crash: falling from 90 to 70 sets slip to
    // 90 / 15 = 6. A slip of 10 or more is left alone, and a null pointer turns this off.
    if (slip && speed < lastSpeed - 10 && *slip < 10) *slip = lastSpeed / 15;
    lastSpeed = speed;
}

// Between reverse and first gear the throttle's sign decides, and only at low speed; in higher
// gears engine speed does. Upshifts also need speed above 10 and no brake, so wheels spinning at a
// standstill do not run up through the gears.
void WheeledVehicle::AutomaticGearbox(float shiftUpRPM, float shiftDownRPM, float reverseBelow) {
    if (!Automatic()) return;
    if (currentGear == 0 && accel > 0) {
        if (speed < 5) ShiftUp();
    } else if (currentGear == 1 && accel < 0) {
        if (speed < reverseBelow) ShiftDown();
    } else if (motorRPM > shiftUpRPM && accel > 0 && speed > 10 && !brake) {
        ShiftUp();
    } else if (motorRPM < shiftDownRPM && currentGear >= 2) {
        ShiftDown();
    }
}

// In reverse, pulling back gives a negative accel, which WheelMotorTorque would take as braking;
// flipping it lets the negative gear ratio drive the car backwards, and makes forward throttle
// brake. With a reverse ratio of -10 this holds below speed 100. Above that Backward is cleared
// and accel keeps its sign until speed falls below 1.
void WheeledVehicle::ReverseRule() {
    if (speed < 1) Backward = true;
    if (currentGear == 0 && Backward && !Gears().empty()) {
        if (speed < -10 * Gears()[0])
            accel = -accel;
        else
            Backward = false;
    }
}

// powerShift is the boost reserve: it drains by 10 a second and refills by 5 a second up to 100,
// so a full one lasts about 10 seconds. shifmotor is a latch that keeps an emptied boost off until
// the reserve passes 20, about 4 seconds later, instead of letting it flicker on and off near
// zero.
bool WheeledVehicle::BoostStep(float delta, bool needStraight, float boostTorque, float baseTorque,
                               float nitroVolume) {
    AudioSource* nitro = NitroSound();
    const bool boosting = shift && currentGear >= 2 && speed > 50 && shifmotor &&
                          (!needStraight || std::fabs(steer) < 0.2f);
    if (boosting) {
        if (powerShift == 0) shifmotor = false;
        powerShift = math::MoveTowards(powerShift, 0, 10 * delta);
        if (nitro) {
            nitro->volume = math::Lerp(nitro->volume, nitroVolume, 10 * delta);
            if (!nitro->isPlaying()) nitro->Play();
        }
        // The step that empties the reserve already falls back to the base torque.
        curTorque = powerShift > 0 ? boostTorque : baseTorque;
    } else {
        if (powerShift > 20) shifmotor = true;
        if (nitro) {
            nitro->volume = math::MoveTowards(nitro->volume, 0, 2 * delta);
            // Stopped only once faded to silence, so the sound is not cut off.
            if (nitro->volume == 0 && nitro->isPlaying()) nitro->Stop();
        }
        powerShift = math::MoveTowards(powerShift, 100, 5 * delta);
        curTorque = baseTorque;
    }
    return boosting;
}

float WheeledVehicle::MotorTorque(float sampleSum, int samples) {
    // With no samples the sum is used as it is, which avoids dividing by zero.
    const float average = samples > 1 ? sampleSum / static_cast<float>(samples) : sampleSum;
    const std::vector<float>& gears = Gears();
    const float ratio =
        currentGear >= 0 && currentGear < static_cast<int>(gears.size()) ? gears[currentGear] : 0;
    // Each call moves engine speed 5% of the way to wheel speed times gear ratio: from 1000, with
    // an average of 300 in a gear of 9, it becomes 950 + 135 = 1085.
    motorRPM = 0.95f * motorRPM + 0.05f * std::fabs(average * ratio);
    // Falls back to 5200 rather than holding at 5500, so an over-revved engine swings between the
    // two.
    if (motorRPM > 5500) motorRPM = 5200;
    return ratio * curTorque * EngineEfficiency(motorRPM);
}

// brakeTorque is written only when the car is over its speed limit; otherwise the caller's value
// stands. wantedRPM caps the wheel's spin in either direction, whatever its sign.
float WheeledVehicle::WheelMotorTorque(float wheelRpm, float driveTorque, float currentTorque,
                                       float limitForward, float limitBackward,
                                       float& brakeTorque) const {
    const bool braking = brake || accel < 0;
    if (std::fabs(wheelRpm) > std::fabs(wantedRPM) || braking || accel == 0 || NeutralGear)
        return 0;
    const bool underLimit = currentGear > 0 ? speed < limitForward : speed < limitBackward;
    // If the caller passes in the wheel's previous torque, repeated calls build up smoothly: a
    // steady drive torque of 100 approaches 100 / (1 - 0.9) = 1000.
    if (underLimit) return driveTorque + 0.9f * currentTorque;
    brakeTorque = 2000;
    return 0;
}

void WheeledVehicle::EngineSound(float idleRPM, float shiftUpRPM) {
    AudioSource* idle = IdleEngineSound();
    if (!idle || static_cast<VehicleStatus>(Status()) == VehicleStatus::EmptyOff) return;
    const float span = shiftUpRPM - idleRPM;
    const float rev = span != 0 ? (motorRPM - idleRPM) / span : 0;
    idle->pitch = math::Clamp(rev * 0.5f + 0.6f, 0.0f, 10.0f);
    idle->volume = math::MoveTowards(idle->volume, std::fabs(accel) + 0.5f, 0.01f);
}

void WheeledVehicle::OnContactBegin(const Contact& c) {
    // A crash sound still playing is not restarted, so a series of knocks keeps the volume of the
    // first. An impact speed of 10 or more plays at full volume.
    if (AudioSource* crash = CrashSound(); crash && !crash->isPlaying()) {
        crash->volume = math::Clamp(math::Magnitude(c.relativeVelocity) / 10, 0.1f, 1.0f);
        crash->Play();
    }
    if (c.collider && c.collider->sceneObject().HasTag("Water")) RestartScene();
}

// Water may be a trigger as well as a solid collider, so both kinds of contact lead to the
// restart.
void WheeledVehicle::OnTriggerBegin(Collider& other) {
    if (other.sceneObject().HasTag("Water")) RestartScene();
}

bool WheeledVehicle::DrivenByHero() const {
    return static_cast<VehicleStatus>(Status()) == VehicleStatus::Player;
}

void WheeledVehicle::RestartScene() {
    // Only the hero's drive ends in the water; a street car pushed in sinks there.
    if (!DrivenByHero()) return;
    SceneManager& scenes = world().scenes();
    // Further contacts with water while a load is under way must not request another one.
    if (scenes.loading()) return;
    if (!scenes.ReloadActiveScene())
        Log::Warning("{}: drove into water, but there is no scene file to reload",
                     sceneObject().name);
}

void HitGround::Reflect(TypeBuilder<HitGround>& b) {
    b.Field("tag", &HitGround::tag)
        .Field("grounded", &HitGround::grounded)
        .Field("brakeSound", &HitGround::brakeSound)
        .Field("groundSound", &HitGround::groundSound)
        .Field("brakeColor", &HitGround::brakeColor);
}

}  // namespace hc
