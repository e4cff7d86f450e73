#pragma once

namespace hc {

// Registers the character controller, the follow cameras and the control hub for scenes.
void RegisterVehicleComponents();

}  // namespace hc
