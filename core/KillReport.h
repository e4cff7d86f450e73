#pragma once
// Deaths of people and destroyed vehicles go to the city's response (the wanted level). The scene's
// first live component that implements IKillReport receives them; without one the kill is logged.
namespace hc {

class SceneObject;
class World;

class IKillReport {
  public:
    virtual ~IKillReport() = default;
    // A person died; `person` is still in the scene (its removal is only scheduled).
    virtual void PersonKilled(SceneObject& person) = 0;
    // A car or bike was destroyed.
    virtual void VehicleDestroyed(SceneObject& vehicle) = 0;
};

// Hands the kill to the scene's receiver, or logs "kill reported: ..." when there is none.
void ReportPersonKilled(World& world, SceneObject& person);
void ReportVehicleDestroyed(World& world, SceneObject& vehicle);

}  // namespace hc
