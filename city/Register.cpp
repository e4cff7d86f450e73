#include "city/Register.h"

#include "engine/reflect/TypeRegistry.h"

namespace hc {

void RegisterCityComponents() {}

}  // namespace hc
