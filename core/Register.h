#pragma once

namespace hc {

// Registers the game-core components (game manager, saved progress, scene utilities) for scenes.
void RegisterCoreComponents();

}  // namespace hc
