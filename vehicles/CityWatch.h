#pragma once
// A watcher for long runs of the living city: once every `lookEvery` seconds of game time it
// looks at the street cars (how long each has stood still other than at a light or in a queue
// behind a standing street car), the walking people (any off the navigation mesh), the traffic
// manager's live counts (against the vehicles and people that are in the scene), and every
// `wholeLookEvery` seconds at the whole state for values that are not finite; it also notes the
// laps of the input script's walk, if any. The findings are plain state fields, read from the state
// dump of a scripted run or by a soak program.
#include <string>
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class AIVehicle;

class CityWatch : public Component {
    HC_TYPE(CityWatch)
  public:
    float lookEvery = 1;        // seconds of game time between looks at traffic and people
    float wholeLookEvery = 60;  // seconds between looks at the whole state; 0: never
    float standingSpeed = 1;    // a car slower than this (vehicle speed units) stands
    float queueGap = 8;         // metres ahead within which a standing street car queues it

    // Findings.
    float longestStand = 0;      // seconds a street car stood still away from a light
    std::string longestStander;  // the path of that car
    Vec3 longestStandAt{0};      // and where it stood
    int offMesh = 0;             // looks that found a walking person off the navigation mesh
    std::string offMeshWalker;   // the path of the first one
    int offTheirAreas = 0;       // walkers seen more than half a metre off the areas they may use
    int countFaults = 0;         // looks where the live counts differed from the scene
    int nonFinite = 0;           // values that were not finite, over all whole-state looks
    std::string firstNonFinite;  // where the first one was
    int looks = 0;
    int wholeLooks = 0;
    int walkLaps = 0;  // laps of the input script's walk so far

    static void Reflect(TypeBuilder<CityWatch>& b);
    void Update() override;

    // Looks now at traffic and people, counting `seconds` as the time since the last look.
    void Look(float seconds);
    // Looks now at the whole state for values that are not finite.
    void LookAtWholeState();

  private:
    struct Stand {
        Ref<AIVehicle> car;
        float seconds = 0;
    };
    std::vector<Stand> standing_;
    float sinceLook_ = 0;
    float sinceWholeLook_ = 0;
};

}  // namespace hc
