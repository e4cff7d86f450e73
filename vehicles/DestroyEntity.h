#pragma once
// Removes a spawned vehicle or person once it is farther than `clearDistance` from the traffic
// centre, and counts it out: civilians on the traffic manager, police on the wanted level.
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class DestroyEntity : public Component {
    HC_TYPE(DestroyEntity)
  public:
    float clearDistance = 150;  // metres from the traffic centre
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
    bool countedOut_ = false;
    bool removed_ = false;
};

}  // namespace hc
