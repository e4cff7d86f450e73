/*
 * Each frame checks whether its object is too far from the traffic centre or is a stuck street
 * car, and if so destroys it and counts it out. Removal by other means reaches the same CountOut
 * through OnRemove, and countedOut_ keeps the count from falling twice.
 */
#include "vehicles/DestroyEntity.h"

#include "city/WantedLevelManager.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"
#include "vehicles/AIContoller.h"
#include "vehicles/AIVehicle.h"
#include "vehicles/CreateAI.h"

namespace hc {

void DestroyEntity::Reflect(TypeBuilder<DestroyEntity>& b) {
    b.Base<Component>()
        .Field("clearDistance", &DestroyEntity::clearDistance)
        .Field("stuckTime", &DestroyEntity::stuckTime)
        .Field("human", &DestroyEntity::human)
        .Field("vehicle", &DestroyEntity::vehicle)
        .Field("cop", &DestroyEntity::cop)
        .Field("myRoot", &DestroyEntity::myRoot)
        .Field("myBody", &DestroyEntity::myBody)
        .State("countedOut", &DestroyEntity::countedOut_)
        .Method("CountOut", &DestroyEntity::CountOut);
}

namespace {
constexpr float kStuckRadius = 3;    // metres a stuck car may rock to and fro
const Vec3 kCarHalfExtent{3, 2, 3};  // the box the camera must not see, about a car
}  // namespace

bool DestroyEntity::StuckStreetCar(float frameTime) {
    if (!vehicle || cop || stuckTime <= 0) return false;
    // The driver is looked up once, on the first call, and a car without one never counts as
    // stuck.
    if (!lookedForDriver_) {
        driver_ = Get<AIVehicle>();
        lookedForDriver_ = true;
    }
    const AIVehicle* ai = driver_.get();
    const Vec3 at = transform().position();
    const bool driving = ai && ai->vehicleStatus == VehicleStatus::AI && ai->AIActive &&
                         !ai->trafficStop && !ai->forceBrake;
    // The anchor moves only when the car leaves the 3 m circle or is not driving freely, so
    // rocking 2 m to and fro keeps the clock running.
    if (!driving || math::SqrMagnitude(at - stuckAt_) > kStuckRadius * kStuckRadius) {
        stuckAt_ = at;
        stuckFor_ = 0;
        return false;
    }
    stuckFor_ += frameTime;
    // A car in view keeps its accumulated time, and goes on the first frame it is out of view.
    return stuckFor_ >= stuckTime &&
           !CreateAI::InMainView(world(), at - kCarHalfExtent, at + kCarHalfExtent);
}

void DestroyEntity::Update() {
    if (removed_) return;
    AIContoller* m = AIContoller::manager();
    const Transform* centre = m ? m->player.get() : nullptr;
    if (!centre) return;
    // Within the radius the stuck clock advances; beyond it the object goes regardless.
    if (math::Distance(transform().position(), centre->position()) <= clearDistance &&
        !StuckStreetCar(world().time().frameTime))
        return;
    removed_ = true;
    world().Destroy(&sceneObject());
    CountOut();
}

void DestroyEntity::OnRemove() {
    CountOut();
}

void DestroyEntity::CountOut() {
    if (countedOut_) return;
    // Set before the managers are looked up, so a call that finds none still uses up the one
    // count.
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
