/*
 * Names the city component types to the shared TypeRegistry, one call per type, and keeps nothing
 * itself.
 */
#include "city/Register.h"

#include "city/AIAgent.h"
#include "city/AIBehaviour.h"
#include "city/AICharacterControl.h"
#include "city/CopVehicleAI.h"
#include "city/NPCHealthManager.h"
#include "city/PathFinding.h"
#include "city/SirenLights.h"
#include "city/VehicleHealthManager.h"
#include "city/WantedLevelManager.h"
#include "city/police_animation_set.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

void RegisterCityComponents() {
    auto& r = TypeRegistry::Get();
    // The results of these calls are dropped: each is made only for its effect on the registry, so
    // the list is the whole registration.
    r.Of<NPCHealthManager>();
    r.Of<VehicleHealthManager>();
    r.Of<PathFinding>();
    r.Of<AIBehaviour>();
    r.Of<CopVehicleAI>();
    r.Of<WantedLevelManager>();
    r.Of<SirenLights>();
    r.Of<AIAgent>();
    r.Of<AICharacterControl>();
    r.Of<police_animation_set>();
}

}  // namespace hc
