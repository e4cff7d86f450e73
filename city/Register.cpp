#include "city/Register.h"

#include "city/CityGenerator.h"
#include "city/Node.h"
#include "city/SandboxMover.h"
#include "city/TrafficLight.h"
#include "city/VehicleModel.h"
#include "city/VehiclePath.h"
#include "city/WaysControl.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

namespace hc {

void RegisterCityComponents() {
    auto& r = TypeRegistry::Get();
    // The shapes and lights the city is built from.
    r.Of<MeshRenderer>();
    r.Of<BoxCollider>();
    r.Of<SphereCollider>();
    r.Of<Light>();
    r.Of<Node>();
    r.Of<VehiclePath>();
    r.Of<WaysControl>();
    r.Of<TrafficLight>();
    r.Of<CityGenerator>();
    r.Of<VehicleModel>();
    r.Of<SandboxMover>();
}

}  // namespace hc
