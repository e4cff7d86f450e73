#pragma once
// A lane node of the road graph. Nodes chain through previousNode / nextNode into paths that end
// at junctions (objects with a WaysControl); node objects lie on the layer "Node".
#include <string>

#include "engine/object/SceneObject.h"
#include "vehicles/TrafficTypes.h"

namespace hc {

class Node : public Component {
    HC_TYPE(Node)
  public:
    Ref<Transform> previousNode;  // neighbour behind: a lane node or a junction
    Ref<Transform> nextNode;      // neighbour ahead: a lane node or a junction
    float widthDistance = 5;      // lateral band of the lane here, metres (largest vehicle offset)
    Color nodeColor{0, 1, 0, 1};  // editor display colour
    TrafficMode trafficMode =
        TrafficMode::Go;             // light shown to vehicles entering the junction here
    std::string nodeState;           // kNextPoint / kPreviousPoint, set at creation
    std::string mode = kLaneOneWay;  // lane mode: kLaneOneWay, kLaneOnWay, kLaneTwoWay
    std::string parentPath;          // name of the node's path, for messages
    bool firistNode = false;         // path-start mark (not read at run time)
    bool lastNode = false;           // path-end mark (not read at run time)
    bool trafficNode = false;        // a junction's light controller governs this node

    static void Reflect(TypeBuilder<Node>& b);
    // Sets nodeState from nextNode; a missing neighbour is logged with the path and node name.
    void OnCreate() override;
};

}  // namespace hc
