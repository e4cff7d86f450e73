#include "city/Register.h"

#include "city/NPCHealthManager.h"
#include "city/SandboxMover.h"
#include "city/VehicleHealthManager.h"

namespace hc {

void RegisterCityComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<SandboxMover>();
    r.Of<NPCHealthManager>();
    r.Of<VehicleHealthManager>();
}

}  // namespace hc
