#pragma once
// Runs the level of the saved "CurrentLevel" and switches the others off; can advance and save
// the level index.
#include <string>
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Widgets.h"
#include "missions/Level.h"

namespace hc {

class LevelManager : public Component {
    HC_TYPE(LevelManager)
  public:
    int currentLevelIndex = 0;  // loaded from "CurrentLevel" at start
    std::vector<Ref<Level>> levels;
    Ref<Text> objectiveUIText;  // receives objective texts

    static void Reflect(TypeBuilder<LevelManager>& b);

    // With `update`, advances the level index (at most to the number of levels) and saves it;
    // then starts the current level and switches every other one off.
    void UpdateLevel(bool update);
    void SetObjectiveText(std::string text);

    void Start() override;
};

}  // namespace hc
