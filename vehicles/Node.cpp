/*
 * Publishes the lane node's links and settings through reflection and, when a node is created,
 * reports missing neighbours and derives nodeState from the object ahead.
 */
#include "vehicles/Node.h"

#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "vehicles/WaysControl.h"

namespace hc {

void Node::Reflect(TypeBuilder<Node>& b) {
    b.Base<Component>()
        .Field("previousNode", &Node::previousNode)
        .Field("nextNode", &Node::nextNode)
        .Field("widthDistance", &Node::widthDistance)
        .Field("nodeColor", &Node::nodeColor)
        .Field("trafficMode", &Node::trafficMode)
        .Field("nodeState", &Node::nodeState)
        .Field("mode", &Node::mode)
        .Field("parentPath", &Node::parentPath)
        .Field("firistNode", &Node::firistNode)
        .Field("lastNode", &Node::lastNode)
        .Field("trafficNode", &Node::trafficNode);
}

void Node::OnCreate() {
    if (!previousNode)
        Log::Write(LogLevel::Error,
                   "previousNode is missing on : " + parentPath + " Node " + sceneObject().name);
    Transform* next = nextNode.get();
    if (!next) {
        Log::Write(LogLevel::Error,
                   "NextNode is missing on : " + parentPath + " Node " + sceneObject().name);
        // With nothing ahead, nodeState keeps the value it had. A missing previousNode is only
        // logged, since nodeState does not depend on it.
        return;
    }
    // A node whose nextNode object carries a WaysControl gets kNextPoint; one followed by another
    // lane node gets kPreviousPoint.
    nodeState = next->sceneObject().Get<WaysControl>() ? kNextPoint : kPreviousPoint;
}

}  // namespace hc
