/*
 * Fills the type registry for a game scene: the engine's types go in first, then those of each
 * game folder, so a new folder's registration function has to be added to this list.
 */
#include "core/RegisterGame.h"

#include "ads/Register.h"
#include "city/Register.h"
#include "content/Register.h"
#include "core/Register.h"
#include "engine/Register.h"
#include "frontend/Register.h"
#include "missions/Register.h"
#include "player/Register.h"
#include "vehicles/Register.h"
#include "weapons/Register.h"

namespace hc {

void RegisterGameComponents() {
    RegisterEngineComponents();
    RegisterContentComponents();
    RegisterCoreComponents();
    RegisterMissionComponents();
    RegisterPlayerComponents();
    RegisterWeaponComponents();
    RegisterCityComponents();
    RegisterVehicleComponents();
    RegisterFrontendComponents();
    RegisterAdsComponents();
}

}  // namespace hc
