#pragma once
// A road sensor on a junction: it counts the street vehicles that drive into the junction (the
// moment a driver takes the junction as its current node, past the point where it still stops
// for the light), by the arm they come from and by the light their lane showed then, and the
// vehicles it saw standing at a red light. The counts are plain state fields, for scripted runs
// and the debug view.
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class AIVehicle;
class WaysControl;

class JunctionCounter : public Component {
    HC_TYPE(JunctionCounter)
  public:
    // The junction watched (its object gives the box centre and axes); when empty, the junction
    // nearest to this object at start.
    Ref<WaysControl> junction;

    // Drives into the junction, by the arm come from (the junction's local +Z, +X, -Z, -X).
    int fromNorth = 0, fromEast = 0, fromSouth = 0, fromWest = 0;
    // The same drives by the light the lane showed: green, yellow, red.
    int onGreen = 0, onYellow = 0, onRed = 0;
    int stoppedAtRed = 0;  // vehicles seen standing at a red light of this junction

    static void Reflect(TypeBuilder<JunctionCounter>& b);
    void Start() override;
    void Update() override;

  private:
    std::vector<Ref<AIVehicle>> inside_;   // in the junction now
    std::vector<Ref<AIVehicle>> waiting_;  // counted as standing at red, not yet through
};

}  // namespace hc
