#pragma once

namespace hc {

// Registers every component a game scene may hold: the engine's, then each game folder's list.
// The app and every test that loads game content call this one function.
void RegisterGameComponents();

}  // namespace hc
