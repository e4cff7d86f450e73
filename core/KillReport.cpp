/*
 * Looks the receiver up afresh for each kill and caches nothing, so one that appears between two
 * kills gets the second. The fallback logs the object's path.
 */
#include "core/KillReport.h"

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/world/World.h"

namespace hc {

void ReportPersonKilled(World& world, SceneObject& person) {
    if (IKillReport* r = world.FindFirst<IKillReport>())
        r->PersonKilled(person);
    else
        Log::Info("kill reported: person {}", person.path());
}

void ReportVehicleDestroyed(World& world, SceneObject& vehicle) {
    if (IKillReport* r = world.FindFirst<IKillReport>())
        r->VehicleDestroyed(vehicle);
    else
        Log::Info("kill reported: vehicle {}", vehicle.path());
}

}  // namespace hc
