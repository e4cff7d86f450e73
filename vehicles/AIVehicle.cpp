#include "vehicles/AIVehicle.h"

#include "engine/reflect/TypeBuilder.h"

namespace hc {

void AIVehicle::Reflect(TypeBuilder<AIVehicle>& b) {
    b.Base<Component>()
        .Field("vehicleStatus", &AIVehicle::vehicleStatus)
        .Field("AIActive", &AIVehicle::AIActive)
        .Field("forceBrake", &AIVehicle::forceBrake)
        .Field("currentNode", &AIVehicle::currentNode)
        .Field("horn", &AIVehicle::horn)
        .State("AIAccel", &AIVehicle::AIAccel)
        .State("AISteer", &AIVehicle::AISteer)
        .State("AIBrake", &AIVehicle::AIBrake)
        .State("vehicleSpeed", &AIVehicle::vehicleSpeed)
        .State("automaticGear", &AIVehicle::automaticGear)
        .State("neutralGear", &AIVehicle::neutralGear)
        .State("currentGear", &AIVehicle::currentGear)
        .State("motorRPM", &AIVehicle::motorRPM)
        .State("powerShift", &AIVehicle::powerShift);
}

void AIVehicle::Start() {
    AIActive = vehicleStatus == VehicleStatus::AI;
}

}  // namespace hc
