#pragma once

namespace hc {

// Registers the engine's own component types (objects, physics, rendering, animation, navigation,
// audio, timeline, UI). Safe to call more than once.
void RegisterEngineComponents();

}  // namespace hc
