#include "vehicles/Register.h"

#include "vehicles/GameControl.h"
#include "vehicles/Node.h"
#include "vehicles/PlayerCamera.h"
#include "vehicles/ThirdPersonCharacter.h"
#include "vehicles/ThirdPersonUserControl.h"
#include "vehicles/TrafficLight.h"
#include "vehicles/VehicleCamera.h"
#include "vehicles/VehiclePath.h"
#include "vehicles/WaysControl.h"

namespace hc {

void RegisterVehicleComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<GameControl>();
    r.Of<ThirdPersonCharacter>();
    r.Of<ThirdPersonUserControl>();
    r.Of<PlayerCamera>();
    r.Of<VehicleCamera>();
    r.Of<Node>();
    r.Of<VehiclePath>();
    r.Of<WaysControl>();
    r.Of<TrafficLight>();
}

}  // namespace hc
