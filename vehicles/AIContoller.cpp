#include "vehicles/AIContoller.h"

#include <spdlog/fmt/fmt.h>

#include "city/WantedLevelManager.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/ui/Gui.h"
#include "engine/world/World.h"
#include "vehicles/PlayerCamera.h"
#include "vehicles/VehicleCamera.h"

namespace hc {

Ref<AIContoller> AIContoller::manager_;

void AIContoller::Reflect(TypeBuilder<AIContoller>& b) {
    b.Base<Component>()
        .Field("showStatus", &AIContoller::showStatus)
        .Field("maxPeople", &AIContoller::maxPeople)
        .Field("maxCars", &AIContoller::maxCars)
        .Field("maxVehicles", &AIContoller::maxVehicles)
        .Field("maxHumans", &AIContoller::maxHumans)
        .Field("vehicleCamera", &AIContoller::vehicleCamera)
        .Field("playerCamera", &AIContoller::playerCamera)
        .Field("vehiclesPrefabs", &AIContoller::vehiclesPrefabs)
        .Field("humansPrefabs", &AIContoller::humansPrefabs)
        .Field("updateRate", &AIContoller::updateRate)
        .State("currentVehicles", &AIContoller::currentVehicles)
        .State("currentHumans", &AIContoller::currentHumans)
        .State("player", &AIContoller::player)
        .State("frameCount", &AIContoller::frameCount)
        .State("dt", &AIContoller::dt)
        .State("fps", &AIContoller::fps)
        .State("wantedLevelManager", &AIContoller::wantedLevelManager);
}

AIContoller* AIContoller::manager() {
    return FindSingleton(manager_);
}

// Salt of the traffic's fork of the world's random numbers.
constexpr uint64_t kTrafficSalt = 0x7261666669635ull;

RandomGenerator& TrafficRandom(World& w) {
    AIContoller* m = AIContoller::manager();
    return m ? m->random() : w.random();
}

void AIContoller::OnCreate() {
    manager_ = this;
    random_ = world().random().Fork(kTrafficSalt);
    if (PlayerCamera* cam = playerCamera.get()) player = &cam->transform();
    wantedLevelManager = Get<WantedLevelManager>();
    maxVehicles = maxCars;
    maxHumans = maxPeople;
}

void AIContoller::Update() {
    const WantedLevelManager* wanted = wantedLevelManager.get();
    const bool hunted = wanted && wanted->currentWantedLevel > 0;
    maxVehicles = hunted ? 0 : maxCars;
    maxHumans = hunted ? 0 : maxPeople;
    if (!showStatus) return;
    ++frameCount;
    dt += world().time().frameTime;
    if (updateRate > 0 && dt > 1 / updateRate) {
        fps = static_cast<float>(frameCount) / dt;
        frameCount = 0;
        dt -= 1 / updateRate;
    }
}

void AIContoller::DrawOverlay() {
    if (!showStatus) return;
    Gui::SetColor(Color::Black());
    Gui::Label({10, 30, 200, 20}, fmt::format("Max Vehicles: {}/{}", currentVehicles, maxVehicles));
    Gui::Label({10, 60, 200, 20}, fmt::format("Max Humans: {}/{}", currentHumans, maxHumans));
    Gui::Label({10, 100, 200, 20}, fmt::format("FPS: {:.1f}", fps));
}

}  // namespace hc
