#pragma once
// One step of a level: an objective object with a trigger volume. While active it fires designer
// events when a collider (optionally filtered by tag) enters, stays in or leaves the volume.
#include <string>
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

// One trigger reaction of an objective; tested in array order.
struct ObjectiveTrigger {
    bool destroyThisOnEnter = false;        // a matching enter destroys the objective object
    bool checkTags = false;                 // false: every collider matches
    std::vector<std::string> tagsInvolved;  // exact, case-sensitive tags
    Event OnEnterEvent;
    Event OnStayEvent;  // every physics step while a matching collider is inside
    Event OnExitEvent;

    static void Reflect(TypeBuilder<ObjectiveTrigger>& b);
    bool Matches(const std::string& tag) const;
};

class ObjectiveManager : public Component {
    HC_TYPE(ObjectiveManager)
  public:
    Event OnObjectiveAssigned;           // each time the objective object is activated
    Event OnObjectiveComplete;           // when the objective is declared complete
    Event OnObjectiveCompleteWithDelay;  // a set time after InvokeWithDelay
    std::vector<ObjectiveTrigger> objectiveTriggerEvents;

    static void Reflect(TypeBuilder<ObjectiveManager>& b);

    void StartObjective();
    // Fires OnObjectiveComplete (and logs "b_ok") when it has any call.
    void ObjectiveCompleted();
    // Logs "DELAY" and fires OnObjectiveCompleteWithDelay `delayTime` scaled seconds later, unless
    // the object is switched off or destroyed first. Does nothing on an inactive objective.
    void InvokeWithDelay(float delayTime);

    void OnSwitchOn() override;
    void OnTriggerBegin(Collider& other) override;
    void OnTriggerInside(Collider& other) override;
    void OnTriggerEnd(Collider& other) override;

  private:
    Routine DelayedCompletion(float delayTime);
};

}  // namespace hc
