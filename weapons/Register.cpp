/*
 * Enters the weapon component types in the shared type registry; a new component of this module
 * needs its own line in the list.
 */
#include "weapons/Register.h"

#include "engine/reflect/TypeRegistry.h"
#include "weapons/Gun.h"
#include "weapons/Pickups.h"
#include "weapons/Projectiles.h"
#include "weapons/WeaponManager.h"

namespace hc {

void RegisterWeaponComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<WeaponManager>();
    r.Of<EquippingAndUnequipping>();
    r.Of<Gun>();
    r.Of<Bullet>();
    r.Of<WarheadRPG>();
    r.Of<IdentifiableGun>();
    r.Of<PickupUIRotator>();
}

}  // namespace hc
