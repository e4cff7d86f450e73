/*
 * Enters the mission types in the shared TypeRegistry, in one function that must run before
 * anything looks these types up there.
 */
#include "missions/Register.h"

#include "missions/Cutscenes.h"
#include "missions/Dialogue.h"
#include "missions/GameplayUIHandler.h"
#include "missions/Level.h"
#include "missions/LevelManager.h"
#include "missions/Level_Selection.h"
#include "missions/My_Level.h"
#include "missions/My_Level_Manager.h"
#include "missions/ObjectiveManager.h"

namespace hc {

void RegisterMissionComponents() {
    auto& r = TypeRegistry::Get();
    // A plain struct, not a component; it is listed because ObjectiveManager's reflected
    // objectiveTriggerEvents field holds elements of this type.
    r.Of<ObjectiveTrigger>();
    r.Of<ObjectiveManager>();
    r.Of<Level>();
    r.Of<LevelManager>();
    r.Of<GameplayUIHandler>();
    r.Of<My_Level>();
    r.Of<My_Level_Manager>();
    r.Of<Level_Selection>();
    r.Of<envselection>();
    r.Of<TimelineManager>();
    r.Of<TimelineController>();
    r.Of<TimelineEvents>();
    r.Of<TimelineHandler>();
    r.Of<AnimatorStateView>();
    r.Of<Dialogue>();
    r.Of<DialogueManager>();
    r.Of<DialogueTrigger>();
    r.Of<Pickup>();
}

}  // namespace hc
