/*
 * Asks the shared type registry for each navigation component type and drops the results, since
 * the lookup itself registers them.
 */
#include "engine/nav/NavComponents.h"

#include "engine/nav/NavArea.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshObstacle.h"

namespace hc {

void RegisterNavComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<NavMeshBuilder>();
    r.Of<NavMeshAgent>();
    r.Of<NavMeshObstacle>();
    r.Of<NavArea>();
}

}  // namespace hc
