#pragma once
// The parts of a car that damage and the laser reach by their registered names: its driving
// controller "VehicleControl", "CarComponents" with the `driving` flag, and the traffic driver
// "AIVehicle" with its `vehicleStatus`. Where the game registers its own components of those
// names, tests use them; otherwise these stand-ins with the same names and fields.
#include "core/VehicleStatus.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Context.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc::test {

namespace standin {
class VehicleControl : public Component {
    HC_TYPE(VehicleControl)
  public:
    static void Reflect(TypeBuilder<VehicleControl>& b) { b.Base<Component>(); }
};
class CarComponents : public Component {
    HC_TYPE(CarComponents)
  public:
    bool driving = true;
    static void Reflect(TypeBuilder<CarComponents>& b) {
        b.Base<Component>().Field("driving", &CarComponents::driving);
    }
};
class AIVehicle : public Component {
    HC_TYPE(AIVehicle)
  public:
    VehicleStatus vehicleStatus = VehicleStatus::AI;
    static void Reflect(TypeBuilder<AIVehicle>& b) {
        b.Base<Component>().Field("vehicleStatus", &AIVehicle::vehicleStatus);
    }
};
}  // namespace standin

struct DrivingParts {
    Component* parts = nullptr;    // holds `driving`
    Component* traffic = nullptr;  // holds `vehicleStatus`
};

// Gives `car` a driving controller, its components and a traffic driver that drives it.
inline DrivingParts AddDrivingParts(SceneObject& car) {
    auto& r = TypeRegistry::Get();
    if (!r.Find("VehicleControl")) r.Of<standin::VehicleControl>();
    if (!r.Find("CarComponents")) r.Of<standin::CarComponents>();
    if (!r.Find("AIVehicle")) r.Of<standin::AIVehicle>();
    car.Add(*r.Find("VehicleControl"));
    DrivingParts d{car.Add(*r.Find("CarComponents")), car.Add(*r.Find("AIVehicle"))};
    ReadContext ctx("test");
    const TypeInfo* t = d.parts->type();
    for (; t && !t->FindField("driving"); t = t->base) {
    }
    if (t) t->FindField("driving")->read(true, t->fromComponent(d.parts), ctx);
    for (t = d.traffic->type(); t && !t->FindField("vehicleStatus"); t = t->base) {
    }
    if (t) t->FindField("vehicleStatus")->read("AI", t->fromComponent(d.traffic), ctx);
    return d;
}

}  // namespace hc::test
