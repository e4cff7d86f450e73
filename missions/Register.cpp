#include "missions/Register.h"

#include "missions/GameplayUIHandler.h"
#include "missions/Level.h"
#include "missions/LevelManager.h"
#include "missions/ObjectiveManager.h"

namespace hc {

void RegisterMissionComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<ObjectiveTrigger>();
    r.Of<ObjectiveManager>();
    r.Of<Level>();
    r.Of<LevelManager>();
    r.Of<GameplayUIHandler>();
}

}  // namespace hc
