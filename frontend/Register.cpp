#include "frontend/Register.h"

#include "frontend/InternetChecker.h"
#include "frontend/Loading.h"
#include "frontend/Splash.h"
#include "frontend/Videosplash.h"

namespace hc {

void RegisterFrontendComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<Videosplash>();
    r.Of<Splash>();
    r.Of<Loading>();
    r.Of<loading1>();
    r.Of<internetChecker>();
}

}  // namespace hc
