/*
 * Registers the front-end component types with the shared type registry. TimedLoadingScreen is
 * abstract and cannot be created itself, so only its two concrete classes are listed.
 */
#include "frontend/Register.h"

#include "frontend/CharacterSelection.h"
#include "frontend/InternetChecker.h"
#include "frontend/Loading.h"
#include "frontend/MainMenuUIHandler.h"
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
    r.Of<CharacterDetails>();
    r.Of<CharacterSelectionBehaviour>();
    r.Of<MainMenuUIHandler>();
    r.Of<SocialSharing>();
}

}  // namespace hc
