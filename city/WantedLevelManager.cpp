#include "city/WantedLevelManager.h"

#include "engine/reflect/TypeBuilder.h"
#include "missions/GameplayUIHandler.h"
#include "missions/My_Level.h"
#include "missions/My_Level_Manager.h"

namespace hc {

void WantedLevelData::Reflect(TypeBuilder<WantedLevelData>& b) {
    b.Field("level", &WantedLevelData::level)
        .Field("killsRequiredToGainThisLevel", &WantedLevelData::killsRequiredToGainThisLevel)
        .Field("numberOfCopVehicles", &WantedLevelData::numberOfCopVehicles)
        .Field("numberOfCopNpcs", &WantedLevelData::numberOfCopNpcs)
        .Field("coolDownTime", &WantedLevelData::coolDownTime)
        .Field("OnLevelReached", &WantedLevelData::OnLevelReached)
        .Field("OnLevelDropped", &WantedLevelData::OnLevelDropped);
}

void WantedLevelManager::Reflect(TypeBuilder<WantedLevelManager>& b) {
    using W = WantedLevelManager;
    b.Base<Component>()
        .Field("current_level_index", &W::current_level_index)
        .Field("my_level_manager", &W::my_level_manager)
        .Field("my_level", &W::my_level)
        .Field("wantedLevelData", &W::wantedLevelData)
        .Field("maxWantedLevel", &W::maxWantedLevel)
        .Field("maxCopVehiclesInScene", &W::maxCopVehiclesInScene)
        .Field("maxCopNpcsInScene", &W::maxCopNpcsInScene)
        .Field("copGenerationWaitTime", &W::copGenerationWaitTime)
        .Field("copVehicles", &W::copVehicles)
        .Field("copNpc", &W::copNpc)
        .State("currentNumberOfCopVehiclesInScene", &W::currentNumberOfCopVehiclesInScene)
        .State("currentNumberOfCopNpcsInScene", &W::currentNumberOfCopNpcsInScene)
        .State("currentWantedLevel", &W::currentWantedLevel)
        .State("is_cool_down", &W::is_cool_down)
        .State("currentKillCount", &W::currentKillCount)
        .State("coolDownTimer", &W::coolDownTimer)
        .State("counter", &W::counter)
        .Method("UpdateWantedLevel", &W::UpdateWantedLevel);
}

void WantedLevelManager::UpdateWantedLevel() {}

void WantedLevelManager::PersonKilled(SceneObject&) {
    UpdateWantedLevel();
}

void WantedLevelManager::VehicleDestroyed(SceneObject&) {
    UpdateWantedLevel();
}

}  // namespace hc
