#include "weapons/Register.h"

#include "engine/reflect/TypeRegistry.h"

namespace hc {

void RegisterWeaponComponents() {}

}  // namespace hc
