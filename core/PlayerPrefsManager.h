#pragma once
// Scene component holding the names of the most used saved-progress keys, with an integer get
// and set on the world's settings store. Other code may use the literal keys of PrefKeys.h.
#include <string>
#include <string_view>

#include "core/PrefKeys.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

// The six key names a scene's PlayerPrefsManager holds; defaults are the standard keys.
struct PrefNames {
    std::string coin{prefs::kCoins};
    std::string currentLevel{prefs::kCurrentLevel};
    std::string unlockLevels{prefs::kUnlockedLevel};
    std::string audio{prefs::kAudio};
    std::string characterPrefix{prefs::kCharacter};
    std::string selectedCharacter{prefs::kSelectedCharacter};
};

class PlayerPrefsManager : public Component {
    HC_TYPE(PlayerPrefsManager)
  public:
    std::string coinPrefName{prefs::kCoins};
    std::string currentLevelPrefName{prefs::kCurrentLevel};
    std::string unlockLevelsPrefname{prefs::kUnlockedLevel};
    std::string audioString{prefs::kAudio};
    std::string characterPrefsString{prefs::kCharacter};
    std::string selectedCharacterString{prefs::kSelectedCharacter};

    static void Reflect(TypeBuilder<PlayerPrefsManager>& b);

    // The scene's manager (cached; refound after a scene load), or null when the scene has none.
    static PlayerPrefsManager* Instance();
    // Key names of the scene's manager, or the standard names when the scene has none.
    static PrefNames Names();

    // The integer stored under `name`, 0 when absent.
    int GetPrefs(std::string_view name) const;
    // Stores `value` under `name`, replacing any earlier value.
    void SetPrefs(std::string_view name, int value);

  private:
    static Ref<PlayerPrefsManager> manager;
};

}  // namespace hc
