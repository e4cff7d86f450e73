#pragma once
// The play scene's traffic manager: the maxima and live counts of street vehicles and people, the
// street templates, the two camera components (the orbit camera on foot, the chase camera in
// vehicles) that the vehicle entry and the map read, and the traffic centre. The maxima are held
// at 0 while the hero is wanted, so the spawner makes nothing new.
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/world/Random.h"

namespace hc {

class PlayerCamera;
class VehicleCamera;
class WantedLevelManager;

class AIContoller : public Component {
    HC_TYPE(AIContoller)
  public:
    bool showStatus = true;  // draw the status overlay and measure the frame rate
    int maxPeople = 0;       // configured maxima
    int maxCars = 0;
    int maxVehicles = 8;  // maxima in force (maxCars / maxPeople unless wanted)
    int maxHumans = 8;
    Ref<VehicleCamera> vehicleCamera;
    Ref<PlayerCamera> playerCamera;
    std::vector<Ref<SceneObject>> vehiclesPrefabs;  // street vehicle templates
    std::vector<Ref<SceneObject>> humansPrefabs;    // pedestrian templates
    int currentVehicles = 0;                        // live civilian vehicles
    int currentHumans = 0;                          // live civilian people
    Ref<Transform> player;  // the traffic centre: the orbit camera's transform
    // Frame-rate meter: `updateRate` measurements per second.
    int frameCount = 0;
    float dt = 0;
    float fps = 0;
    float updateRate = 10;
    Ref<WantedLevelManager> wantedLevelManager;  // on the same object

    static void Reflect(TypeBuilder<AIContoller>& b);
    // The scene's instance (cached; refound when empty), or null when there is none.
    static AIContoller* manager();

    void OnCreate() override;
    void Update() override;
    void DrawOverlay() override;

    // The traffic's own random numbers (spawn draws, drivers' choices), forked from the world's
    // generator when the manager is made, so that traffic leaves the rest of the game's random
    // sequence as it would be without it.
    RandomGenerator& random() { return random_; }

  private:
    static Ref<AIContoller> manager_;
    RandomGenerator random_;
};

// The scene's traffic random numbers, or the world's when there is no traffic manager.
RandomGenerator& TrafficRandom(World& w);

}  // namespace hc
