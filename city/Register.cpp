#include "city/Register.h"

#include "city/NPCHealthManager.h"
#include "city/PathFinding.h"
#include "city/VehicleHealthManager.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

void RegisterCityComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<NPCHealthManager>();
    r.Of<VehicleHealthManager>();
    r.Of<PathFinding>();
}

}  // namespace hc
