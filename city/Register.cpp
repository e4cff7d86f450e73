#include "city/Register.h"

#include "city/SandboxMover.h"

namespace hc {

void RegisterCityComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<SandboxMover>();
}

}  // namespace hc
