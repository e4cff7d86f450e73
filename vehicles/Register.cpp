/*
 * Enters the component types of the vehicles code in the shared TypeRegistry with one Of call per
 * type, covering the player, cameras, road graph, traffic, vehicles and HUD. It keeps no state of
 * its own.
 */
#include "vehicles/Register.h"

#include "vehicles/AIContoller.h"
#include "vehicles/AIVehicle.h"
#include "vehicles/BikeControl.h"
#include "vehicles/CarComponents.h"
#include "vehicles/CityWatch.h"
#include "vehicles/CreateAI.h"
#include "vehicles/DestroyEntity.h"
#include "vehicles/DriveVehicle.h"
#include "vehicles/GameControl.h"
#include "vehicles/GameUI.h"
#include "vehicles/HeliControls.h"
#include "vehicles/JunctionCounter.h"
#include "vehicles/Node.h"
#include "vehicles/PlayerCamera.h"
#include "vehicles/ThirdPersonCharacter.h"
#include "vehicles/ThirdPersonUserControl.h"
#include "vehicles/TrafficLight.h"
#include "vehicles/VehicleCamera.h"
#include "vehicles/VehicleControl.h"
#include "vehicles/VehiclePath.h"
#include "vehicles/WaysControl.h"

namespace hc {

void RegisterVehicleComponents() {
    // Bound by reference so that the calls below act on the shared registry itself.
    auto& r = TypeRegistry::Get();
    // A further component type needs both its header among the includes and its own line in this
    // list; including the header alone registers nothing here.
    r.Of<GameControl>();
    r.Of<ThirdPersonCharacter>();
    r.Of<ThirdPersonUserControl>();
    r.Of<PlayerCamera>();
    r.Of<VehicleCamera>();
    r.Of<Node>();
    r.Of<VehiclePath>();
    r.Of<WaysControl>();
    r.Of<TrafficLight>();
    r.Of<AIContoller>();
    r.Of<AIVehicle>();
    r.Of<VehicleControl>();
    r.Of<BikeControl>();
    r.Of<CarComponents>();
    r.Of<BikeComponents>();
    r.Of<DriveVehicle>();
    r.Of<HeliControls>();
    r.Of<Movement>();
    r.Of<Rotator>();
    r.Of<HeliAudioManager>();
    r.Of<GameUI>();
    r.Of<MoveMap>();
    r.Of<CreateAI>();
    r.Of<DestroyEntity>();
    r.Of<JunctionCounter>();
    r.Of<CityWatch>();
}

}  // namespace hc
