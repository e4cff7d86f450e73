#pragma once
// The street driver of a car or bike. Here it holds who controls the vehicle, the driver's three
// commands the driving controllers read, and the dashboard copy the HUD reads while the hero
// drives; the lane following itself lives with the street traffic.
#include "core/VehicleStatus.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class AIVehicle : public Component {
    HC_TYPE(AIVehicle)
  public:
    VehicleStatus vehicleStatus = VehicleStatus::Player;
    // The driver runs; set at start from the status, then every frame by the driving controller.
    bool AIActive = true;
    float AIAccel = 0;
    float AISteer = 0;
    bool AIBrake = false;
    bool forceBrake = false;     // hold the vehicle (police stop)
    Ref<Transform> currentNode;  // the node reached last
    float vehicleSpeed = 0;      // speed units (m/s × 2.7), written every physics step
    Ref<AudioSource> horn;       // horn, or siren on a police car
    // Dashboard copy, written while the hero drives.
    bool automaticGear = false;
    bool neutralGear = false;
    int currentGear = 0;
    float motorRPM = 0;
    float powerShift = 0;

    static void Reflect(TypeBuilder<AIVehicle>& b);
    void Start() override;
};

}  // namespace hc
