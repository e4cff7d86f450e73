/*
 * Keeps one level of a scene running. The index is loaded from the settings store at start, and
 * UpdateLevel walks the level list, starting the entry at that index and disabling the others.
 * Start calls it without advancing; a call with true moves on and saves the new index first.
 */
#include "missions/LevelManager.h"

#include "core/PlayerPrefsManager.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/store/SettingsStore.h"
#include "engine/world/World.h"

namespace hc {

void LevelManager::Reflect(TypeBuilder<LevelManager>& b) {
    b.Base<Component>()
        .Field("currentLevelIndex", &LevelManager::currentLevelIndex)
        .Field("levels", &LevelManager::levels)
        .Field("objectiveUIText", &LevelManager::objectiveUIText)
        .Method("UpdateLevel", &LevelManager::UpdateLevel)
        .Method("SetObjectiveText", &LevelManager::SetObjectiveText);
}

void LevelManager::Start() {
    currentLevelIndex = world().store().GetInt(PlayerPrefsManager::Names().currentLevel, 0);
    UpdateLevel(false);
}

void LevelManager::UpdateLevel(bool update) {
    const int count = static_cast<int>(levels.size());
    // With 3 levels, index 2 becomes 3 and is saved; no entry matches 3, so no level starts, and
    // further calls leave it at 3.
    if (update && currentLevelIndex < count) {
        ++currentLevelIndex;
        world().store().SetInt(PlayerPrefsManager::Names().currentLevel, currentLevelIndex);
    }
    // Copied: the levels' events may edit this list.
    std::vector<Ref<Level>> list = levels;
    for (int i = 0; i < count; ++i) {
        Level* level = list[static_cast<size_t>(i)].get();
        if (!level) continue;
        if (i == currentLevelIndex)
            level->StartLevel();
        else
            level->DisableLevel();
    }
}

void LevelManager::SetObjectiveText(std::string text) {
    if (Text* t = objectiveUIText.get()) t->text = std::move(text);
}

}  // namespace hc
