#pragma once

namespace hc {

// Registers the generators and programmer-art models (city, vehicles, humanoids) for scenes.
void RegisterContentComponents();

}  // namespace hc
