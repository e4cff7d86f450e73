#pragma once

namespace hc {

// Registers the mission components (levels, objectives, level manager) for scenes.
void RegisterMissionComponents();

}  // namespace hc
