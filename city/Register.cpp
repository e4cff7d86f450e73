#include "city/Register.h"

#include "city/AIBehaviour.h"
#include "city/CopVehicleAI.h"
#include "city/NPCHealthManager.h"
#include "city/PathFinding.h"
#include "city/SirenLights.h"
#include "city/VehicleHealthManager.h"
#include "city/WantedLevelManager.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

void RegisterCityComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<NPCHealthManager>();
    r.Of<VehicleHealthManager>();
    r.Of<PathFinding>();
    r.Of<AIBehaviour>();
    r.Of<CopVehicleAI>();
    r.Of<WantedLevelManager>();
    r.Of<SirenLights>();
}

}  // namespace hc
