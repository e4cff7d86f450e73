#pragma once
// What damage and the laser need from a car or bike without knowing its driving code: they find
// its parts by their registered type names. A car carries "VehicleControl", a bike "BikeControl";
// "CarComponents" / "BikeComponents" hold the `driving` flag and the `sitPoint` seat; "AIVehicle"
// holds the `vehicleStatus` (VehicleStatus.h).
namespace hc {

class SceneObject;
class Transform;

// Whether the object carries a car or a bike driving controller.
bool IsCar(const SceneObject& vehicle);
bool IsBike(const SceneObject& vehicle);
// A car or bike stops being driven: `driving` = false and the status becomes EmptyOn. Anything
// else is left alone.
void TakeOutOfDriving(SceneObject& vehicle);
// The seat of a car (or else a bike), or null: the `sitPoint` of its components, else a child
// named "SitPoint".
Transform* VehicleSeat(SceneObject& vehicle);

}  // namespace hc
