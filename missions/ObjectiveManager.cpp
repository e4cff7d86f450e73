/*
 * Turns trigger contacts and activation of an objective object into events set up in the scene.
 * Each contact callback takes the other object's tag, walks the entries in order and fires the
 * matching event of each one that accepts the tag. Since an event may change the entries or
 * destroy the component, the callbacks work on copies and check a reference to themselves before
 * going on. Completion is a separate path, called directly or after a delay through a routine.
 */
#include "missions/ObjectiveManager.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"

namespace hc {

void ObjectiveTrigger::Reflect(TypeBuilder<ObjectiveTrigger>& b) {
    b.Field("destroyThisOnEnter", &ObjectiveTrigger::destroyThisOnEnter)
        .Field("checkTags", &ObjectiveTrigger::checkTags)
        .Field("tagsInvolved", &ObjectiveTrigger::tagsInvolved)
        .Field("OnEnterEvent", &ObjectiveTrigger::OnEnterEvent)
        .Field("OnStayEvent", &ObjectiveTrigger::OnStayEvent)
        .Field("OnExitEvent", &ObjectiveTrigger::OnExitEvent);
}

// With checkTags on, an empty tagsInvolved matches nothing; with it off, the list is ignored.
bool ObjectiveTrigger::Matches(const std::string& tag) const {
    return !checkTags ||
           std::find(tagsInvolved.begin(), tagsInvolved.end(), tag) != tagsInvolved.end();
}

void ObjectiveManager::Reflect(TypeBuilder<ObjectiveManager>& b) {
    b.Base<Component>()
        .Field("OnObjectiveAssigned", &ObjectiveManager::OnObjectiveAssigned)
        .Field("OnObjectiveComplete", &ObjectiveManager::OnObjectiveComplete)
        .Field("OnObjectiveCompleteWithDelay", &ObjectiveManager::OnObjectiveCompleteWithDelay)
        .Field("objectiveTriggerEvents", &ObjectiveManager::objectiveTriggerEvents)
        .Method("StartObjective", &ObjectiveManager::StartObjective)
        .Method("ObjectiveCompleted", &ObjectiveManager::ObjectiveCompleted)
        .Method("InvokeWithDelay", &ObjectiveManager::InvokeWithDelay);
}

void ObjectiveManager::OnSwitchOn() {
    StartObjective();
}

void ObjectiveManager::StartObjective() {
    OnObjectiveAssigned.Invoke();
}

void ObjectiveManager::ObjectiveCompleted() {
    if (OnObjectiveComplete.empty()) return;
    OnObjectiveComplete.Invoke();
    Log::Info("b_ok");
}

void ObjectiveManager::InvokeWithDelay(float delayTime) {
    if (!sceneObject().activeInScene()) return;
    // Each call starts its own routine, so two calls give two delayed events.
    StartRoutine(DelayedCompletion(delayTime));
}

Routine ObjectiveManager::DelayedCompletion(float delayTime) {
    Log::Info("DELAY");
    co_await WaitSeconds{delayTime};
    // Tested after the wait, so the event's calls as they stand at that time count, not those at
    // the start.
    if (!OnObjectiveCompleteWithDelay.empty()) OnObjectiveCompleteWithDelay.Invoke();
}

// The events are scene data and may do anything, including switching this objective off; every
// entry is still looked at, as long as this component exists.
void ObjectiveManager::OnTriggerBegin(Collider& other) {
    // This reference turns null once the component is destroyed. The loop tests it before reading
    // the entries, as a member access after that would touch freed memory.
    Ref<ObjectiveManager> self(this);
    // Taken as a copy up front, because an event may destroy or change the other object before
    // later entries are tested.
    const std::string tag = other.sceneObject().tag();
    // An index with the size read afresh each round survives a change of the list during an event,
    // where an iterator could be left dangling.
    for (size_t i = 0; self && i < objectiveTriggerEvents.size(); ++i) {
        const ObjectiveTrigger& t = objectiveTriggerEvents[i];
        if (!t.Matches(tag)) continue;
        // Copied while the entry is still valid; after the event runs, t may refer to an element
        // that has moved or gone.
        const bool filtered = t.checkTags, destroy = t.destroyThisOnEnter;
        Event enter = t.OnEnterEvent;  // the calls may change this component's fields
        // Tag-filtered entries schedule the destruction before their event, the others after it;
        // either way it happens at the end of the frame, with every entry processed.
        if (filtered && destroy) world().Destroy(&sceneObject());
        enter.Invoke();
        // The event may already have destroyed this component, so self is tested before
        // sceneObject() is used.
        if (self && !filtered && destroy) world().Destroy(&sceneObject());
    }
}

void ObjectiveManager::OnTriggerInside(Collider& other) {
    Ref<ObjectiveManager> self(this);
    const std::string tag = other.sceneObject().tag();
    for (size_t i = 0; self && i < objectiveTriggerEvents.size(); ++i) {
        if (!objectiveTriggerEvents[i].Matches(tag)) continue;
        // A copy, so the event stays intact while it runs even if one of its calls edits the
        // entries.
        Event stay = objectiveTriggerEvents[i].OnStayEvent;
        stay.Invoke();
    }
}

void ObjectiveManager::OnTriggerEnd(Collider& other) {
    Ref<ObjectiveManager> self(this);
    const std::string tag = other.sceneObject().tag();
    for (size_t i = 0; self && i < objectiveTriggerEvents.size(); ++i) {
        if (!objectiveTriggerEvents[i].Matches(tag)) continue;
        Event exit = objectiveTriggerEvents[i].OnExitEvent;
        exit.Invoke();
    }
}

}  // namespace hc
