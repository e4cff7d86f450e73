#pragma once

namespace hc {

// Registers the city-response components (damage, wanted level, police, street agents) for scenes.
void RegisterCityComponents();

}  // namespace hc
