#pragma once
// A mission's level: an ordered list of objective objects of which at most one is active. The
// designer's events walk it through its objectives; completing it pays its coin reward.
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class Level : public Component {
    HC_TYPE(Level)
  public:
    int completionReward = 0;       // coins added to the saved total on completion
    int currentObjectiveIndex = 0;  // the active objective; its scene value is the first one
    std::vector<Ref<SceneObject>> objectives;
    Event OnLevelStart;
    Event OnLevelComplete;
    Event OnLevelDisable;

    static void Reflect(TypeBuilder<Level>& b);

    // OnLevelStart, then the objective at currentObjectiveIndex on.
    void StartLevel();
    void Init() { StartLevel(); }
    // All objectives off, then the one at currentObjectiveIndex on.
    void EnableRequiredObjective();
    // Next objective, or the level completed after the last one (again on every later call).
    void UpdateObjective();
    // Pays the reward, fires OnLevelComplete and every objective's completion, objectives off.
    void LevelCompleted();
    // OnLevelDisable, then all objectives off.
    void DisableLevel();
    void DisableAllObjectives();
};

}  // namespace hc
