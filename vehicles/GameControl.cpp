/*
 * Keeps one scene-wide answer to which controls are in use and whether the touch boost and
 * hand-brake buttons are held. On-screen controls write that state through the member operations,
 * and the static readers fetch it through manager(), falling back to simple mode and unheld
 * buttons when there is no hub. With followLastDevice on, Update sets the mode from the last input
 * device and switches the touch-only objects when it changes.
 */
#include "vehicles/GameControl.h"

#include "engine/input/InputSystem.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"
#include "vehicles/VehicleCamera.h"

namespace hc {

Ref<GameControl> GameControl::manager_;

void GameControl::Reflect(TypeBuilder<GameControl>& b) {
    b.Base<Component>()
        .Field("controlMode", &GameControl::controlMode)
        .Field("getInVehicle", &GameControl::getInVehicle)
        .Field("vehicleCamera", &GameControl::vehicleCamera)
        .Field("followLastDevice", &GameControl::followLastDevice)
        .Field("touchOnly", &GameControl::touchOnly)
        .State("shift", &GameControl::shift_)
        .State("brake", &GameControl::brake_)
        .Method("VehicleHandBrake", &GameControl::VehicleHandBrake)
        .Method("VehicleShift", &GameControl::VehicleShift)
        .Method("CameraSwitch", &GameControl::CameraSwitch);
}

GameControl* GameControl::manager() {
    return FindSingleton(manager_);
}

ControlMode GameControl::CurrentMode() {
    const GameControl* hub = manager();
    return hub ? hub->controlMode : ControlMode::simple;
}

bool GameControl::shift() {
    const GameControl* hub = manager();
    return hub && hub->shift_;
}

bool GameControl::brake() {
    const GameControl* hub = manager();
    return hub && hub->brake_;
}

// The hub created last takes the cached slot, so a second one would replace the first for the
// static readers.
void GameControl::OnCreate() {
    manager_ = this;
}

void GameControl::Start() {
    // The traffic manager will hand over its vehicle camera here once it exists; until then the
    // scene sets `vehicleCamera` directly.
    ShowTouchOnly();
}

void GameControl::Update() {
    if (!followLastDevice) return;
    const ControlMode before = controlMode;
    switch (InputSystem::Of(world()).lastDevice()) {
        case InputDevice::Touch:
            controlMode = ControlMode::touch;
            break;
        case InputDevice::KeyboardMouse:
        case InputDevice::Gamepad:
            controlMode = ControlMode::simple;
            break;
        // None leaves the mode alone, so the designer's setting holds until a device reports.
        case InputDevice::None:
            break;
    }
    // Without a change of mode the objects are not touched, which leaves their active state to
    // other code.
    if (controlMode != before) ShowTouchOnly();
}

void GameControl::ShowTouchOnly() {
    for (const Ref<SceneObject>& r : touchOnly)
        if (SceneObject* g = r.get()) g->SetActive(controlMode == ControlMode::touch);
}

void GameControl::CameraSwitch() {
    if (VehicleCamera* cam = vehicleCamera.get()) cam->StepSwitch();
}

}  // namespace hc
