/*
 * Takes the first child as the path's start and copies its node's mode to every direct child with
 * a Node; without such a first node, no mode is changed.
 */
#include "city/VehiclePath.h"

#include "city/Node.h"

namespace hc {

void VehiclePath::Reflect(TypeBuilder<VehiclePath>& b) {
    b.Base<Behaviour>()
        .Field("pathColor", &VehiclePath::pathColor)
        .State("firstNode", &VehiclePath::firstNode);
}

void VehiclePath::Start() {
    Transform& t = transform();
    if (t.childCount() == 0) return;
    firstNode = t.GetChild(0);
    Node* first = firstNode->gameObject().GetComponent<Node>();
    if (!first) return;
    for (Transform* c : t.children())
        if (Node* n = c->gameObject().GetComponent<Node>()) n->mode = first->mode;
}

}  // namespace hc
