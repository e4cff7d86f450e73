#include "vehicles/DestroyEntity.h"

#include "city/WantedLevelManager.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"
#include "vehicles/AIContoller.h"

namespace hc {

void DestroyEntity::Reflect(TypeBuilder<DestroyEntity>& b) {
    b.Base<Component>()
        .Field("clearDistance", &DestroyEntity::clearDistance)
        .Field("human", &DestroyEntity::human)
        .Field("vehicle", &DestroyEntity::vehicle)
        .Field("cop", &DestroyEntity::cop)
        .Field("myRoot", &DestroyEntity::myRoot)
        .Field("myBody", &DestroyEntity::myBody)
        .State("countedOut", &DestroyEntity::countedOut_)
        .Method("CountOut", &DestroyEntity::CountOut);
}

void DestroyEntity::Update() {
    if (removed_) return;
    AIContoller* m = AIContoller::manager();
    const Transform* centre = m ? m->player.get() : nullptr;
    if (!centre) return;
    if (math::Distance(transform().position(), centre->position()) <= clearDistance) return;
    removed_ = true;
    world().Destroy(&sceneObject());
    CountOut();
}

void DestroyEntity::OnRemove() {
    CountOut();
}

void DestroyEntity::CountOut() {
    if (countedOut_) return;
    countedOut_ = true;
    if (cop) {
        WantedLevelManager* wanted = nullptr;
        if (AIContoller* m = AIContoller::manager()) wanted = m->wantedLevelManager.get();
        if (!wanted) wanted = world().FirstLive<WantedLevelManager>();
        if (!wanted) return;
        if (human) --wanted->currentNumberOfCopNpcsInScene;
        if (vehicle) --wanted->currentNumberOfCopVehiclesInScene;
        return;
    }
    AIContoller* m = AIContoller::manager();
    if (!m) return;
    if (human) --m->currentHumans;
    if (vehicle) --m->currentVehicles;
}

}  // namespace hc
