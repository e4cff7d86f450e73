/*
 * Runs a mission as an ordered list of objective objects with one switched on at a time.
 * StartLevel shows the current objective, each UpdateObjective moves on to the next, and stepping
 * past the last pays the reward and completes the level. currentObjectiveIndex is the only
 * progress kept here, and designer events fire at the start, on completion and on disabling.
 */
#include "missions/Level.h"

#include "core/PlayerPrefsManager.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/store/SettingsStore.h"
#include "engine/world/World.h"
#include "missions/ObjectiveManager.h"

namespace hc {

void Level::Reflect(TypeBuilder<Level>& b) {
    b.Base<Component>()
        .Field("completionReward", &Level::completionReward)
        .Field("currentObjectiveIndex", &Level::currentObjectiveIndex)
        .Field("objectives", &Level::objectives)
        .Field("OnLevelStart", &Level::OnLevelStart)
        .Field("OnLevelComplete", &Level::OnLevelComplete)
        .Field("OnLevelDisable", &Level::OnLevelDisable)
        .Method("StartLevel", &Level::StartLevel)
        .Method("Init", &Level::Init)
        .Method("EnableRequiredObjective", &Level::EnableRequiredObjective)
        .Method("UpdateObjective", &Level::UpdateObjective)
        .Method("LevelCompleted", &Level::LevelCompleted)
        .Method("DisableLevel", &Level::DisableLevel)
        .Method("DisableAllObjectives", &Level::DisableAllObjectives)
        .Check([](const Level& l, std::vector<std::string>& faults) {
            // An empty list is always a fault, since even index 0 is outside it.
            const int count = static_cast<int>(l.objectives.size());
            if (l.currentObjectiveIndex < 0 || l.currentObjectiveIndex >= count)
                faults.push_back("currentObjectiveIndex " +
                                 std::to_string(l.currentObjectiveIndex) + " is outside its " +
                                 std::to_string(count) + " objectives");
        });
}

void Level::StartLevel() {
    // Listeners run before the index is read, so a start event can still change which objective is
    // shown.
    OnLevelStart.Invoke();
    EnableRequiredObjective();
}

void Level::EnableRequiredObjective() {
    // Runs before the range check, so a bad index leaves every objective off instead of the old
    // one on.
    DisableAllObjectives();
    const int count = static_cast<int>(objectives.size());
    if (currentObjectiveIndex < 0 || currentObjectiveIndex >= count) {
        Log::Warning("Level '{}': objective {} is outside its {} objectives", sceneObject().path(),
                     currentObjectiveIndex, count);
        return;
    }
    if (SceneObject* g = objectives[static_cast<size_t>(currentObjectiveIndex)].get())
        g->SetActive(true);
}

void Level::UpdateObjective() {
    const int count = static_cast<int>(objectives.size());
    // The index stops at the count, one past the last objective. With 3 objectives, 0 becomes 1
    // and shows the second, while 2 becomes 3 and completes the level.
    if (currentObjectiveIndex < count) ++currentObjectiveIndex;
    if (currentObjectiveIndex < count)
        EnableRequiredObjective();
    else
        LevelCompleted();
}

void Level::LevelCompleted() {
    SettingsStore& store = world().store();
    const std::string coins = PlayerPrefsManager::Names().coin;
    // Paid before the event, so its listeners already see the new total in the store.
    store.AddInt(coins, completionReward);
    OnLevelComplete.Invoke();
    // Every objective's completion fires, reached or not. Copied: the events may edit the list.
    std::vector<Ref<SceneObject>> list = objectives;
    // Objectives are completed before they are switched off below; objects without an
    // ObjectiveManager are passed over.
    for (const Ref<SceneObject>& o : list)
        if (SceneObject* g = o.get())
            if (auto* m = g->Get<ObjectiveManager>()) m->ObjectiveCompleted();
    DisableAllObjectives();
}

// Pays nothing and keeps the index, so a later StartLevel resumes at the same objective.
void Level::DisableLevel() {
    OnLevelDisable.Invoke();
    DisableAllObjectives();
}

void Level::DisableAllObjectives() {
    // Works on a copy because switching an object off can run component code that edits the list,
    // which would invalidate the loop.
    std::vector<Ref<SceneObject>> list = objectives;
    for (const Ref<SceneObject>& o : list)
        if (SceneObject* g = o.get()) g->SetActive(false);
}

}  // namespace hc
