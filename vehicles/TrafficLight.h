#pragma once
// A lamp post that shows the light state of one lane node: one of its red, yellow and green lamp
// objects is on, the others off. Posts farther than 200 m from the traffic centre stay dark.
#include "engine/object/SceneObject.h"
#include "vehicles/TrafficCentre.h"

namespace hc {

class Node;

class TrafficLight : public Component {
    HC_TYPE(TrafficLight)
  public:
    static constexpr float kLitRange = 200;  // metres from the traffic centre

    Ref<Transform> currentNode;  // the lane node whose trafficMode is shown
    Ref<SceneObject> redLight;   // lamp objects, switched on and off
    Ref<SceneObject> yellowLight;
    Ref<SceneObject> greenLight;
    Ref<Node> nodeComponent;  // currentNode's Node, taken at start

    static void Reflect(TypeBuilder<TrafficLight>& b);
    void Start() override;
    // After the junctions' Update, so a post shows this frame's phase.
    void AfterUpdate() override;
    // Switches the lamps to the node's current mode (or all off when `dark`).
    void Show(bool dark);

  private:
    static constexpr int kNothingShown = -1;
    static constexpr int kDark = -2;
    TrafficCentre centre_;
    int shown_ = kNothingShown;  // what the lamps show: kDark or a TrafficMode
};

}  // namespace hc
