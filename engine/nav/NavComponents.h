#pragma once
// Registration of the navigation components with the type registry.

namespace hc {

// Registers NavMeshBuilder, NavMeshAgent and NavMeshObstacle (idempotent).
void RegisterNavComponents();

}  // namespace hc
