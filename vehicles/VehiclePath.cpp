/*
 * At start, copies the first child node's lane mode to the path's other nodes, so
 * WaysControl::OnCreate must have set an exit's mode before then.
 */
#include "vehicles/VehiclePath.h"

#include "engine/reflect/TypeBuilder.h"
#include "vehicles/Node.h"

namespace hc {

void VehiclePath::Reflect(TypeBuilder<VehiclePath>& b) {
    b.Base<Component>()
        .Field("pathColor", &VehiclePath::pathColor)
        .State("firstNode", &VehiclePath::firstNode);
}

void VehiclePath::Start() {
    Transform& t = transform();
    if (t.childCount() == 0) return;
    firstNode = t.Child(0);
    Node* first = firstNode->sceneObject().Get<Node>();
    // Without a mode to spread, the other nodes keep theirs.
    if (!first) return;
    for (Transform* c : t.children())
        if (Node* n = c->sceneObject().Get<Node>()) n->mode = first->mode;
}

}  // namespace hc
