#pragma once
// A police car called by the wanted level: it is put down at the far end of a road-graph route
// that leads away from the hero, drives back along it, brakes near the hero and sends its
// officer out to fight.
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/routine/Routine.h"

namespace hc {

class AIBehaviour;
class AIVehicle;
class PathFinding;

class CopVehicleAI : public Component {
    HC_TYPE(CopVehicleAI)
  public:
    // The car brakes once it is this close to the route's first node.
    static constexpr float kBrakeDistance = 15;

    // The route still to drive, the node near the hero first; the street driver removes each
    // node as it takes it.
    std::vector<Ref<Transform>> nodes;
    Ref<Transform> driver;  // the officer at the wheel (AIBehaviour and DriveVehicle)

    static void Reflect(TypeBuilder<CopVehicleAI>& b);

    void Start() override;
    void Update() override;

    Transform* routeStart() const { return firstNode.get(); }
    bool stopping() const { return stopCheck; }

  private:
    Routine Stop();
    // No route to start from: the car and its officer leave the scene and the wanted level may
    // send another.
    void GiveUp(const char* why);

    bool stopCheck = false;
    Ref<Transform> firstNode;
    Ref<Transform> playerTransform;
    Ref<AIBehaviour> aiBehaviour;
    Ref<AIVehicle> aiVehicle;
    Ref<PathFinding> pathFinding;
};

}  // namespace hc
