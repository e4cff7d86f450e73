#pragma once

namespace hc {

// Registers the city components (generator, road graph, lamp posts, vehicle models, sandbox
// walker) for scenes.
void RegisterCityComponents();

}  // namespace hc
