#pragma once

namespace hc {

// Registers the weapon components (weapon manager, guns, projectiles, pickups) for scenes.
void RegisterWeaponComponents();

}  // namespace hc
