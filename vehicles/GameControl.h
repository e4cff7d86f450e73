#pragma once
// The play scene's control hub: whether the hero and the vehicles read the keyboard-style named
// axes and buttons or the on-screen controls, and the hand-brake and boost buttons of the touch
// vehicle controls. Its operations are bound to on-screen controls of the vehicle HUD.
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class VehicleCamera;

// simple: the platform's named axes and buttons; touch: on-screen joysticks and buttons.
enum class ControlMode { simple = 1, touch = 2 };
HC_ENUM_NAMES(ControlMode, {"simple", 1}, {"touch", 2})

class GameControl : public Component {
    HC_TYPE(GameControl)
  public:
    ControlMode controlMode = ControlMode::simple;
    // Enter-vehicle prompt, shown while the hero stands at a vehicle's door.
    Ref<SceneObject> getInVehicle;
    // The chase camera stepped by CameraSwitch.
    Ref<VehicleCamera> vehicleCamera;
    // The mode follows the device the player used last: a finger on the screen gives `touch`;
    // a key, a mouse button, mouse motion or the pad gives `simple`. Off: the designer's mode
    // stays.
    bool followLastDevice = false;
    // Shown only in `touch` mode (the look area a finger drags): in `simple` mode the mouse's left
    // button over the open view is the game's (the rope), not the UI's.
    std::vector<Ref<SceneObject>> touchOnly;

    static void Reflect(TypeBuilder<GameControl>& b);

    // The hub of the running scene (cached; refound after a scene load), or null when none.
    static GameControl* manager();
    // The running hub's mode; `simple` (the hub's own default) when the scene has no hub.
    static ControlMode CurrentMode();
    // The on-screen boost (nitro) button is held; false without a hub.
    static bool shift();
    // The on-screen hand-brake button is held; false without a hub.
    static bool brake();

    void VehicleHandBrake(bool held) { brake_ = held; }
    void VehicleShift(bool held) { shift_ = held; }
    // Steps the vehicle camera's view: 0 (chase), 1 .. number of fixed views, then 0 again.
    void CameraSwitch();

    void OnCreate() override;
    void Start() override;
    void Update() override;

  private:
    static Ref<GameControl> manager_;
    bool shift_ = false;
    bool brake_ = false;
    void ShowTouchOnly();
};

}  // namespace hc
