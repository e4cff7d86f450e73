#pragma once
// A police car called by the wanted level: it is put down at the far end of a road-graph route
// that leads away from the hero, drives back along it, brakes near the hero and sends its
// officer out to fight.
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class AIBehaviour;
class AIVehicle;
class PathFinding;

class CopVehicleAI : public Component {
    HC_TYPE(CopVehicleAI)
  public:
    // The route still to drive, the node near the hero first; the street driver removes each
    // node as it takes it.
    std::vector<Ref<Transform>> nodes;
    Ref<Transform> driver;  // the officer at the wheel (AIBehaviour and DriveVehicle)

    static void Reflect(TypeBuilder<CopVehicleAI>& b);

  private:
    bool stopCheck = false;
    Ref<Transform> firstNode;
    Ref<Transform> playerTransform;
    Ref<AIBehaviour> aiBehaviour;
    Ref<AIVehicle> aiVehicle;
    Ref<PathFinding> pathFinding;
};

}  // namespace hc
