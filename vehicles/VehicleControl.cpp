/*
 * Builds a car from four visible wheels and a physics collider for each, then drives it in the
 * physics step. A step measures speed and reads the commands, runs the gearbox, and goes through
 * the wheels for braking, grip, skid effects and suspension. Torque and steering come last,
 * because they need the wheel speeds summed over the whole loop. Two values link the parts: slip
 * follows the driving and slip2 is set by collisions, and their sum divides the tyre stiffness. An
 * empty car at rest is brought to its final state once, after which its steps are skipped.
 */
#include "vehicles/VehicleControl.h"

#include <cmath>

#include "content/VehicleModel.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/Time.h"
#include "engine/world/World.h"
#include "vehicles/AIVehicle.h"

namespace hc {

void CarConnectWheel::Reflect(TypeBuilder<CarConnectWheel>& b) {
    b.Field("frontWheelDrive", &CarConnectWheel::frontWheelDrive)
        .Field("frontRight", &CarConnectWheel::frontRight)
        .Field("frontLeft", &CarConnectWheel::frontLeft)
        .Field("backWheelDrive", &CarConnectWheel::backWheelDrive)
        .Field("backRight", &CarConnectWheel::backRight)
        .Field("backLeft", &CarConnectWheel::backLeft);
}
void WheelSetting::Reflect(TypeBuilder<WheelSetting>& b) {
    b.Field("Radius", &WheelSetting::Radius)
        .Field("Weight", &WheelSetting::Weight)
        .Field("Distance", &WheelSetting::Distance);
}
void CarWheels::Reflect(TypeBuilder<CarWheels>& b) {
    b.Field("wheels", &CarWheels::wheels).Field("setting", &CarWheels::setting);
}
void CarLights::Reflect(TypeBuilder<CarLights>& b) {
    b.Field("brakeLights", &CarLights::brakeLights)
        .Field("reverseLights", &CarLights::reverseLights);
}
void CarSounds::Reflect(TypeBuilder<CarSounds>& b) {
    b.Field("IdleEngine", &CarSounds::IdleEngine)
        .Field("crash", &CarSounds::crash)
        .Field("horn", &CarSounds::horn)
        .Field("nitro", &CarSounds::nitro)
        .Field("closeDoor", &CarSounds::closeDoor)
        .Field("openDoor", &CarSounds::openDoor);
}
void CarParticles::Reflect(TypeBuilder<CarParticles>& b) {
    b.Field("brakeParticlePerfab", &CarParticles::brakeParticlePerfab)
        .Field("shiftParticle1", &CarParticles::shiftParticle1)
        .Field("shiftParticle2", &CarParticles::shiftParticle2);
}
void CarSetting::Reflect(TypeBuilder<CarSetting>& b) {
    b.Field("carSteer", &CarSetting::carSteer)
        .Field("hitGround", &CarSetting::hitGround)
        .Field("springs", &CarSetting::springs)
        .Field("dampers", &CarSetting::dampers)
        .Field("carPower", &CarSetting::carPower)
        .Field("shiftPower", &CarSetting::shiftPower)
        .Field("brakePower", &CarSetting::brakePower)
        .Field("shiftCentre", &CarSetting::shiftCentre)
        .Field("maxSteerAngle", &CarSetting::maxSteerAngle)
        .Field("shiftDownRPM", &CarSetting::shiftDownRPM)
        .Field("shiftUpRPM", &CarSetting::shiftUpRPM)
        .Field("idleRPM", &CarSetting::idleRPM)
        .Field("stiffness", &CarSetting::stiffness)
        .Field("automaticGear", &CarSetting::automaticGear)
        .Field("gears", &CarSetting::gears)
        .Field("LimitBackwardSpeed", &CarSetting::LimitBackwardSpeed)
        .Field("LimitForwardSpeed", &CarSetting::LimitForwardSpeed);
}
void WheelComponent::Reflect(TypeBuilder<WheelComponent>& b) {
    b.Field("wheel", &WheelComponent::wheel)
        .Field("axle", &WheelComponent::axle)
        .Field("collider", &WheelComponent::collider)
        .Field("startPos", &WheelComponent::startPos)
        .Field("rotation", &WheelComponent::rotation)
        .Field("rotation2", &WheelComponent::rotation2)
        .Field("maxSteer", &WheelComponent::maxSteer)
        .Field("drive", &WheelComponent::drive)
        .Field("pos_y", &WheelComponent::pos_y);
}

// ready_, skid_ and the resting flags are not registered here; OnCreate and PhysicsStep work them
// out again.
void VehicleControl::Reflect(TypeBuilder<VehicleControl>& b) {
    b.Base<WheeledVehicle>()
        .Field("carWheels", &VehicleControl::carWheels)
        .Field("carLights", &VehicleControl::carLights)
        .Field("carSounds", &VehicleControl::carSounds)
        .Field("carParticles", &VehicleControl::carParticles)
        .Field("carSetting", &VehicleControl::carSetting)
        .State("carOff", &VehicleControl::carOff)
        .State("slip", &VehicleControl::slip)
        .State("slip2", &VehicleControl::slip2)
        .State("w_rotate", &VehicleControl::w_rotate)
        .State("Particle", &VehicleControl::Particle)
        .State("steerCurAngle", &VehicleControl::steerCurAngle)
        .State("wheels", &VehicleControl::wheels);
}

// Moves by a fixed amount per call, not per second: from 0 to 8 in steps of 0.5 takes 16 calls.
// MoveTowards lands exactly on its goal, which is why the comparison with 0 can switch the light
// off.
void MoveLight(Light& light, float goal, float step) {
    light.intensity = math::MoveTowards(light.intensity, goal, step);
    light.SetEnabled(light.intensity != 0);
}

// The first row whose tag matches wins, so the order of the table matters. The result points into
// the table and is valid only while the table is not changed.
const HitGround* FindSurface(const std::vector<HitGround>& table, const Collider* ground) {
    if (!ground) return nullptr;
    for (const HitGround& h : table)
        if (ground->sceneObject().HasTag(h.tag)) return &h;
    return nullptr;
}

SceneObject* SpawnSkidEffect(const SceneObject& effect, Transform& vehicle, const Vec3& at) {
    SceneObject* copy = vehicle.world().Spawn(effect, at, vehicle.rotation(), &vehicle);
    if (!copy) return nullptr;
    copy->name = "WheelParticle";
    auto* audio = copy->Get<AudioSource>();
    if (!audio) audio = copy->Add<AudioSource>();
    // The source must stay silent until DriveSkidEffect has chosen a clip for the surface and
    // starts it.
    audio->playOnAwake = false;
    audio->loop = true;
    audio->volume = 0.2f;
    audio->maxDistance = 50;
    audio->spatialBlend = 1;
    return copy;
}

// Keeps the component lookups until a different effect object is passed. found_ tells a cache that
// was never filled from one filled for a null effect, since of_ is null in both cases.
SkidEffectParts& SkidEffectParts::Of(SceneObject* effect) {
    if (found_ && of_.get() == effect) return *this;
    found_ = true;
    of_ = effect;
    audio_ = effect ? effect->Get<AudioSource>() : nullptr;
    particles_ = effect ? effect->Get<ParticleSystem>() : nullptr;
    return *this;
}

// The surface row supplies clip and colour, and the flags pick one of three outcomes: on at a
// fixed volume, on at slideVolume, or fading out. showAlways takes precedence over sliding.
void DriveSkidEffect(const SkidEffectParts& effect, const HitGround& surface, bool clipBrake,
                     bool showAlways, bool sliding, bool leaveUnchanged, float slideVolume,
                     float delta) {
    AudioSource* audio = effect.audio();
    ParticleSystem* particles = effect.particles();
    if (audio) {
        const auto& want = clipBrake ? surface.brakeSound : surface.groundSound;
        // A source that is playing keeps its clip; the change waits until it has stopped.
        if (audio->clip != want && !audio->isPlaying()) audio->clip = want;
    }
    if (particles) particles->startColor = surface.brakeColor;
    auto on = [&](float volume) {
        if (particles) particles->emissionEnabled = true;
        if (audio) {
            audio->volume = volume;
            if (!audio->isPlaying() && audio->clip) audio->Play();
        }
    };
    if (showAlways) {
        on(0.2f);
    } else if (sliding) {
        // With leaveUnchanged a slide neither starts nor stops the effect, so emission and volume
        // stay as the previous step left them.
        if (!leaveUnchanged) on(slideVolume);
    } else {
        StopSkidEffect(effect, delta);
    }
}

// Particles stop at once but the sound fades: at a step of 0.02 s a fifth of the volume goes per
// call, 0.2 to 0.16 to 0.128. The source itself is not stopped, so a new slide only has to raise
// the volume.
void StopSkidEffect(const SkidEffectParts& effect, float delta) {
    if (ParticleSystem* particles = effect.particles()) particles->emissionEnabled = false;
    if (AudioSource* audio = effect.audio())
        audio->volume = math::Lerp(audio->volume, 0, 10 * delta);
}

void VehicleControl::OnCreate() {
    // The car has to be the root of its own hierarchy, because the contact handlers look for
    // VehicleControl on the root of whatever was touched.
    transform().SetParent(nullptr, true);
    AIVScript = Get<AIVehicle>();
    myRigidbody = Get<RigidBody>();
    if (!myRigidbody)
        Log::Warning("{}: VehicleControl needs a RigidBody on the same object; it will not drive",
                     name());
    if (AIVehicle* ai = AIVScript.get(); ai && carSounds.horn) ai->horn = carSounds.horn;
    // An empty, switched-off car starts with its lights out, and PhysicsStep skips Lights for this
    // status, so nothing there turns them on again.
    if (static_cast<VehicleStatus>(Status()) == VehicleStatus::EmptyOff) {
        carOff = true;
        for (auto* list : {&carLights.brakeLights, &carLights.reverseLights})
            for (auto& l : *list)
                if (Light* light = l.get()) light->SetEnabled(false);
    } else {
        carOff = false;
    }
    if (carSetting.automaticGear) NeutralGear = false;

    // The programmer-art body names its parts; a car built from it needs no wheel wiring.
    CarConnectWheel& c = carWheels.wheels;
    if (const VehicleModel* model = Get<VehicleModel>()) {
        // Only empty references are filled, so a part wired by hand keeps its wiring. The tail
        // lights follow the same rule for the list as a whole.
        auto fill = [&](Ref<Transform>& r, const char* part) {
            if (!r) r = model->Part(part);
        };
        fill(c.frontRight, "WheelFR");
        fill(c.frontLeft, "WheelFL");
        fill(c.backRight, "WheelRR");
        fill(c.backLeft, "WheelRL");
        fill(carSetting.carSteer, "SteeringWheel");
        if (carLights.brakeLights.empty())
            for (const char* tail : {"TailLightL", "TailLightR"})
                if (Transform* t = model->Part(tail))
                    if (Light* l = t->sceneObject().Get<Light>())
                        carLights.brakeLights.push_back(l);
    }
    wheels.clear();
    // The order is fixed: PhysicsStep takes indices 0 and 1 as the front axle. A missing wheel
    // would shift the others down, but then ready_ stays false and the step returns before using
    // any index.
    BuildWheel(c.frontRight, "frontRight", true, c.frontWheelDrive);
    BuildWheel(c.frontLeft, "frontLeft", true, c.frontWheelDrive);
    BuildWheel(c.backRight, "backRight", false, c.backWheelDrive);
    BuildWheel(c.backLeft, "backLeft", false, c.backWheelDrive);
    ready_ = wheels.size() == 4 && myRigidbody;
    if (!ready_)
        Log::Warning("{}: VehicleControl has {} of its 4 wheels; the car will not drive", name(),
                     wheels.size());
    // This only warns and does not clear ready_. Entry 0 is the reverse gear, which Lights also
    // relies on.
    if (carSetting.gears.size() < 2)
        Log::Warning("{}: carSetting.gears needs a reverse and at least one forward gear (has {})",
                     name(), carSetting.gears.size());
    // The rest pose of the steering wheel; each step turns it from here instead of adding to its
    // current angle, so no error builds up.
    if (Transform* s = carSetting.carSteer.get()) steerCurAngle = s->localEuler();
    // One effect slot per wheel under the same index as in wheels, empty until that wheel first
    // touches a listed surface.
    Particle.assign(wheels.size(), Ref<SceneObject>());
}

// The collider goes on a new child of the car, placed at the visible wheel but aligned with the
// car. Spinning and steering the visible wheel therefore does not turn the collider. An unset
// wheel adds no entry, which OnCreate detects by the count.
void VehicleControl::BuildWheel(const Ref<Transform>& visible, const char* field, bool front,
                                bool driven) {
    Transform* v = visible.get();
    if (!v) {
        Log::Warning("{}: carWheels.wheels.{} is not set", name(), field);
        return;
    }
    SceneObject* g = world().CreateObject(v->sceneObject().name + "Physics", &transform());
    g->layer = sceneObject().layer;
    g->transform().SetPositionAndRotation(v->position(), transform().rotation());
    const WheelSetting& s = carWheels.setting;
    auto* col = g->Add<PhysicsWheel>();
    col->suspensionDistance = s.Distance;
    col->suspensionSpring.spring = carSetting.springs;
    col->suspensionSpring.damper = carSetting.dampers;
    col->radius = s.Radius;
    col->mass = s.Weight;
    col->forwardFriction = {2, 1, 20, 5000, carSetting.stiffness};
    col->sidewaysFriction.asymptoteValue = 7500;
    col->sidewaysFriction.asymptoteSlip = 2;
    col->sidewaysFriction.stiffness = carSetting.stiffness;
    WheelComponent w;
    w.wheel = v;
    w.collider = col;
    // Local to the car, and read only after the object has been placed. Its y is both the height
    // from which suspension travel is subtracted and, as pos_y, the highest point the visible
    // wheel may reach.
    w.startPos = g->transform().localPosition();
    // A limit of 0 makes the wanted angle of the rear wheels 0 for any steering input.
    w.maxSteer = front ? carSetting.maxSteerAngle : 0;
    w.drive = driven;
    w.pos_y = w.startPos.y;
    wheels.push_back(w);
}

void VehicleControl::Update() {
    StatusFrame(carOff);
}

void VehicleControl::Lights(float) {
    // Pulling back counts as braking, and so does standing still: below speed 1 the brake lights
    // glow without any input.
    const bool braking = brake || accel < 0 || speed < 1;
    for (auto& l : carLights.brakeLights)
        if (Light* light = l.get()) MoveLight(*light, braking ? 8.0f : 0.0f, 0.5f);
    const bool reversing = currentGear == 0 && speed > 2;
    for (auto& l : carLights.reverseLights)
        if (Light* light = l.get()) MoveLight(*light, reversing ? 8.0f : 0.0f, 0.5f);
}

namespace {

// Where `x = next(x)` stops changing (in floats it always does for the easings here); false when
// it does not within `limit` steps.
template <class Next>
bool FixedPoint(float& x, Next next, int limit = 10000) {
    // x holds the latest iterate even when the search fails, so callers pass copies and keep the
    // originals until every search has succeeded.
    for (int i = 0; i < limit; ++i) {
        const float n = next(x);
        if (n == x) return true;
        x = n;
    }
    return false;
}

}  // namespace

// Tested on the state the previous step left, before new speed and commands are read. slip2 is how
// a crash ends the rest: OnContactBegin sets it on the car that was touched, and the next test
// fails.
bool VehicleControl::Parked(const RigidBody& body) const {
    // Everything here is read by the parked step as it is and never written by it, so while it
    // holds the step has nothing to react to.
    return static_cast<VehicleStatus>(Status()) == VehicleStatus::EmptyOff && slip2 == 0 &&
           accel == 0 && !brake && !shift && !(carSetting.automaticGear && currentGear >= 2) &&
           lastSpeed == 0 && body.IsSleeping() && body.velocity() == Vec3(0) &&
           body.centerOfMass() == carSetting.shiftCentre;
}

bool VehicleControl::Settle(float delta) {
    // The step that just ran saw the car parked and standing (speed 0): from here on every step
    // repeats the same easings toward fixed goals. Each eased value is taken to where it stops
    // changing, exactly as the steps would leave it, and written back only if all of them get
    // there.
    for (const WheelComponent& w : wheels) {
        const PhysicsWheel* col = w.collider.get();
        // A wheel still turning would advance its angle every step, and one in the air would keep
        // pushing the body down, so neither has a final state to jump to.
        if (!col || !w.wheel || col->rpm() != 0 || !col->isGrounded()) return false;
    }
    float settledSlip = slip, settledWanted = wantedRPM, settledMotor = motorRPM;
    const float thrust = 0.1f * 5500 * accel;
    // The same easing as the wheel loop uses below speed 1. The loop applies it once per wheel,
    // but the value where it stops does not depend on how often it runs.
    bool ok = FixedPoint(settledSlip, [](float v) { return math::Lerp(v, 0.01f, 0.02f); });
    // Written with the same arithmetic as in PhysicsStep, so that rounding brings both to rest on
    // the same float.
    ok = ok && FixedPoint(settledWanted, [&](float v) { return thrust + 0.9f * v; });
    ok = ok && FixedPoint(settledMotor, [](float v) { return 0.95f * v + 0.05f * 0.0f; });
    ParticleSystem* flames[] = {carParticles.shiftParticle1.get(),
                                carParticles.shiftParticle2.get()};
    float rates[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
        if (flames[k]) {
            rates[k] = flames[k]->rateOverTime;
            // The goal is 0 because a parked car has no boost held, and the fraction matches the
            // flame easing of the wheel loop.
            ok = ok && FixedPoint(rates[k], [&](float v) { return math::Lerp(v, 0, 10 * delta); });
        }
    std::vector<float> turns(wheels.size());
    std::vector<AudioSource*> skids(wheels.size(), nullptr);
    std::vector<float> volumes(wheels.size(), 0);
    for (size_t i = 0; i < wheels.size(); ++i) {
        const WheelComponent& w = wheels[i];
        const float goal = w.collider->steerAngle;
        turns[i] = w.rotation2;
        ok = ok && FixedPoint(turns[i], [&](float v) { return math::Lerp(v, goal, 0.1f); });
        // The skid sound fades out on a surface of the table, where the step drives the effect.
        WheelGroundHit hit;
        w.collider->GetGroundHit(hit);
        // On ground that is not in the table the step leaves the effect alone, so its volume is
        // left alone here too. skid_ can be indexed because the calling step has already sized it.
        if (!FindSurface(carSetting.hitGround, hit.collider) || !Particle[i]) continue;
        skids[i] = skid_[i].Of(Particle[i].get()).audio();
        if (!skids[i]) continue;
        volumes[i] = skids[i]->volume;
        ok = ok && FixedPoint(volumes[i], [&](float v) { return math::Lerp(v, 0, 10 * delta); });
    }
    if (!ok) return false;

    slip = settledSlip;
    wantedRPM = settledWanted;
    motorRPM = settledMotor;
    // The boost charge fills up and the nitro fades out and stops.
    powerShift = 100;
    shifmotor = true;
    curTorque = carSetting.carPower;
    if (AudioSource* nitro = carSounds.nitro.get()) {
        nitro->volume = 0;
        if (nitro->isPlaying()) nitro->Stop();
    }
    for (int k = 0; k < 2; ++k)
        if (flames[k]) flames[k]->SetRate(rates[k]);
    // The same grip formula as in the wheel loop, now with the settled slip, so all wheels get one
    // common stiffness.
    const float loose = std::max(slip + slip2, 0.01f);
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelComponent& w = wheels[i];
        PhysicsWheel* col = w.collider.get();
        col->forwardFriction.stiffness = carSetting.stiffness / loose;
        col->sidewaysFriction.stiffness = carSetting.stiffness / loose;
        w.rotation2 = turns[i];
        w.wheel->SetLocalRotation(math::Euler(w.rotation, w.rotation2, 0));
        if (skids[i]) skids[i]->volume = volumes[i];
    }
    return true;
}

void VehicleControl::PhysicsStep() {
    RigidBody* body = myRigidbody.get();
    if (!ready_ || !body) return;
    // A parked car left alone costs next to nothing: once settled its steps are skipped until it
    // wakes, someone gets in or something hits it.
    const bool parked = Parked(*body);
    // Any step that is not parked clears both flags, which is what allows a later rest to be
    // settled again.
    if (!parked) resting_ = settleFailed_ = false;
    if (resting_) return;
    const float delta = Time::frameTime();
    const CarSetting& s = carSetting;
    MeasureSpeed(&slip);
    // Grip lost in a collision returns by 0.1 per step: the largest hit, 10, wears off in about
    // 100 steps, and the 2 set by lasting contact in about 20.
    slip2 = math::MoveTowards(slip2, 0, 0.1f);
    SetCentreOfMass(*body, s.shiftCentre);

    const bool anyDriven = carWheels.wheels.frontWheelDrive || carWheels.wheels.backWheelDrive;
    ReadCommands(anyDriven, false);
    // With no driven axle the accelerator is dropped altogether, so pulling back does not brake
    // such a car either; the hand brake still does.
    if (!anyDriven) accel = 0;
    // Turns about z only: a steer of 0.5 puts the wheel 60 degrees from its rest pose.
    if (Transform* st = s.carSteer.get())
        st->SetLocalEuler({steerCurAngle.x, steerCurAngle.y, steerCurAngle.z - steer * 120});

    AutomaticGearbox(s.shiftUpRPM, s.shiftDownRPM, 5);
    ReverseRule();
    if (static_cast<VehicleStatus>(Status()) != VehicleStatus::EmptyOff) Lights(delta);
    // Smooths the demand: full accelerator from rest gives 550, then 1045, and approaches 5500. A
    // braked wheel sets it back to 0 later in the same step, before the torque is worked out.
    wantedRPM = 0.1f * 5500 * accel + 0.9f * wantedRPM;

    float sampleSum = 0;
    int samples = 0;
    const Vec3 up = transform().up();
    // Sized before the loop, since the grounded and the airborne branch both index it.
    if (skid_.size() < wheels.size()) skid_.resize(wheels.size());
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelComponent& w = wheels[i];
        PhysicsWheel* col = w.collider.get();
        Transform* visible = w.wheel.get();
        // A wheel that has lost its collider or visible part is left out of the RPM samples as
        // well.
        if (!col || !visible) continue;
        const bool front = i < 2;
        if (w.drive) {
            const bool idle = NeutralGear || (brake && currentGear <= 1);
            // In neutral, or with the hand brake on in gears 0 and 1, the sample follows the
            // accelerator and not the wheel: an idleRPM of 900 at half accelerator counts as 450.
            sampleSum += idle ? s.idleRPM * accel : col->rpm();
            ++samples;
        }
        // Brakes: the hand brake holds the rear axle, pulling back brakes all four.
        const bool braked = accel < 0 || (brake && !front);
        if (braked) {
            // Accelerating against the hand brake lets slip climb toward 5, closing one percent of
            // the gap per braked wheel at full accelerator. Otherwise it heads for 1, ten times
            // slower while moving than near standstill.
            if (accel > 0)
                slip = math::Lerp(slip, 5, math::Saturate(accel * 0.01f));
            else
                slip = math::Lerp(slip, 1, speed > 1 ? 0.002f : 0.02f);
            wantedRPM = 0;
            col->brakeTorque = s.brakePower;
            // Shows a locked wheel: the drawn angle is held at the last one stored by a freely
            // rolling wheel, and the spin further down is skipped. w_rotate is shared by all
            // wheels.
            w.rotation = w_rotate;
        } else if (!(brake && front)) {
            // Front wheels under the hand brake reach neither branch unless accel is negative:
            // they keep their last brake torque and do not change slip. Here 1000 slows a coasting
            // car and 0 lets it pull.
            col->brakeTorque = accel == 0 || NeutralGear ? 1000.0f : 0.0f;
            // A lower goal means more grip: 0.01 when nearly standing and 1.5 up to speed 100.
            // Beyond that steering decides, so 120 with steer -0.5 again gives 1.5.
            const float goal = speed > 100 ? std::fabs(steer) + 1 : (speed >= 1 ? 1.5f : 0.01f);
            slip = math::Lerp(slip, goal, 0.02f);
            w_rotate = w.rotation;
        }
        // The floor keeps the divisions below away from zero. A stiffness of 2 becomes about 1.33
        // at a slip of 1.5 and 200 at 0.01.
        const float loose = std::max(slip + slip2, 0.01f);
        col->forwardFriction.extremumSlip = 2;
        col->forwardFriction.asymptoteValue = 5000;
        col->forwardFriction.asymptoteSlip = 20;
        col->forwardFriction.stiffness = s.stiffness / loose;
        col->sidewaysFriction.stiffness = s.stiffness / loose;
        col->sidewaysFriction.extremumSlip = std::fabs(steer) + 0.3f;
        // Feeds on its own last value, so it moves to a limit within a few steps: from 1 at speed
        // 100 it goes to 2, then 3; from 3 at speed 25 to 1.5, then 1.
        col->sidewaysFriction.extremumValue =
            math::Clamp(col->sidewaysFriction.extremumValue * speed / 50, 1.0f, 3.0f);

        // Runs inside the wheel loop, so the boost and the flame easing below advance once per
        // wheel, four times in a full step. Moving them out of the loop would slow both down.
        const bool boosting = BoostStep(delta, true, s.shiftPower, s.carPower, 1);
        const float flame = boosting && powerShift > 0 ? 50.0f : 0.0f;
        for (auto* p : {carParticles.shiftParticle1.get(), carParticles.shiftParticle2.get()})
            if (p) p->SetRate(math::Lerp(p->rateOverTime, flame, 10 * delta));

        // Revolutions per minute times 360 / 60 gives degrees per second: 100 rpm over 0.02 s adds
        // 12 degrees. Repeat keeps the angle within one turn.
        if (!braked) w.rotation = math::Repeat(w.rotation + delta * col->rpm() * 360 / 60, 360);
        // The visible wheel trails the collider's steering, closing a tenth of the gap per step,
        // so sudden changes look smooth.
        w.rotation2 = math::Lerp(w.rotation2, col->steerAngle, 0.1f);
        visible->SetLocalRotation(math::Euler(w.rotation, w.rotation2, 0));

        Vec3 local = visible->localPosition();
        WheelGroundHit hit;
        if (col->GetGroundHit(hit)) {
            // Wheels stand on water as on any collider; reaching it is driving into it.
            if (hit.collider && hit.collider->sceneObject().HasTag("Water")) RestartScene();
            const HitGround* surface = FindSurface(s.hitGround, hit.collider);
            SceneObject* effect = Particle[i].get();
            // The effect is created on first contact with a listed surface and then reused through
            // Particle, so a car that stays off such ground spawns none.
            if (surface && !effect && carParticles.brakeParticlePerfab) {
                effect = SpawnSkidEffect(*carParticles.brakeParticlePerfab, transform(),
                                         visible->position());
                Particle[i] = effect;
            }
            if (surface && effect) {
                const float side = std::fabs(hit.sidewaysSlip);
                // Sliding needs a side slip above 0.6, but the brake clip is already chosen above
                // 0.5, so the sound can be in place before the effect starts. Front wheels leave a
                // slide's effect unchanged unless the driver pulls back.
                const bool sliding = (brake || side > 0.6f) && speed > 1;
                DriveSkidEffect(skid_[i].Of(effect), *surface, (brake || side > 0.5f) && speed > 1,
                                surface->grounded && speed > 5 && !brake, sliding,
                                front && accel >= 0, 0.3f, delta);
            }
            const Vec3 mount = col->transform().position();
            // How far the suspension hangs out, measured along the car's up axis: a mount 0.6
            // above the contact with a radius of 0.4 gives 0.2, and the visible wheel drops by
            // that much. The clamp stops a compressed wheel from rising above its mount.
            const float reach = glm::dot(mount - hit.point, up) - carWheels.setting.Radius;
            local.y = math::Clamp(w.startPos.y - reach, -10.0f, w.pos_y);
        } else {
            StopSkidEffect(skid_[i].Of(Particle[i].get()), delta);
            // With nothing below, the wheel hangs at full suspension travel. The downward push is
            // added per airborne wheel, so a car with all four off the ground gets 20000.
            local.y = w.startPos.y - carWheels.setting.Distance;
            body->AddForce({0, -5000, 0});
        }
        visible->SetLocalPosition(local);
    }

    // Needs the samples of all driven wheels and the wantedRPM left by the braking code, so it
    // cannot move into the loop above.
    const float driveTorque = MotorTorque(sampleSum, samples);
    for (WheelComponent& w : wheels) {
        PhysicsWheel* col = w.collider.get();
        if (!col) continue;
        if (w.drive)
            col->motorTorque =
                WheelMotorTorque(col->rpm(), driveTorque, col->motorTorque, s.LimitForwardSpeed,
                                 s.LimitBackwardSpeed, col->brakeTorque);
        const float wanted = steer * w.maxSteer;
        // Under the hand brake or just after a hard hit the wheels turn by only 2 percent of the
        // gap per step, which makes steering sluggish. A hit of 10 keeps this up for about 80
        // steps, until slip2 is down to 2.
        if (brake || slip2 > 2)
            col->steerAngle = math::Lerp(col->steerAngle, wanted, 0.02f);
        else
            col->steerAngle = SpeedSteerAngle(steer, w.maxSteer, speed, s.maxSteerAngle);
    }
    EngineSound(s.idleRPM, s.shiftUpRPM);
    // Settling waits for the end of a full parked step, because it continues from the values that
    // step has just written. After a failure it is not tried on every step.
    if (parked && !settleFailed_) {
        resting_ = Settle(delta);
        settleFailed_ = !resting_;  // tried again once the car has been off its rest
    }
}

// Loosens the grip of the other car by the impact speed, capped at 10, and calms this one. Spin
// about x and z is halved and reversed, spin about y and vertical speed are halved: (2, 4, 0)
// becomes (-1, 2, 0).
void VehicleControl::OnContactBegin(const Contact& c) {
    WheeledVehicle::OnContactBegin(c);
    if (!c.collider) return;
    Transform* root = c.collider->transform().root();
    auto* other = root ? root->sceneObject().Get<VehicleControl>() : nullptr;
    if (!other || other == this) return;
    other->slip2 = std::min(math::Magnitude(c.relativeVelocity), 10.0f);
    if (RigidBody* body = myRigidbody.get()) {
        const Vec3 w = body->angularVelocity();
        body->SetAngularVelocity({-0.5f * w.x, 0.5f * w.y, -0.5f * w.z});
        Vec3 v = body->velocity();
        v.y *= 0.5f;
        body->SetVelocity(v);
    }
}

void VehicleControl::OnContactStay(const Contact& c) {
    if (!c.collider) return;
    Transform* root = c.collider->transform().root();
    auto* other = root ? root->sceneObject().Get<VehicleControl>() : nullptr;
    // Each call puts the touched car back to 2, replacing a larger value from the first impact.
    // That keeps its grip reduced and stops it from counting as parked, but 2 is not above the
    // limit for sluggish steering.
    if (other && other != this) other->slip2 = 2;
}

}  // namespace hc
