#pragma once
// A junction of the road graph: the common neighbour of up to four exit lane nodes, and the
// traffic-light controller that cycles green phases over those exits.
//
// Phases: trafficNumbers[i] holds the exits that are green in phase i + 1 (bit j = exit j + 1).
// A phase is green for TrafficTime seconds, then every governed exit shows Wait for 3 seconds,
// then the next phase turns green. Lights run only while the traffic centre is within 300 m.
#include <string>
#include <vector>

#include "engine/object/SceneObject.h"
#include "vehicles/TrafficCentre.h"

namespace hc {

class Node;

class WaysControl : public Component {
    HC_TYPE(WaysControl)
  public:
    static constexpr float kYellowTime = 3;    // seconds; exactly this value = no yellow running
    static constexpr float kLightRange = 300;  // metres from the traffic centre

    int ways = 1;                                                // exits in use, 1..4
    Ref<Transform> way1, way2, way3, way4;                       // exit lane nodes
    int way1Mode = 0, way2Mode = 0, way3Mode = 0, way4Mode = 1;  // 1: two-way exit lane
    bool TCActive = false;                                       // the junction runs traffic lights
    float TrafficTime = 10;                                      // seconds of each green phase
    int TrafficWays = 2;                                         // number of phases
    int TrafficNumber = 1;                                       // current phase, from 1
    std::vector<int> trafficNumbers{0, 0, 0};  // per phase, bit j: exit j + 1 is green
    std::vector<std::string> trafficMode{"Way1", "Way2", "Way3", "Way4"};  // exit labels
    float TrafficTimer = 0;                // green time left, seconds
    float TrafficWaitTimer = kYellowTime;  // yellow time left, seconds
    float stopDistance = 4;                // editor display only
    std::vector<Ref<Node>> waysConnected;  // the exits' Node components, filled at start

    static void Reflect(TypeBuilder<WaysControl>& b);

    // Exit k (1..4), or null.
    Transform* Way(int k) const;
    // Mode number of exit k (1..4); 0 outside that range.
    int WayMode(int k) const;
    // Sets the lane mode of each exit in use: "TwoWay" for mode 1, else "OnWay".
    void OnCreate() override;
    // Connects the exits' nodes and, with lights, starts the first green phase.
    void Start() override;
    // Advances the light timers (near the traffic centre only) and shows the lights.
    void Update() override;
    // Advances the timers by `dt` seconds and switches phase when green and yellow are over.
    void StepTimers(float dt);
    // Writes each governed exit's trafficMode from the current phase and yellow interval.
    void RunLights();

  private:
    TrafficCentre centre_;
};

}  // namespace hc
