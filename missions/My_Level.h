#pragma once
// One mission object of the mission manager: its objectives and a coin reward drawn when the
// mission object starts, paid when the mission's events complete it.
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class My_Level : public Component {
    HC_TYPE(My_Level)
  public:
    static constexpr int kMinReward = 100;
    static constexpr int kMaxReward = 499;

    int completionReward = 0;  // drawn at start from kMinReward..kMaxReward
    int currentObjectiveIndex = 0;
    std::vector<Ref<SceneObject>> objectives;
    Event OnLevelComplete;
    Event OnLevelDisable;

    static void Reflect(TypeBuilder<My_Level>& b);

    // Pays the reward into "Coins", fires OnLevelComplete, switches the objectives off.
    void LevelCompleted();
    void DisableLevel();
    void EnableRequiredObjective();
    void DisableAllObjectives();

    void Start() override;
};

}  // namespace hc
