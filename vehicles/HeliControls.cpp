/*
 * Turns player input into helicopter flight. HeliControls sums axes, HUD sticks and mouse into
 * four values and passes them with the engine switch to Movement, which keeps them until the next
 * call. Movement::Update first spins the rotor through Rotator, then asks Flying whether to steer
 * the body or leave it to gravity, and last sets the engine pitch. The engine switch therefore
 * acts on flight only through the rotor speed, which rises and falls a little each frame.
 */
#include "vehicles/HeliControls.h"

#include "content/VehicleModel.h"
#include "engine/input/InputSystem.h"
#include "engine/log/Log.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/ui/Joystick.h"
#include "engine/world/Time.h"
#include "missions/GameplayUIHandler.h"

namespace hc {

void FanSettings::Reflect(TypeBuilder<FanSettings>& b) {
    b.Field("fan", &FanSettings::fan).Field("rotationDirection", &FanSettings::rotationDirection);
}

void Rotator::Reflect(TypeBuilder<Rotator>& b) {
    b.Base<Component>()
        .Field("fans", &Rotator::fans)
        .Field("isTimeLine", &Rotator::isTimeLine)
        .State("currentRotationSpeed", &Rotator::currentRotationSpeed);
}

void Rotator::Start() {
    currentRotationSpeed = 0;
    // The programmer-art helicopter names its rotors; a copy of it needs no rotor wiring.
    if (!fans.empty()) return;
    if (const VehicleModel* model = Get<VehicleModel>()) {
        if (Transform* main = model->Part("Rotor")) fans.push_back({main, {0, 1, 0}});
        if (Transform* tail = model->Part("TailRotor")) fans.push_back({tail, {1, 0, 0}});
    }
}

void Rotator::Update() {
    // Spinning up to 30 takes about 150 frames at 0.2 each. Movement calls Rotate as well, so with
    // both driving one Rotator the speed would take two steps a frame.
    if (isTimeLine) Rotate(true, 30);
}

void Rotator::Rotate(bool value, float speed) {
    if (value && currentRotationSpeed < speed) currentRotationSpeed += 0.2f;
    if (!value && currentRotationSpeed > 0) currentRotationSpeed -= 0.2f;
    // The turn, unlike the spin-up, is scaled by time: at speed 30 a 0.02 s frame gives a step of
    // 6, multiplied by each fan's rotationDirection.
    const float step = Time::frameTime() * 10 * currentRotationSpeed;
    for (const FanSettings& f : fans)
        if (Transform* t = f.fan.get()) t->Rotate(f.rotationDirection * step);
}

void HeliAudioManager::Reflect(TypeBuilder<HeliAudioManager>& b) {
    b.Base<Component>()
        .Field("onPitch", &HeliAudioManager::onPitch)
        .Field("movingPitch", &HeliAudioManager::movingPitch)
        .Field("offPitch", &HeliAudioManager::offPitch)
        .Field("pitchSmoothness", &HeliAudioManager::pitchSmoothness)
        .Field("audioClip", &HeliAudioManager::audioClip)
        .State("audioSource", &HeliAudioManager::audioSource)
        .State("pitchVel", &HeliAudioManager::pitchVel)
        .State("finalPitch", &HeliAudioManager::finalPitch);
}

void HeliAudioManager::Start() {
    audioSource = Get<AudioSource>();
    AudioSource* s = audioSource.get();
    // The loop starts at once, engine on or off; from then on SetPitch changes only its pitch, so
    // stopping the engine slides it to offPitch.
    if (s && audioClip) {
        s->clip = audioClip;
        s->loop = true;
        s->Play();
    }
}

// isMoving counts only with the engine on. Idling and stopping use 2.5 times the smoothing time of
// moving, so a pitchSmoothness of 1 gives 2.5 and 1. pitchVel carries the smoothing state between
// calls.
void HeliAudioManager::SetPitch(bool isEnable, bool isMoving) {
    const bool moving = isEnable && isMoving;
    const float goal = moving ? movingPitch : (isEnable ? onPitch : offPitch);
    const float time = moving ? pitchSmoothness : pitchSmoothness * 2.5f;
    finalPitch = math::Damp(finalPitch, goal, pitchVel, time, Time::frameTime());
    if (AudioSource* s = audioSource.get()) s->pitch = finalPitch;
}

void Movement::Reflect(TypeBuilder<Movement>& b) {
    b.Base<Component>()
        .Field("movementSpeed", &Movement::movementSpeed)
        .Field("movementSmoothness", &Movement::movementSmoothness)
        .Field("movementAngle", &Movement::movementAngle)
        .Field("yRotationSpeed", &Movement::yRotationSpeed)
        .Field("moveOnPercentage", &Movement::moveOnPercentage)
        .Field("upDownSpeed", &Movement::upDownSpeed)
        .Field("upDownSmoothness", &Movement::upDownSmoothness)
        .Field("fanRotationSpeed", &Movement::fanRotationSpeed)
        .Field("bodyTransform", &Movement::bodyTransform)
        .State("vertical", &Movement::vertical)
        .State("horizontal", &Movement::horizontal)
        .State("upDown", &Movement::upDown)
        .State("rotate", &Movement::rotate)
        .State("engineEnabled", &Movement::engineEnabled)
        .State("zVel", &Movement::zVel)
        .State("xVel", &Movement::xVel)
        .State("yVelocity", &Movement::yVelocity)
        .State("yAngle", &Movement::yAngle)
        .State("xAngle", &Movement::xAngle)
        .State("zAngle", &Movement::zAngle);
}

void Movement::SetInputs(float v, float h, float ud, bool engine, float r) {
    vertical = v;
    horizontal = h;
    upDown = ud;
    engineEnabled = engine;
    // The turn input is a sum of stick, mouse and gamepad and can pass 1: a stick at 0.8 plus a
    // mouse at 0.7 counts as 1. The other axes are stored as given.
    rotate = math::Clamp(r, -1.0f, 1.0f);
}

void Movement::Start() {
    audioManager = Get<HeliAudioManager>();
    rotator = Get<Rotator>();
    rb = Get<RigidBody>();
    if (!bodyTransform)
        if (const VehicleModel* model = Get<VehicleModel>()) bodyTransform = model->Part("Tilt");
    if (!rotator || !rb || !audioManager)
        Log::Warning(
            "{}: Movement needs a Rotator, a RigidBody and a HeliAudioManager on the same "
            "object; it will not fly",
            name());
}

bool Movement::Flying() const {
    const Rotator* r = rotator.get();
    // With fanRotationSpeed 30 and moveOnPercentage 0.8 the speed must pass 24, about 120 frames
    // of spin-up. The strict comparison keeps a still rotor from flying when either setting is 0.
    return r && r->currentRotationSpeed > fanRotationSpeed * moveOnPercentage;
}

void Movement::Update() {
    Rotator* r = rotator.get();
    RigidBody* body = rb.get();
    if (!r || !body) return;
    const float dt = Time::frameTime();
    r->Rotate(engineEnabled, fanRotationSpeed);
    const bool moving = vertical != 0 || horizontal != 0 || upDown != 0;
    if (Flying()) {
        Transform& t = transform();
        // Levelling the root but keeping its heading makes right() and forward() horizontal, so
        // steering does not change height; the visible tilt goes to bodyTransform alone.
        t.SetEuler({0, t.euler().y, 0});
        body->SetUseGravity(false);
        Vec3 p = body->position();
        yVelocity = math::Damp(yVelocity, upDownSpeed * upDown, upDownVel, upDownSmoothness, dt);
        p += math::kUp * yVelocity * dt;
        xVel = math::Damp(xVel, movementSpeed * horizontal, horizontalVel, movementSmoothness, dt);
        p += t.right() * xVel * dt;
        zAngle =
            math::Damp(zAngle, movementAngle * horizontal, zAngleVelocity, movementSmoothness, dt);
        zVel = math::Damp(zVel, movementSpeed * vertical, verticalVel, movementSmoothness, dt);
        p += t.forward() * zVel * dt;
        xAngle =
            math::Damp(xAngle, movementAngle * vertical, xAngleVelocity, movementSmoothness, dt);
        // Tilt follows the input: with horizontal held at 1 and movementAngle 30, zAngle nears 30
        // and the model's local z angle nears -30.
        if (Transform* model = bodyTransform.get()) model->SetLocalEuler({xAngle, 0, -zAngle});
        body->MoveKinematic(p);
        yAngle =
            math::Damp(yAngle, rotate * yRotationSpeed, yAngleVelocity, movementSmoothness, dt);
        body->SetAngularVelocity(math::kUp * yAngle * dt);
        body->SetConstraints(kFreezeRotationX | kFreezeRotationZ);
        // Clears velocity left by physics, such as after a bump, so the body does not drift. The
        // smoothed speeds are kept, so the helicopter still glides to a stop after the controls
        // are released.
        if (!moving) body->SetVelocity(Vec3{0});
    } else {
        // Undoes the flying branch's constraints and gravity setting so that the body can fall and
        // tumble. The smoothed speeds and angles keep their last values for the next take-off.
        body->SetConstraints(kFreezeNone);
        body->SetUseGravity(true);
    }
    if (HeliAudioManager* a = audioManager.get()) a->SetPitch(engineEnabled, moving);
}

void HeliControls::Reflect(TypeBuilder<HeliControls>& b) {
    b.Base<Component>()
        .Field("engineEnabled", &HeliControls::engineEnabled)
        .State("move", &HeliControls::move)
        .State("vertical", &HeliControls::vertical)
        .State("horizontal", &HeliControls::horizontal)
        .State("upDown", &HeliControls::upDown)
        .State("rotate", &HeliControls::rotate);
}

void HeliControls::Start() {
    move = Get<Movement>();
    transform().SetParent(nullptr, true);
    ui = GameplayUIHandler::Instance();
    if (!move) Log::Warning("{}: HeliControls needs a Movement on the same object", name());
}

void HeliControls::Update() {
    if (engineEnabled) {
        const Input& in = InputSystem::Current();
        // Without a HUD, or with a stick missing, that share is 0 and the other inputs still
        // steer.
        const GameplayUIHandler* hud = ui.get();
        auto stick = [](const Ref<Joystick>& j, bool vertical) {
            const Joystick* s = j.get();
            return s ? (vertical ? s->Vertical() : s->Horizontal()) : 0.0f;
        };
        vertical = in.VirtualAxis("Vertical") + (hud ? stick(hud->moveXZJoystick, true) : 0);
        horizontal = in.VirtualAxis("Horizontal") + (hud ? stick(hud->moveXZJoystick, false) : 0);
        upDown = in.VirtualAxis("UpDown") + (hud ? stick(hud->moveYJoystick, true) : 0);
        // The turn stick of the HUD; with a mouse or a gamepad the mouse and the right stick turn.
        rotate = (hud ? stick(hud->rotateYJoystick, false) : 0) + in.Axis("Mouse X") +
                 in.Axis("Camera X");
    }
    // This runs with the engine off too, because Movement learns of the shutdown here and must
    // slow the rotor; the axes then keep the values last read.
    if (Movement* m = move.get()) m->SetInputs(vertical, horizontal, upDown, engineEnabled, rotate);
}

}  // namespace hc
