#include "city/CopVehicleAI.h"

#include "city/AIBehaviour.h"
#include "city/PathFinding.h"
#include "engine/reflect/TypeBuilder.h"
#include "vehicles/AIVehicle.h"

namespace hc {

void CopVehicleAI::Reflect(TypeBuilder<CopVehicleAI>& b) {
    b.Base<Component>()
        .Field("nodes", &CopVehicleAI::nodes)
        .Field("driver", &CopVehicleAI::driver)
        .State("stopCheck", &CopVehicleAI::stopCheck)
        .State("firstNode", &CopVehicleAI::firstNode);
}

}  // namespace hc
