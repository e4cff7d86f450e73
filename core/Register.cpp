/*
 * Makes the core component types known to the type registry in one call. A new core component
 * needs its own line in the list.
 */
#include "core/Register.h"

#include "core/CityActivator.h"
#include "core/EnableComponentsInOrder.h"
#include "core/Fan.h"
#include "core/GameManager.h"
#include "core/GenerateColliders.h"
#include "core/PauseMenu.h"
#include "core/PlayerPrefsManager.h"
#include "core/SwitchScreen.h"
#include "engine/reflect/TypeBuilder.h"

namespace hc {

void RegisterCoreComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<GameManager>();
    r.Of<PlayerPrefsManager>();
    r.Of<EnableComponentsInOrder>();
    r.Of<switchScreen>();
    r.Of<CityActivator>();
    r.Of<Fan>();
    r.Of<rotate_object>();
    r.Of<GenerateColliders>();
    r.Of<PauseMenu>();
}

// Defined here because the component's header has its Start inline and only declares Reflect.
void CityActivator::Reflect(TypeBuilder<CityActivator>& b) {
    b.Base<Component>().Field("Environment", &CityActivator::Environment);
}

}  // namespace hc
