#pragma once
// Who controls a car or bike; read by the vehicle every physics step, written by the traffic
// driver, the hero's entry and damage.
#include "engine/reflect/TypeRegistry.h"

namespace hc {

// Parked (engine off), abandoned (engine on), a street driver, the hero.
enum class VehicleStatus { EmptyOff = 0, EmptyOn = 1, AI = 2, Player = 3 };
HC_ENUM_NAMES(VehicleStatus, {"EmptyOff", 0}, {"EmptyOn", 1}, {"AI", 2}, {"Player", 3})

}  // namespace hc
