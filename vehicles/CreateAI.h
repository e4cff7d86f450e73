#pragma once
// Keeps the city filled around the player: street vehicles on road nodes in a ring 200 to 250 m
// from the spawner and out of the main camera's view, people on the navigation mesh within
// 200 m of it, each while the traffic manager's counts are below its maxima. Distances are
// measured from the spawner's own position, so it rides on the main camera.
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class Node;

class CreateAI : public Component {
    HC_TYPE(CreateAI)
  public:
    static constexpr float kSearchRadius = 300;  // metres searched for road nodes
    static constexpr float kRingNear = 200;      // the vehicle ring, metres from the spawner
    static constexpr float kRingFar = 250;
    static constexpr float kPeopleRadius = 200;    // people appear within this many metres
    static constexpr float kPeopleClearance = 25;  // no other person or vehicle this close
    // Width over height of the view the frustum test assumes (the game's landscape screen).
    static constexpr float kViewAspect = 960.0f / 540.0f;

    LayerMask nodeMask = LayerMask::Everything();  // where road nodes are searched
    float InstantiateTime = 2;                     // seconds between spawns
    float vehicleTimer = 0;                        // countdowns
    float humanTimer = 0;
    bool createVehicles = true;
    bool createHumans = true;
    // Navigation areas people are put down on (bit 0 = area 1; -1 = all): the sidewalks in a
    // city whose roads are an area of their own.
    int humanAreaMask = -1;
    Ref<SceneObject> AiVehicleCreated;  // the last vehicle spawned
    Ref<SceneObject> AIVehicle;         // the vehicle template drawn for the current attempt
    int randomWay = 0;                  // the last lane direction draw

    static void Reflect(TypeBuilder<CreateAI>& b);
    void Update() override;

    // A vehicle on `CurrentNode` when its spot is free and the count allows, facing along the
    // lane and set to drive it.
    void InstantiateVehicle(Node& CurrentNode);
    // A copy of `human` on the navigation mesh near the spawner, when the spot is clear of
    // people and vehicles and the count allows.
    void CeateAIHuman(const SceneObject& human);
    // Whether any part of the box may be seen by the main camera (false with no main camera).
    static bool InMainView(World& w, const Vec3& min, const Vec3& max);

  private:
    float offsetDistance = 25;  // clearance radius around a vehicle spawn point, metres
    bool warnedMask = false;
};

}  // namespace hc
