#include "city/Register.h"

#include "city/PathFinding.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

void RegisterCityComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<PathFinding>();
}

}  // namespace hc
