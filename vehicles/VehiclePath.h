#pragma once
// A lane path: its children, in order, are its lane nodes.
#include "engine/object/SceneObject.h"

namespace hc {

class VehiclePath : public Component {
    HC_TYPE(VehiclePath)
  public:
    Color pathColor{1, 1, 0, 1};  // editor display colour
    Ref<Transform> firstNode;     // the first child, found at start

    static void Reflect(TypeBuilder<VehiclePath>& b);
    // Finds firstNode and gives every node the first node's lane mode (a path that starts at a
    // junction exit takes that exit's mode).
    void Start() override;
};

}  // namespace hc
