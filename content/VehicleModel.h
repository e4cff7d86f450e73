#pragma once
// Programmer-art body of a vehicle, built from simple shapes at OnCreate as named child objects
// that the driving code moves:
//   car, sport car, police car: "Body", "Cabin", wheel pivots "WheelFL" "WheelFR" "WheelRL"
//     "WheelRR" (spin about local X, steer about local Y), door pivot "DoorL" (hinge at the front
//     edge, swings about local Y), "SteeringWheel" (turns about local Z), emissive "HeadLightL/R"
//     and "TailLightL/R" (each tail light carries a point Light for brake lights); the police car
//     adds "Siren" with "SirenRed" and "SirenBlue"; the sport car a "Spoiler".
//   bike: all parts under the pivot "Lean" (the leaning body): "Frame", "Tank", "Seat", wheel
//   pivots "WheelFront" "WheelRear", "Handlebar" (turns
//     about local Y), "HeadLight", "TailLight".
//   helicopter: all parts under the pivot "Tilt" (tilted in flight): "Body", "Cockpit", "Tail",
//   "Fin", "SkidL", "SkidR", "DoorL", "Rotor" (blades,
//     spins about local Y) and "TailRotor" (spins about local X).
// Pivots carry no mesh of their own, so the driving code may set their local rotation freely.
#include "engine/object/SceneObject.h"

namespace hc {

enum class VehicleKind { Car = 0, SportCar = 1, PoliceCar = 2, Bike = 3, Helicopter = 4 };
HC_ENUM_NAMES(VehicleKind, {"Car", 0}, {"SportCar", 1}, {"PoliceCar", 2}, {"Bike", 3},
              {"Helicopter", 4})

class VehicleModel : public Component {
    HC_TYPE(VehicleModel)
  public:
    VehicleKind kind = VehicleKind::Car;
    Color bodyColor{0.75f, 0.12f, 0.10f, 1};
    Color cabinColor{0.55f, 0.70f, 0.80f, 1};  // glass
    Color wheelColor{0.08f, 0.08f, 0.08f, 1};
    Color headLightColor{1, 0.95f, 0.80f, 1};
    Color tailLightColor{0.9f, 0.05f, 0.05f, 1};

    static void Reflect(TypeBuilder<VehicleModel>& b);
    // Builds the parts of `kind` (once: a copy of a built vehicle keeps its parts).
    void OnCreate() override;
    // A part by name anywhere under the vehicle ("WheelFL", "Rotor", ...), or null.
    Transform* Part(std::string_view name) const;

  private:
    void BuildCar();
    void BuildBike();
    void BuildHelicopter();
};

}  // namespace hc
