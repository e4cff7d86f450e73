/*
 * Turns rider commands into the motion of a two-wheeled bike. Start finds the visible parts,
 * builds one physics wheel under the bike for each visible wheel, and decides whether the bike can
 * drive at all. PhysicsStep then reads commands, works out grip, brakes and contact wheel by
 * wheel, and applies motor torque and steering last, because these need the results of that loop.
 * Update handles the look: it leans and pitches the visible body and turns the handlebar from the
 * speed, boost and steer angle that the physics side leaves behind. The wheel list is ordered
 * front then back, and both sides index it that way.
 */
#include "vehicles/BikeControl.h"

#include <cmath>

#include "content/VehicleModel.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/Time.h"
#include "engine/world/World.h"
#include "vehicles/AIVehicle.h"
#include "vehicles/CarComponents.h"

namespace hc {

void BikeConnectWheel::Reflect(TypeBuilder<BikeConnectWheel>& b) {
    b.Field("wheelFront", &BikeConnectWheel::wheelFront)
        .Field("wheelBack", &BikeConnectWheel::wheelBack)
        .Field("AxleFront", &BikeConnectWheel::AxleFront)
        .Field("AxleBack", &BikeConnectWheel::AxleBack);
}
void BikeWheels::Reflect(TypeBuilder<BikeWheels>& b) {
    b.Field("wheels", &BikeWheels::wheels).Field("setting", &BikeWheels::setting);
}
void BikeLights::Reflect(TypeBuilder<BikeLights>& b) {
    b.Field("brakeLights", &BikeLights::brakeLights);
}
void BikeSounds::Reflect(TypeBuilder<BikeSounds>& b) {
    b.Field("IdleEngine", &BikeSounds::IdleEngine)
        .Field("horn", &BikeSounds::horn)
        .Field("crash", &BikeSounds::crash)
        .Field("nitro", &BikeSounds::nitro);
}
void BikeParticles::Reflect(TypeBuilder<BikeParticles>& b) {
    b.Field("brakeParticlePrefab", &BikeParticles::brakeParticlePrefab)
        .Field("shiftParticle1", &BikeParticles::shiftParticle1)
        .Field("shiftParticle2", &BikeParticles::shiftParticle2);
}
void BikeSetting::Reflect(TypeBuilder<BikeSetting>& b) {
    b.Field("hitGround", &BikeSetting::hitGround)
        .Field("MainBody", &BikeSetting::MainBody)
        .Field("bikeSteer", &BikeSetting::bikeSteer)
        .Field("maxWheelie", &BikeSetting::maxWheelie)
        .Field("speedWheelie", &BikeSetting::speedWheelie)
        .Field("slipBrake", &BikeSetting::slipBrake)
        .Field("springs", &BikeSetting::springs)
        .Field("dampers", &BikeSetting::dampers)
        .Field("bikePower", &BikeSetting::bikePower)
        .Field("shiftPower", &BikeSetting::shiftPower)
        .Field("brakePower", &BikeSetting::brakePower)
        .Field("shiftCentre", &BikeSetting::shiftCentre)
        .Field("maxSteerAngle", &BikeSetting::maxSteerAngle)
        .Field("maxTurn", &BikeSetting::maxTurn)
        .Field("shiftDownRPM", &BikeSetting::shiftDownRPM)
        .Field("shiftUpRPM", &BikeSetting::shiftUpRPM)
        .Field("idleRPM", &BikeSetting::idleRPM)
        .Field("stiffness", &BikeSetting::stiffness)
        .Field("automaticGear", &BikeSetting::automaticGear)
        .Field("gears", &BikeSetting::gears)
        .Field("LimitBackwardSpeed", &BikeSetting::LimitBackwardSpeed)
        .Field("LimitForwardSpeed", &BikeSetting::LimitForwardSpeed);
}

// ready_ and skid_ are not registered here: Start works out the first, and PhysicsStep grows the
// second to match the wheels.
void BikeControl::Reflect(TypeBuilder<BikeControl>& b) {
    b.Base<WheeledVehicle>()
        .Field("bikeWheels", &BikeControl::bikeWheels)
        .Field("bikeLights", &BikeControl::bikeLights)
        .Field("bikeSounds", &BikeControl::bikeSounds)
        .Field("bikeParticles", &BikeControl::bikeParticles)
        .Field("bikeSetting", &BikeControl::bikeSetting)
        .Field("crash", &BikeControl::crash)
        .State("grounded", &BikeControl::grounded)
        .State("steer2", &BikeControl::steer2)
        .State("MotorRotation", &BikeControl::MotorRotation)
        .State("Wheelie", &BikeControl::Wheelie)
        .State("shifting", &BikeControl::shifting)
        .State("flipRotate", &BikeControl::flipRotate)
        .State("SteerRotation", &BikeControl::SteerRotation)
        .State("deltaRotation1", &BikeControl::deltaRotation1)
        .State("deltaRotation2", &BikeControl::deltaRotation2)
        .State("bikeOff", &BikeControl::bikeOff)
        .State("slip", &BikeControl::slip)
        .State("w_rotate", &BikeControl::w_rotate)
        .State("Particle", &BikeControl::Particle)
        .State("wheels", &BikeControl::wheels);
}

// Built at Start, after every creation step, so that a programmer-art body on a child object has
// made its parts.
void BikeControl::Start() {
    AIVScript = Get<AIVehicle>();
    myRigidbody = Get<RigidBody>();
    if (!myRigidbody)
        Log::Warning("{}: BikeControl needs a RigidBody on the same object; it will not drive",
                     name());
    // The bike's horn replaces the one on AIVehicle only when it is set, so a horn assigned there
    // directly survives.
    if (AIVehicle* ai = AIVScript.get(); ai && bikeSounds.horn) ai->horn = bikeSounds.horn;
    if (static_cast<VehicleStatus>(Status()) == VehicleStatus::EmptyOff) {
        bikeOff = true;
        for (auto& l : bikeLights.brakeLights)
            if (Light* light = l.get()) light->SetEnabled(false);
    } else {
        bikeOff = false;
    }
    if (bikeSetting.automaticGear) NeutralGear = false;

    BikeConnectWheel& c = bikeWheels.wheels;
    if (const VehicleModel* model = Get<VehicleModel>()) {
        // Only empty references are filled, so parts assigned by hand win over the model's parts.
        auto fill = [&](Ref<Transform>& r, const char* part) {
            if (!r) r = model->Part(part);
        };
        fill(c.wheelFront, "WheelFront");
        fill(c.wheelBack, "WheelRear");
        // Without separate axle parts, the wheel part serves as both. That works because spin
        // writes only its local rotation and suspension only its local position.
        fill(c.AxleFront, "WheelFront");
        fill(c.AxleBack, "WheelRear");
        fill(bikeSetting.bikeSteer, "Handlebar");
        fill(bikeSetting.MainBody, "Lean");
    }
    wheels.clear();
    // The front wheel must be built first: Update reads wheels[0] for the handlebar, and
    // PhysicsStep treats index 0 as the wheel that is neither driven nor loosened.
    BuildWheel(c.wheelFront.get(), c.AxleFront.get(), "wheelFront", true);
    BuildWheel(c.wheelBack.get(), c.AxleBack.get(), "wheelBack", false);
    // BuildWheel adds nothing for a missing wheel, so a lone back wheel would sit at index 0.
    // Requiring both keeps the per-frame code from ever using such a list.
    ready_ = wheels.size() == 2 && myRigidbody;
    if (!ready_)
        Log::Warning("{}: BikeControl has {} of its 2 wheels; the bike will not drive", name(),
                     wheels.size());
    // Too few gears only causes a warning; it does not clear ready_.
    if (bikeSetting.gears.size() < 2)
        Log::Warning("{}: bikeSetting.gears needs a reverse and at least one forward gear (has {})",
                     name(), bikeSetting.gears.size());
    // The handlebar's rest rotation is kept because Update applies the steer angle on top of it
    // each frame, rather than adding to the last result.
    if (Transform* bar = bikeSetting.bikeSteer.get()) SteerRotation = bar->localRotation();
    // The rider leans and lifts with the visible body.
    if (auto* seat = Get<BikeComponents>(); seat && seat->sitPoint && bikeSetting.MainBody)
        seat->sitPoint->SetParent(bikeSetting.MainBody.get(), true);
    // One empty slot per wheel; PhysicsStep fills a slot when that wheel first needs its skid
    // effect.
    Particle.assign(wheels.size(), Ref<SceneObject>());
}

// Adds the physics wheel for one visible wheel as a child of the bike itself, not of the visible
// body, so leaning or pitching the body leaves the physics wheels where they are. A missing
// visible wheel is logged and skipped.
void BikeControl::BuildWheel(Transform* visible, Transform* axle, const char* field, bool front) {
    if (!visible) {
        Log::Warning("{}: bikeWheels.wheels.{} is not set", name(), field);
        return;
    }
    SceneObject* g = world().CreateObject(visible->sceneObject().name + "Physics", &transform());
    g->layer = sceneObject().layer;
    // The physics wheel takes its place from the visible wheel but its rotation from the bike, so
    // a turned wheel mesh does not tilt the suspension.
    g->transform().SetPositionAndRotation(visible->position(), transform().rotation());
    Vec3 local = g->transform().localPosition();
    // Both wheels are put on the bike's centre line, even if the model's wheel is slightly off to
    // one side.
    local.x = 0;
    g->transform().SetLocalPosition(local);
    const WheelSetting& s = bikeWheels.setting;
    auto* col = g->Add<PhysicsWheel>();
    col->suspensionDistance = s.Distance;
    col->suspensionSpring.spring = bikeSetting.springs;
    col->suspensionSpring.damper = bikeSetting.dampers;
    col->radius = s.Radius;
    col->mass = s.Weight;
    col->forwardFriction = {0.4f, 1, 0.8f, 0.5f, bikeSetting.stiffness};
    col->sidewaysFriction = {0.2f, 1, 0.5f, 0.75f, bikeSetting.stiffness};
    WheelComponent w;
    w.wheel = visible;
    w.axle = axle ? axle : visible;
    w.collider = col;
    // Suspension travel in PhysicsStep is measured from this rest height.
    w.startPos = local;
    w.maxSteer = front ? bikeSetting.maxSteerAngle : 0;
    w.drive = !front;
    w.pos_y = local.y;
    wheels.push_back(w);
}

void BikeControl::Update() {
    // Runs before the ready_ check, so a bike with missing wheels still gets its status handling.
    StatusFrame(bikeOff);
    if (!ready_) return;
    const float dt = Time::frameTime();
    const BikeSetting& s = bikeSetting;
    // Eases towards the target by a share of the remaining gap: at dt 0.02 that is 20% per frame.
    // Saturate stops a long frame from overshooting.
    steer2 = math::LerpAngle(steer2, -steer * s.maxSteerAngle, math::Saturate(10 * dt));
    // The lean grows with speed up to 100. With maxSteerAngle 30, maxTurn 1.5 and full steer,
    // speed 50 gives a target of 30 * 1.5 * 0.5 = 22.5 degrees, while standing still gives none.
    MotorRotation =
        math::LerpAngle(MotorRotation, steer2 * s.maxTurn * math::Clamp(speed / 100, 0.0f, 1.0f),
                        math::Saturate(5 * dt));
    if (Transform* bar = s.bikeSteer.get()) {
        const PhysicsWheel* frontWheel = wheels[0].collider.get();
        const float angle = frontWheel ? frontWheel->steerAngle : 0;
        bar->SetLocalRotation(SteerRotation * math::AngleAxis(angle, math::kUp));
    }
    Transform* body = s.MainBody.get();
    // A crashed bike returns before the upright correction below, so its roll is left to the
    // physics.
    if (crash) {
        if (body) body->SetLocalRotation(math::kIdentity);
        Wheelie = 0;
        return;
    }
    const float roll = transform().euler().z;
    // A bike more than a quarter turn over is levelled to exactly upside down instead of being
    // swung back upright: roll 10 is corrected by -10 to 0, roll 200 by -20 to 180.
    flipRotate = roll > 90 && roll < 270 ? 180.0f : 0.0f;
    Wheelie = math::Clamp(Wheelie, 0.0f, s.maxWheelie);
    // The front rises more slowly the faster the bike goes: with speedWheelie 30, it gains 30
    // degrees a second at speed 50 and 15 at speed 100. The speed test also prevents a division by
    // zero. Without boost it drops at 2.6 times speedWheelie, here 78 degrees a second.
    if (shifting && speed > 0)
        Wheelie += s.speedWheelie * dt / (speed / 50);
    else
        Wheelie = math::MoveTowards(Wheelie, 0, s.speedWheelie * 2 * dt * 1.3f);
    deltaRotation1 = math::Euler(-Wheelie, 0, MotorRotation + flipRotate - roll);
    deltaRotation2 = math::Euler(0, 0, flipRotate - roll);
    // Only the roll is taken out of the physics body. Lean and wheelie go to the visible body
    // alone.
    transform().SetRotation(transform().rotation() * deltaRotation2);
    if (body) body->SetLocalRotation(deltaRotation1);
}

void BikeControl::PhysicsStep() {
    RigidBody* body = myRigidbody.get();
    if (!ready_ || !body) return;
    const float delta = Time::frameTime();
    const BikeSetting& s = bikeSetting;
    MeasureSpeed(&slip);
    if (!crash) {
        // Roll about the bike's own forward axis is held still (a world-axis lock would freeze
        // pitch instead when the bike heads along X).
        const Vec3 fwd = transform().forward();
        const Vec3 w = body->angularVelocity();
        // Subtracts the part of the spin that lies along the forward axis and keeps the rest:
        // facing along Z, a spin of (1, 2, 3) becomes (1, 2, 0).
        body->SetAngularVelocity(w - fwd * glm::dot(w, fwd));
        // Set again every step because the airborne case at the end of the wheel loop replaces it.
        SetCentreOfMass(*body, s.shiftCentre);
    } else {
        body->SetCenterOfMass(Vec3{0});
    }
    ReadCommands(true, crash);
    if (static_cast<VehicleStatus>(Status()) != VehicleStatus::EmptyOff) {
        const float goal = accel < 0 || speed < 1 ? 8.0f : 0.0f;
        for (auto& l : bikeLights.brakeLights)
            if (Light* light = l.get()) {
                // Fades by a tenth of the gap per step: from 0 towards 8 it goes 0.8, then 1.52.
                // Fading out would never quite reach zero, so values under 0.01 are cut to 0 and
                // the light is switched off.
                light->intensity = math::Lerp(light->intensity, goal, 0.1f);
                if (light->intensity < 0.01f) light->intensity = 0;
                light->SetEnabled(light->intensity != 0);
            }
    }
    AutomaticGearbox(s.shiftUpRPM, s.shiftDownRPM, 1);
    if (currentGear > 0) Backward = false;
    ReverseRule();
    // Smooths the throttle towards 5500 * accel: from 0 at full throttle it gives 550, then 1045.
    // A braked wheel in the loop below sets it back to 0, so it builds up afresh after braking.
    wantedRPM = 0.1f * 5500 * accel + 0.9f * wantedRPM;

    float sampleSum = 0;
    int samples = 0;
    int touching = 0;
    const Vec3 up = transform().up();
    if (skid_.size() < wheels.size()) skid_.resize(wheels.size());
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelComponent& w = wheels[i];
        PhysicsWheel* col = w.collider.get();
        Transform* visible = w.wheel.get();
        if (!col || !visible) continue;
        const bool front = i == 0;
        if (!front) {
            // In neutral, or held on the brake in a low gear, the back wheel says nothing about
            // the engine, so the sample follows the throttle instead: 1400 at full throttle with
            // idleRPM 700.
            const bool idle = NeutralGear || (brake && currentGear <= 1);
            sampleSum += idle ? 2 * s.idleRPM * accel : col->rpm();
            ++samples;
        }
        col->SetEnabled(!crash);
        // Negative accel brakes both wheels; the brake command alone locks only the back one.
        const bool braked = accel < 0 || (brake && !front);
        if (braked) {
            // Throttle against the brake raises slip towards slipBrake, which loosens the back
            // tyre below. Otherwise slip settles back to 1, more slowly while still moving.
            if (accel > 0)
                slip = math::Lerp(slip, s.slipBrake, math::Saturate(accel * 0.01f));
            else
                slip = math::Lerp(slip, 1, speed > 1 ? 0.002f : 0.02f);
            wantedRPM = 0;
            col->brakeTorque = s.brakePower;
            // With both wheels braked nothing updates w_rotate, so the visible wheels stop turning
            // at the last stored angle.
            w.rotation = w_rotate;
        } else {
            // With no throttle, a moderate brake torque makes the bike roll to a stop.
            col->brakeTorque = accel == 0 ? 3000.0f : 0.0f;
            slip = math::Lerp(slip, 1, 0.02f);
            w_rotate = w.rotation;
        }
        if (!front) {
            // Grip is divided by slip, so slip 3 leaves a third of the set stiffness. The floor of
            // 0.01 matters because slip starts at 0.
            const float loose = std::max(slip, 0.01f);
            col->forwardFriction.stiffness = s.stiffness / loose;
            col->sidewaysFriction.stiffness = s.stiffness / loose;
        }
        shifting = BoostStep(delta, false, s.shiftPower, s.bikePower, 0.3f);
        const float flame = shifting && powerShift > 0 ? 50.0f : 0.0f;
        for (auto* p : {bikeParticles.shiftParticle1.get(), bikeParticles.shiftParticle2.get()})
            if (p) p->SetRate(math::Lerp(p->rateOverTime, flame, 10 * delta));

        // Turns per minute become degrees: 600 rpm is 3600 degrees a second, or 72 in a step of
        // 0.02 seconds.
        if (!braked) w.rotation = math::Repeat(w.rotation + delta * col->rpm() * 360 / 60, 360);
        visible->SetLocalRotation(math::Euler(w.rotation, 0, 0));

        Transform* axle = w.axle.get();
        Vec3 local = axle ? axle->localPosition() : Vec3{0};
        WheelGroundHit hit;
        // During a wheelie only the visible front wheel is in the air, so contact of its physics
        // wheel is ignored and it is treated as hanging free.
        const bool counts = !front || Wheelie == 0;
        if (counts && col->GetGroundHit(hit)) {
            ++touching;
            // Wheels stand on water as on any collider; reaching it is driving into it.
            if (hit.collider && hit.collider->sceneObject().HasTag("Water")) RestartScene();
            const HitGround* surface = FindSurface(s.hitGround, hit.collider);
            SceneObject* effect = Particle[i].get();
            if (surface && !effect && bikeParticles.brakeParticlePrefab) {
                effect = SpawnSkidEffect(*bikeParticles.brakeParticlePrefab, transform(),
                                         visible->position());
                Particle[i] = effect;
            }
            if (surface && effect) {
                const float side = std::fabs(hit.sidewaysSlip);
                DriveSkidEffect(skid_[i].Of(effect), *surface, (brake || side > 0.5f) && speed > 1,
                                surface->grounded && speed > 5 && !brake,
                                (brake || side > 0.6f) && speed > 1, front && accel >= 0,
                                math::Clamp(speed / 60, 0.0f, 0.5f), delta);
            }
            // How far the suspension is extended: the height of the wheel's mount above the
            // contact point along the bike's up axis, less the radius. A mount 0.45 up with radius
            // 0.3 gives 0.15, so the axle sits 0.15 below its rest height.
            const float reach =
                glm::dot(col->transform().position() - hit.point, up) - bikeWheels.setting.Radius;
            local.y = math::Clamp(w.startPos.y - reach, w.startPos.y - bikeWheels.setting.Distance,
                                  w.startPos.y + bikeWheels.setting.Distance);
            body->SetAngularDrag(crash ? 0.0f : 10.0f);
            grounded = true;
        } else {
            grounded = false;
            StopSkidEffect(skid_[i].Of(Particle[i].get()), delta);
            // With no contact the wheel hangs at the full length of its travel.
            local.y = w.startPos.y - bikeWheels.setting.Distance;
        }
        if (axle) axle->SetLocalPosition(local);
    }
    // Replaces the centre of mass and drag set earlier in the step, so it must come after the
    // loop. A bike in a wheelie whose back wheel leaves the ground counts as airborne too.
    if (touching == 0) {
        body->SetCenterOfMass({0, 0.2f, 0});
        body->SetAngularDrag(1);
        body->AddForce({0, -10000, 0});
    }

    // Needs the back wheel's sample, and the torque call below reads the brake torque, so both
    // must follow the wheel loop.
    const float driveTorque = MotorTorque(sampleSum, samples);
    for (WheelComponent& w : wheels) {
        PhysicsWheel* col = w.collider.get();
        if (!col) continue;
        if (w.drive)
            col->motorTorque =
                WheelMotorTorque(col->rpm(), driveTorque, col->motorTorque, s.LimitForwardSpeed,
                                 s.LimitBackwardSpeed, col->brakeTorque);
        // The result is also what Update shows on the handlebar.
        col->steerAngle = SpeedSteerAngle(steer, w.maxSteer, speed, s.maxSteerAngle);
    }
    EngineSound(s.idleRPM, s.shiftUpRPM);
}

}  // namespace hc
