#include "city/Register.h"

#include "city/NPCHealthManager.h"
#include "city/VehicleHealthManager.h"

namespace hc {

void RegisterCityComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<NPCHealthManager>();
    r.Of<VehicleHealthManager>();
}

}  // namespace hc
