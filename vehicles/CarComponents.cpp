/*
 * Keeps track of where a vehicle's driver sits and lets a seated street driver out when someone
 * else takes the vehicle. Seat points are looked up at creation; after that, each frame with a
 * driver aboard who is no longer driving checks whether to release him. Cars decide by the
 * vehicle's own status, bikes by the kind of agent in the seat.
 */
#include "vehicles/CarComponents.h"

#include "content/VehicleModel.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "vehicles/AIVehicle.h"
#include "vehicles/DriveVehicle.h"

namespace hc {

void CameraViewSetting::Reflect(TypeBuilder<CameraViewSetting>& b) {
    b.Field("cameraViews", &CameraViewSetting::cameraViews)
        .Field("distance", &CameraViewSetting::distance)
        .Field("height", &CameraViewSetting::height)
        .Field("Angle", &CameraViewSetting::Angle);
}

void SeatPoints::Reflect(TypeBuilder<SeatPoints>& b) {
    b.Base<Component>()
        .Field("handleTrigger", &SeatPoints::handleTrigger)
        .Field("sitPoint", &SeatPoints::sitPoint)
        .Field("driver", &SeatPoints::driver)
        .Field("cameraViewSetting", &SeatPoints::cameraViewSetting)
        .Field("driving", &SeatPoints::driving);
}

void SeatPoints::FindPoints(const char* kind) {
    if (!handleTrigger) handleTrigger = transform().Find("HandleTrigger");
    if (!sitPoint) sitPoint = transform().Find("SitPoint");
    if (!handleTrigger)
        Log::Warning("{}: {}.handleTrigger is not set; nobody can get in", name(), kind);
    if (!sitPoint) Log::Warning("{}: {}.sitPoint is not set; nobody can get in", name(), kind);
}

// The reference is cleared before anything else, so the Update checks stop at once and a driver is
// released only once, even if his body is already gone.
void SeatPoints::ReleaseDriver() {
    SceneObject* body = driver.get();
    driver = Ref<SceneObject>();
    if (!body) return;
    if (auto* dv = body->Get<DriveVehicle>()) dv->drive = true;
    body->transform().SetParent(nullptr, true);
}

void CarComponents::Reflect(TypeBuilder<CarComponents>& b) {
    b.Base<SeatPoints>().Field("door", &CarComponents::door);
}

void CarComponents::OnCreate() {
    // A door assigned by hand is kept; the model's part is only a fallback.
    if (!door)
        if (const VehicleModel* model = Get<VehicleModel>()) door = model->Part("DoorL");
    FindPoints("CarComponents");
}

void CarComponents::Update() {
    if (!driver || driving) return;
    const AIVehicle* ai = Get<AIVehicle>();
    if (ai && ai->vehicleStatus == VehicleStatus::AI) ReleaseDriver();
}

void BikeComponents::Reflect(TypeBuilder<BikeComponents>& b) {
    b.Base<SeatPoints>();
}

void BikeComponents::OnCreate() {
    FindPoints("BikeComponents");
}

void BikeComponents::Update() {
    if (!driver || driving) return;
    // The seated body itself is asked, so a rider without DriveVehicle, or of another agent type,
    // stays seated.
    const auto* dv = driver->Get<DriveVehicle>();
    if (dv && dv->agentType == AgentType::NPC) ReleaseDriver();
}

}  // namespace hc
