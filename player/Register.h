#pragma once

namespace hc {

// Registers the player components (input routing, touch controls and the hero's powers) for
// scenes.
void RegisterPlayerComponents();

}  // namespace hc
