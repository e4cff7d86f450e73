#pragma once
// Enumerations shared by the road graph and the vehicles that drive on it.
#include "core/VehicleStatus.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

// Light state a lane node shows to vehicles approaching a junction through it.
enum class TrafficMode { Go = 1, Wait = 2, Stop = 3 };
HC_ENUM_NAMES(TrafficMode, {"Go", 1}, {"Wait", 2}, {"Stop", 3})

// Lane direction of a street vehicle: Right follows nextNode links, Left previousNode links.
enum class WayMove { Center = 1, Right = 2, Left = 3 };
HC_ENUM_NAMES(WayMove, {"Center", 1}, {"Right", 2}, {"Left", 3})

// Lane mode strings of Node::mode, compared letter for letter by the traffic code.
inline constexpr const char* kLaneOneWay = "OneWay";  // construction default
inline constexpr const char* kLaneOnWay = "OnWay";    // set by a junction for a one-way exit
inline constexpr const char* kLaneTwoWay = "TwoWay";  // set by a junction for a two-way exit
// Node::nodeState values.
inline constexpr const char* kNextPoint = "NextPoint";          // nextNode is a junction
inline constexpr const char* kPreviousPoint = "PreviousPoint";  // nextNode is a lane node

}  // namespace hc
