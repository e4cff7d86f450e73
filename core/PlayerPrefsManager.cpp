/*
 * Supplies the names under which progress is saved, and reads or writes integers by name. Names
 * gives callers a full set whether or not the scene has a manager. GetPrefs and SetPrefs use the
 * name they are handed and do not consult the fields.
 */
#include "core/PlayerPrefsManager.h"

#include "engine/reflect/TypeBuilder.h"
#include "engine/store/SettingsStore.h"
#include "engine/world/World.h"

namespace hc {

Ref<PlayerPrefsManager> PlayerPrefsManager::manager;

void PlayerPrefsManager::Reflect(TypeBuilder<PlayerPrefsManager>& b) {
    b.Base<Component>()
        .Field("coinPrefName", &PlayerPrefsManager::coinPrefName)
        .Field("currentLevelPrefName", &PlayerPrefsManager::currentLevelPrefName)
        .Field("unlockLevelsPrefname", &PlayerPrefsManager::unlockLevelsPrefname)
        .Field("audioString", &PlayerPrefsManager::audioString)
        .Field("characterPrefsString", &PlayerPrefsManager::characterPrefsString)
        .Field("selectedCharacterString", &PlayerPrefsManager::selectedCharacterString);
}

PlayerPrefsManager* PlayerPrefsManager::Instance() {
    return FindSingleton(manager);
}

PrefNames PlayerPrefsManager::Names() {
    // Starts out holding the standard keys, which are returned unchanged when there is no manager.
    // With one, all six are replaced by whatever its fields hold.
    PrefNames n;
    if (const PlayerPrefsManager* m = Instance()) {
        n.coin = m->coinPrefName;
        n.currentLevel = m->currentLevelPrefName;
        n.unlockLevels = m->unlockLevelsPrefname;
        n.audio = m->audioString;
        n.characterPrefix = m->characterPrefsString;
        n.selectedCharacter = m->selectedCharacterString;
    }
    return n;
}

int PlayerPrefsManager::GetPrefs(std::string_view name) const {
    return world().store().GetInt(name, 0);
}

void PlayerPrefsManager::SetPrefs(std::string_view name, int value) {
    world().store().SetInt(name, value);
}

}  // namespace hc
