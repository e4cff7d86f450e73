#pragma once
// Removes a spawned vehicle or person once it is farther than `clearDistance` from the traffic
// centre, and counts it out: civilians on the traffic manager, police on the wanted level. A
// street car stuck where it stands (boxed in, wedged, pushed off the road) for `stuckTime`, away
// from a light and out of the camera's view, is taken away the same way: the spawner brings a
// fresh one onto the road.
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class AIVehicle;

class DestroyEntity : public Component {
    HC_TYPE(DestroyEntity)
  public:
    float clearDistance = 150;  // metres from the traffic centre
    float stuckTime = 30;       // seconds a street car may stand stuck out of view; 0: for ever
    bool human = false;         // what the object is counted as
    bool vehicle = false;
    bool cop = false;
    Ref<Transform> myRoot;  // designer references, not read here
    Ref<Transform> myBody;

    static void Reflect(TypeBuilder<DestroyEntity>& b);
    void Update() override;
    // Removed some other way (fallen out of the world, cleared away as a wreck): counted out too.
    void OnRemove() override;
    // Lowers the count this object is counted in, once: later calls do nothing, so the damage
    // code and the removal can both call it for the same object.
    void CountOut();
    bool countedOut() const { return countedOut_; }

  private:
    // Whether a street car has been stuck for `stuckTime`: under its street driver, not held at
    // a light or by the police, and within kStuckRadius of where it stood that long.
    bool StuckStreetCar(float frameTime);
    bool countedOut_ = false;
    bool removed_ = false;
    bool lookedForDriver_ = false;
    Ref<AIVehicle> driver_;
    Vec3 stuckAt_{0};
    float stuckFor_ = 0;
};

}  // namespace hc
