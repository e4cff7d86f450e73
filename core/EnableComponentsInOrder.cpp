/*
 * Works through the list in a single routine begun at Start, pausing before the first object as
 * well as after each one, and destroys the component's own object at the end.
 */
#include "core/EnableComponentsInOrder.h"

#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"

namespace hc {

void EnableComponentsInOrder::Reflect(TypeBuilder<EnableComponentsInOrder>& b) {
    b.Base<Component>()
        .Field("delayValue", &EnableComponentsInOrder::delayValue)
        .Field("componentsToEnableWithDelay",
               &EnableComponentsInOrder::componentsToEnableWithDelay);
}

void EnableComponentsInOrder::Start() {
    delay = WaitRealSeconds{delayValue};
    StartRoutine(EnableInOrder());
}

Routine EnableComponentsInOrder::EnableInOrder() {
    co_await delay;
    for (size_t i = 0; i < componentsToEnableWithDelay.size(); ++i) {
        // An empty reference is skipped but still costs its pause: three entries take four pauses,
        // about 0.08 s at the default delay.
        if (SceneObject* g = componentsToEnableWithDelay[i].get()) g->SetActive(true);
        co_await delay;
    }
    world().Destroy(&sceneObject());
}

}  // namespace hc
