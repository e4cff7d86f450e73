/*
 * Adds this folder's component types to the type registry and installs PoseGameBody as the
 * engine's body poser.
 */
#include "content/Register.h"

#include "content/CityGenerator.h"
#include "content/HumanoidModel.h"
#include "content/HumanoidPoses.h"
#include "content/VehicleModel.h"

namespace hc {

void RegisterContentComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<CityGenerator>();
    r.Of<VehicleModel>();
    r.Of<HumanoidModel>();
    r.Of<CapeSway>();
    SetBodyPoser(&PoseGameBody);
}

}  // namespace hc
