/*
 * Takes a character into a car, bike or helicopter and out again. OnTriggerInside picks the
 * vehicle from the handle's root, stores its seat, handle and door, and raises one of two flags;
 * Update then steps CarSequence or BikeSequence until the character has left. Each sequence is a
 * state machine timed by animator progress: a step ends, sets the next status parameter and
 * restarts the animation. The hero asks with a button and gets camera and screen controls, while
 * others ask through the drive flag. Helicopters run through the car sequence.
 */
#include "vehicles/DriveVehicle.h"

#include <cmath>

#include "core/AnimatorParams.h"
#include "engine/anim/Animator.h"
#include "engine/anim/RagdollController.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/Time.h"
#include "missions/GameplayUIHandler.h"
#include "vehicles/AIContoller.h"
#include "vehicles/AIVehicle.h"
#include "vehicles/BikeControl.h"
#include "vehicles/CarComponents.h"
#include "vehicles/GameControl.h"
#include "vehicles/HeliControls.h"
#include "vehicles/PlayerCamera.h"
#include "vehicles/ThirdPersonCharacter.h"
#include "vehicles/ThirdPersonUserControl.h"
#include "vehicles/VehicleCamera.h"
#include "vehicles/VehicleControl.h"

namespace hc {

namespace {
// The open pose in the door's local space. Identity is the shut pose, so a door must be shut at
// zero local rotation.
const Quat kDoorOpen = math::Euler(0, 45, 0);

// Both helpers skip an unset reference, so callers can pass optional panels and parts unchecked.
void Show(const Ref<SceneObject>& g, bool on) {
    if (SceneObject* o = g.get()) o->SetActive(on);
}
void Switch(Component* c, bool on) {
    if (c) c->SetEnabled(on);
}
}  // namespace

void CharacterComponents::Reflect(TypeBuilder<CharacterComponents>& b) {
    b.Field("myRigidbody", &CharacterComponents::myRigidbody)
        .Field("myCollider", &CharacterComponents::myCollider)
        .Field("myNavMeshObstacle", &CharacterComponents::myNavMeshObstacle)
        .Field("myThirdPersonCharacter", &CharacterComponents::myThirdPersonCharacter)
        .Field("myThirdPersonUserControl", &CharacterComponents::myThirdPersonUserControl)
        .Field("otherInputs", &CharacterComponents::otherInputs)
        .Field("glidingSystem", &CharacterComponents::glidingSystem)
        .Field("grapplingSystem", &CharacterComponents::grapplingSystem)
        .Field("wallCrawlingSystem", &CharacterComponents::wallCrawlingSystem)
        .Field("weaponManager", &CharacterComponents::weaponManager)
        .Field("ik", &CharacterComponents::ik)
        .Field("meleeCombat", &CharacterComponents::meleeCombat)
        .Field("agent", &CharacterComponents::agent);
}

void DriveVehicle::Reflect(TypeBuilder<DriveVehicle>& b) {
    b.Base<Component>()
        .Field("agentType", &DriveVehicle::agentType)
        .Field("drive", &DriveVehicle::drive)
        .Field("characterComponents", &DriveVehicle::characterComponents)
        .State("playerCarStatus", &DriveVehicle::playerCarStatus)
        .State("playerBikeStatus", &DriveVehicle::playerBikeStatus)
        .State("gettingOnCar", &DriveVehicle::gettingOnCar)
        .State("gettingOnBike", &DriveVehicle::gettingOnBike)
        .State("m_Animator", &DriveVehicle::m_Animator)
        .State("carComponents", &DriveVehicle::carComponents)
        .State("bikeComponents", &DriveVehicle::bikeComponents)
        .State("m_AIVehicle", &DriveVehicle::m_AIVehicle)
        .State("heliControls", &DriveVehicle::heliControls)
        .State("m_VehicleControl", &DriveVehicle::m_VehicleControl)
        .State("m_BikeControl", &DriveVehicle::m_BikeControl)
        .State("handleTrigger", &DriveVehicle::handleTrigger)
        .State("door", &DriveVehicle::door)
        .State("sitPoint", &DriveVehicle::sitPoint)
        .Method("TriggerExitUI", &DriveVehicle::TriggerExitUI)
        .Method("TriggerControls", &DriveVehicle::TriggerControls);
}

void DriveVehicle::Start() {
    m_Animator = Get<Animator>();
    // Overrides whatever value the scene gave the drive field.
    drive = true;
}

// Called with false on the way to the handle and with true from LeaveUpright. In between, the
// character has no collider and a kinematic body, so physics does not push it off the seat it is
// parented to.
void DriveVehicle::ComponentsStatus(bool active) {
    CharacterComponents& c = characterComponents;
    Switch(c.myThirdPersonUserControl.get(), active);
    Switch(c.myThirdPersonCharacter.get(), active);
    Switch(c.myNavMeshObstacle.get(), active);
    Switch(c.myCollider.get(), active);
    if (RigidBody* body = c.myRigidbody.get()) body->SetKinematic(!active);
    // Seated, the ragdoll's parts would sit inside the vehicle's body and throw it about.
    Switch(Get<RagdollController>(), active);
    for (const Ref<Component>* r :
         {&c.otherInputs, &c.glidingSystem, &c.grapplingSystem, &c.wallCrawlingSystem, &c.agent,
          &c.ik, &c.weaponManager, &c.meleeCombat})
        Switch(r->get(), active);
}

void DriveVehicle::TriggerEnterUI(Collider& other, bool enable) {
    if (!IsHero()) return;
    GameplayUIHandler* hud = GameplayUIHandler::Instance();
    Transform* root = other.transform().root();
    if (!hud || !root) return;
    const SceneObject& v = root->sceneObject();
    // The tests are independent, so a root holding both CarComponents and HeliControls switches
    // both buttons.
    if (v.Get<CarComponents>()) Show(hud->carEnterButton, enable);
    if (v.Get<BikeComponents>()) Show(hud->bikeEnterButton, enable);
    if (v.Get<HeliControls>()) Show(hud->heliEnterButton, enable);
}

void DriveVehicle::TriggerExitUI(bool enable) {
    if (!IsHero()) return;
    if (GameplayUIHandler* hud = GameplayUIHandler::Instance()) Show(hud->exitButton, enable);
}

// Types 0, 1 and 2 only switch a panel on. Changing from one to another therefore takes two calls:
// -1, which hides all three, then the wanted type, as SeatedStep does with -1 and 0.
void DriveVehicle::TriggerControls(int type) {
    if (!IsHero()) return;
    GameplayUIHandler* hud = GameplayUIHandler::Instance();
    if (!hud) return;
    switch (type) {
        case 0:
            Show(hud->playerControls, true);
            break;
        case 1:
            Show(hud->carControls, true);
            break;
        case 2:
            Show(hud->heliControls, true);
            break;
        default:
            Show(hud->playerControls, false);
            Show(hud->carControls, false);
            Show(hud->heliControls, false);
            break;
    }
}

void DriveVehicle::ShowEnterPrompt(bool show) {
    if (!IsHero()) return;
    if (GameControl* hub = GameControl::manager()) Show(hub->getInVehicle, show);
}

// Serves for getting in as well as out. For anyone but the hero the request is the drive flag;
// boarding and leaving each clear it, so it has to be raised again for the next move.
bool DriveVehicle::ExitRequested() const {
    if (!IsHero()) return drive;
    // Both control modes take the vehicle button; the keyboard feeds the same virtual name.
    return InputSystem::Current().VirtualPressed("VehicleInteraction");
}

void DriveVehicle::OnTriggerInside(Collider& other) {
    if (!other.sceneObject().HasTag("HandleTrigger")) return;
    // From boarding until the exit ends, the stored vehicle references must not change, so other
    // handles are ignored.
    if (gettingOnCar || gettingOnBike) return;
    TriggerEnterUI(other, true);
    ShowEnterPrompt(true);
    if (!(IsHero() ? ExitRequested() : drive)) return;

    Transform* rootT = other.transform().root();
    if (!rootT) return;
    SceneObject& root = rootT->sceneObject();
    auto* heli = root.Get<HeliControls>();
    auto* car = root.Get<CarComponents>();
    auto* bike = root.Get<BikeComponents>();
    // A helicopter is entered through its CarComponents, which supply seat, handle and door;
    // HeliControls alone is not enough.
    if (!(car || bike)) return;
    TriggerExitUI(false);
    TriggerControls(-1);
    drive = false;
    if (heli && IsHero() && car) {
        // Cleared so that a vehicle used earlier does not get its traffic status changed or its
        // door sounds played during the flight.
        m_AIVehicle = Ref<AIVehicle>();
        m_VehicleControl = Ref<VehicleControl>();
        m_BikeControl = Ref<BikeControl>();
        heliControls = heli;
        // The engine starts as boarding begins, before the character is seated, and CarSequence
        // stops it at the end of OutCar.
        heli->engineEnabled = true;
        carComponents = car;
        handleTrigger = car->handleTrigger;
        door = car->door;
        sitPoint = car->sitPoint;
        // Despite its name this stays true for the whole ride: Update runs CarSequence on it, and
        // CloseDoor clears it once the character is out.
        gettingOnCar = true;
        gettingOnBike = false;
        ShowEnterPrompt(false);
        TriggerControls(-1);
        TriggerControls(2);
    } else if (car) {
        // Someone other than the hero at a helicopter with CarComponents also comes here, leaving
        // its engine and heliControls untouched.
        carComponents = car;
        m_AIVehicle = root.Get<AIVehicle>();
        m_VehicleControl = root.Get<VehicleControl>();
        handleTrigger = car->handleTrigger;
        door = car->door;
        sitPoint = car->sitPoint;
        gettingOnCar = true;
        gettingOnBike = false;
        ShowEnterPrompt(false);
        TriggerControls(1);
    } else {
        bikeComponents = bike;
        m_AIVehicle = root.Get<AIVehicle>();
        m_BikeControl = root.Get<BikeControl>();
        handleTrigger = bike->handleTrigger;
        sitPoint = bike->sitPoint;
        gettingOnCar = false;
        gettingOnBike = true;
        ShowEnterPrompt(false);
        TriggerControls(1);
    }
    // A vehicle without its seat or handle cannot be entered (its components warned at start).
    if (!sitPoint || !handleTrigger) {
        gettingOnCar = gettingOnBike = false;
        TriggerControls(0);
        return;
    }
    TriggerEnterUI(other, false);
    // The exit button appears already during the walk to the handle, but a request is not acted on
    // until SeatedStep sees the sitting animation finished.
    TriggerExitUI(true);
}

void DriveVehicle::OnTriggerEnd(Collider& other) {
    if (other.sceneObject().HasTag("HandleTrigger")) ShowEnterPrompt(false);
    // The enter buttons are judged by the root alone, so leaving any collider of a vehicle hides
    // them, tagged or not.
    TriggerEnterUI(other, false);
}

void DriveVehicle::Update() {
    const float delta = Time::frameTime();
    if (gettingOnCar)
        CarSequence(delta);
    else if (gettingOnBike)
        BikeSequence(delta);
}

// Progress on layer 0, where 1 is one full play. The sequences compare it with their thresholds,
// such as 0.3 for 30 percent.
float DriveVehicle::StateTime() const {
    const Animator* a = m_Animator.get();
    return a ? a->CurrentState(0).progress : 1.0f;
}

// Plays the current state again from time 0. Without this the progress would still be at 1 or more
// on the next frame, and the step just entered would end at once.
void DriveVehicle::Restart() {
    Animator* a = m_Animator.get();
    if (!a) return;
    const auto state = a->CurrentState(0);
    if (state.valid()) a->Play(state.fullPath, 0, 0);
}

// Moves 3 m and turns 250 degrees per second toward the target, whose pose is read afresh each
// call because the vehicle may be moving. From 1.5 m away the walk takes half a second. It is true
// on arrival in both position and rotation.
bool DriveVehicle::WalkTo(const Transform& target, float delta) {
    Transform& t = transform();
    t.SetPosition(math::MoveTowards(t.position(), target.position(), 3 * delta));
    t.SetRotation(math::RotateTowards(t.rotation(), target.rotation(), 250 * delta));
    const float d = math::Distance(t.position(), target.position());
    // The absolute value is needed because a quaternion and its negative are the same rotation.
    // The limit of 0.999999 allows roughly 0.16 degrees of error.
    return d < 0.00001f && std::fabs(glm::dot(t.rotation(), target.rotation())) > 0.999999f;
}

// The angle is the most the door may turn in this call, so callers pass a speed times the frame
// time.
void DriveVehicle::TurnDoor(Transform* d, const Quat& goal, float degrees) {
    if (d) d->SetLocalRotation(math::RotateTowards(d->localRotation(), goal, degrees));
}

// Silent when no VehicleControl is stored, as for a helicopter boarded by the hero.
void DriveVehicle::PlayDoorSound(bool open) {
    const VehicleControl* vc = m_VehicleControl.get();
    if (!vc) return;
    AudioSource* s = open ? vc->carSounds.openDoor.get() : vc->carSounds.closeDoor.get();
    if (s) s->Play();
}

// SeatedStep calls this on every seated frame, so the seat's settings are written over the
// camera's each time. A change made to these camera fields elsewhere does not last while seated.
void DriveVehicle::HandCameraToVehicle() {
    if (!IsHero()) return;
    AIContoller* m = AIContoller::manager();
    if (!m) return;
    if (PlayerCamera* orbit = m->playerCamera.get()) orbit->SetEnabled(false);
    VehicleCamera* cam = m->vehicleCamera.get();
    const SeatPoints* seat = carComponents ? static_cast<const SeatPoints*>(carComponents.get())
                                           : static_cast<const SeatPoints*>(bikeComponents.get());
    if (!cam || !seat) return;
    cam->cameraSwitchView = seat->cameraViewSetting.cameraViews;
    cam->distance = seat->cameraViewSetting.distance;
    cam->height = seat->cameraViewSetting.height;
    cam->Angle = seat->cameraViewSetting.Angle;
    // The camera follows the whole vehicle, which is the root above the handle.
    if (Transform* h = handleTrigger.get()) cam->target = h->root();
    cam->SetEnabled(true);
}

void DriveVehicle::HandCameraToHero() {
    if (!IsHero()) return;
    AIContoller* m = AIContoller::manager();
    if (!m) return;
    if (PlayerCamera* orbit = m->playerCamera.get()) orbit->SetEnabled(true);
    if (VehicleCamera* cam = m->vehicleCamera.get()) cam->SetEnabled(false);
}

void DriveVehicle::SetSeatedStatus() {
    // A helicopter boarded by the hero has no AIVehicle stored, so nothing is set for it.
    if (AIVehicle* ai = m_AIVehicle.get())
        ai->vehicleStatus = IsHero() ? VehicleStatus::Player : VehicleStatus::AI;
}

void DriveVehicle::LeaveUpright() {
    Transform& t = transform();
    // Detaching keeps the world pose, so the character stays where it got off.
    t.SetParent(nullptr, true);
    ComponentsStatus(true);
    // Only the heading is kept. Leaving a vehicle tilted to (10, 90, 5) gives (0, 90, 0), so the
    // character does not stand at the slope's angle.
    t.SetEuler({0, t.euler().y, 0});
}

// The body rides with the seat from the first step and walks to the handle; true on arrival.
bool DriveVehicle::ApproachHandle(Transform& handle, Transform& seat, float delta) {
    // Parenting keeps the world pose, so there is no jump; from then on a moving vehicle carries
    // the character while WalkTo closes the gap.
    if (transform().parent() != &seat) transform().SetParent(&seat, true);
    ComponentsStatus(false);
    return WalkTo(handle, delta);
}

// The seat's driving flag stands for a driver other than the hero, who clears it. It is called on
// every frame of the boarding step and writes the same values each time.
void DriveVehicle::ClaimSeat(SeatPoints* seat) {
    if (!seat) return;
    if (IsHero()) {
        seat->driving = false;
    } else {
        seat->driving = true;
        seat->driver = &sceneObject();
    }
}

// Seated: the camera and the traffic status follow; true once an exit has begun.
bool DriveVehicle::SeatedStep(float t, const char* statusParameter, float exitStatus) {
    HandCameraToVehicle();
    SetSeatedStatus();
    // The sitting animation must have played through before a request counts, so nobody gets out
    // while still settling.
    if (t < 1 || !ExitRequested()) return false;
    TriggerExitUI(false);
    TriggerControls(-1);
    TriggerControls(0);
    // Uses up the request, so it does not also trigger boarding once the character is out.
    drive = false;
    if (Animator* anim = m_Animator.get()) anim->SetFloat(statusParameter, exitStatus);
    Restart();
    // Must come after SetSeatedStatus, which has just written the seated status in this same
    // frame. The caller has to leave its Sit step on true, or the next frame would overwrite
    // EmptyOn.
    if (AIVehicle* ai = m_AIVehicle.get()) ai->vehicleStatus = VehicleStatus::EmptyOn;
    return true;
}

// Steps through walking up, opening the door, getting in, closing it, sitting, getting out and
// closing it again. The status parameter runs from 1 at OpenDoor to 6 at CloseDoor, and each value
// is set as its step is entered.
void DriveVehicle::CarSequence(float delta) {
    Animator* anim = m_Animator.get();
    Transform* handle = handleTrigger.get();
    Transform* seat = sitPoint.get();
    CarComponents* car = carComponents.get();
    if (!anim || !handle || !seat) {
        gettingOnCar = false;
        return;
    }
    // Read once, before the switch: after a Restart this value still belongs to the old play, and
    // the new step sees fresh progress on the next frame.
    const float t = StateTime();
    switch (playerCarStatus) {
        case PlayerCarStatus::Idle:
            // The one step that ends on arrival instead of animation progress, so a longer walk
            // simply takes longer.
            if (ApproachHandle(*handle, *seat, delta)) {
                Restart();
                anim->SetFloat(anim_param::kCarStatus, 1);
                anim->SetBool(anim_param::kDriveCar, true);
                anim->Play("Drive Car", 0);
                PlayDoorSound(true);
                playerCarStatus = PlayerCarStatus::OpenDoor;
            }
            break;
        case PlayerCarStatus::OpenDoor:
            // The door waits for 60 percent of the animation. At 300 degrees per second its 45
            // degrees take 0.15 s.
            if (t > 0.6f) TurnDoor(door.get(), kDoorOpen, 300 * delta);
            if (t >= 1) {
                anim->SetFloat(anim_param::kCarStatus, 2);
                Restart();
                playerCarStatus = PlayerCarStatus::inCar;
            }
            break;
        case PlayerCarStatus::inCar:
            ClaimSeat(car);
            // The first 30 percent turns the character to the seat's facing, which is local
            // identity because the seat is the parent. After that it slides onto the seat. The
            // step ends with the animation, whatever WalkTo returns.
            if (t > 0.3f)
                WalkTo(*seat, delta);
            else
                transform().SetLocalRotation(
                    math::RotateTowards(transform().localRotation(), math::kIdentity, 500 * delta));
            if (t >= 1) {
                anim->SetFloat(anim_param::kCarStatus, 3);
                Restart();
                playerCarStatus = PlayerCarStatus::RollDoor;
            }
            break;
        case PlayerCarStatus::RollDoor:
            if (t > 0.5f) TurnDoor(door.get(), math::kIdentity, 250 * delta);
            if (t >= 1) {
                anim->SetFloat(anim_param::kCarStatus, 4);
                Restart();
                // The closing sound waits for the end of the animation, though the door begins to
                // turn at half of it.
                PlayDoorSound(false);
                playerCarStatus = PlayerCarStatus::Sit;
            }
            break;
        case PlayerCarStatus::Sit:
            // Stays here for the whole drive, until SeatedStep reports that an exit has begun.
            if (SeatedStep(t, anim_param::kCarStatus, 5)) {
                PlayDoorSound(true);
                playerCarStatus = PlayerCarStatus::OutCar;
            }
            break;
        case PlayerCarStatus::OutCar:
            // The later window is tested first: nothing moves up to 0.1, the door opens from 0.1
            // to 0.3, and the character steps out to the handle after 0.3.
            if (t > 0.3f)
                WalkTo(*handle, delta);
            else if (t > 0.1f)
                TurnDoor(door.get(), kDoorOpen, 250 * delta);
            if (t >= 1) {
                anim->SetFloat(anim_param::kCarStatus, 6);
                Restart();
                playerCarStatus = PlayerCarStatus::CloseDoor;
                if (HeliControls* heli = heliControls.get()) {
                    heli->engineEnabled = false;
                    // Forgotten once stopped, so leaving an ordinary car later does not touch this
                    // helicopter's engine.
                    heliControls = Ref<HeliControls>();
                }
            }
            break;
        case PlayerCarStatus::CloseDoor:
            HandCameraToHero();
            if (t <= 0.5f && t > 0.2f) {
                Transform* root = handle->root();
                const auto* atHandle = root ? root->sceneObject().Get<CarComponents>() : nullptr;
                TurnDoor(atHandle ? atHandle->door.get() : nullptr, math::kIdentity, 250 * delta);
                // Cleared here to let the animator leave the driving state early, and again at the
                // end because a long frame can skip this window, for example from 0.15 to 0.55.
                anim->SetBool(anim_param::kDriveCar, false);
            }
            if (t > 0.5f) {
                gettingOnCar = false;
                LeaveUpright();
                PlayDoorSound(false);
                anim->SetBool(anim_param::kDriveCar, false);
                // Back to Idle so the next boarding starts with the walk to the handle.
                playerCarStatus = PlayerCarStatus::Idle;
            }
            break;
    }
}

// The same scheme as CarSequence with four steps and no door: the status parameter is 1 getting
// on, 2 sitting and 3 getting off.
void DriveVehicle::BikeSequence(float delta) {
    Animator* anim = m_Animator.get();
    Transform* handle = handleTrigger.get();
    Transform* seat = sitPoint.get();
    BikeComponents* bike = bikeComponents.get();
    if (!anim || !handle || !seat) {
        gettingOnBike = false;
        return;
    }
    const float t = StateTime();
    switch (playerBikeStatus) {
        case PlayerBikeStatus::Idle:
            if (ApproachHandle(*handle, *seat, delta)) {
                Restart();
                anim->SetFloat(anim_param::kBikeStatus, 1);
                anim->SetBool(anim_param::kDriveBike, true);
                anim->Play("Drive Bike", 0);
                playerBikeStatus = PlayerBikeStatus::GettingOn;
            }
            break;
        case PlayerBikeStatus::GettingOn:
            ClaimSeat(bike);
            // The character stays at the handle for the first 40 percent of the mounting
            // animation, then moves onto the seat.
            if (t > 0.4f) WalkTo(*seat, delta);
            if (t >= 1) {
                anim->SetFloat(anim_param::kBikeStatus, 2);
                Restart();
                playerBikeStatus = PlayerBikeStatus::Sit;
            }
            break;
        case PlayerBikeStatus::Sit:
            if (SeatedStep(t, anim_param::kBikeStatus, 3)) {
                playerBikeStatus = PlayerBikeStatus::GettingOff;
            }
            break;
        case PlayerBikeStatus::GettingOff:
            HandCameraToHero();
            // The step back to the handle fills the part from 0.4 to 0.8. The character stays
            // parented to the seat until after it, so a bike still rolling carries it along.
            if (t <= 0.8f && t > 0.4f) {
                WalkTo(*handle, delta);
                anim->SetBool(anim_param::kDriveBike, false);
            }
            if (t > 0.8f) {
                // The last fifth of the animation is not waited for: control returns as soon as
                // progress passes 0.8.
                gettingOnBike = false;
                LeaveUpright();
                playerBikeStatus = PlayerBikeStatus::Idle;
            }
            break;
    }
}

}  // namespace hc
