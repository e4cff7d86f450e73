/*
 * Holds one mission's objectives and its coin reward. Start draws the reward, and LevelCompleted
 * adds it to the saved coins and switches the objectives off. Activating an objective goes through
 * DisableAllObjectives first, so at most the current one is left on.
 */
#include "missions/My_Level.h"

#include "core/PlayerPrefsManager.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/store/SettingsStore.h"
#include "engine/world/World.h"

namespace hc {

void My_Level::Reflect(TypeBuilder<My_Level>& b) {
    b.Base<Component>()
        .Field("completionReward", &My_Level::completionReward)
        .Field("currentObjectiveIndex", &My_Level::currentObjectiveIndex)
        .Field("objectives", &My_Level::objectives)
        .Field("OnLevelComplete", &My_Level::OnLevelComplete)
        .Field("OnLevelDisable", &My_Level::OnLevelDisable)
        .Method("LevelCompleted", &My_Level::LevelCompleted)
        .Method("DisableLevel", &My_Level::DisableLevel)
        .Method("EnableRequiredObjective", &My_Level::EnableRequiredObjective)
        .Method("DisableAllObjectives", &My_Level::DisableAllObjectives);
}

void My_Level::Start() {
    // The upper bound of the range is exclusive, so the added 1 lets 499 be drawn. The draw
    // replaces a reward set in the scene.
    completionReward = world().random().Range(kMinReward, kMaxReward + 1);
    Log::Info("{}", completionReward);
}

void My_Level::LevelCompleted() {
    SettingsStore& store = world().store();
    const std::string coins = PlayerPrefsManager::Names().coin;
    // Paid before the event, so its listeners read the new total: 250 saved coins and a reward of
    // 120 give 370. Each call pays again.
    store.SetInt(coins, store.GetInt(coins, 0) + completionReward);
    OnLevelComplete.Invoke();
    DisableAllObjectives();
}

void My_Level::DisableLevel() {
    OnLevelDisable.Invoke();
    DisableAllObjectives();
}

void My_Level::EnableRequiredObjective() {
    DisableAllObjectives();
    const int count = static_cast<int>(objectives.size());
    // An empty list fails this test for any index; the objectives then stay off.
    if (currentObjectiveIndex < 0 || currentObjectiveIndex >= count) {
        Log::Warning("My_Level '{}': objective {} is outside its {} objectives",
                     sceneObject().path(), currentObjectiveIndex, count);
        return;
    }
    if (SceneObject* g = objectives[static_cast<size_t>(currentObjectiveIndex)].get())
        g->SetActive(true);
}

void My_Level::DisableAllObjectives() {
    // The copy keeps the loop valid if switching an object off leads to a change of the objectives
    // list.
    std::vector<Ref<SceneObject>> list = objectives;
    for (const Ref<SceneObject>& o : list)
        if (SceneObject* g = o.get()) g->SetActive(false);
}

}  // namespace hc
