#pragma once
// The scene's route finder over the road graph: finds a lane node or junction the target can see
// and walks the graph away from it, so that a police car can be put down at the far end and
// driven back towards the target.
#include <vector>

#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"

namespace hc {

class PathFinding : public Component {
    HC_TYPE(PathFinding)
  public:
    // The search radius doubles at most this many times when no node is near; past that the
    // scene has no node in reach and the search gives up.
    static constexpr int kMaxDoublings = 12;

    float nodeDetectionRadius = 0;  // first search radius around the target
    int pathLength = 0;             // walking steps of a route
    LayerMask nodeLayer;            // layers searched for nodes

    static void Reflect(TypeBuilder<PathFinding>& b);

    // A node near `from` that a line from just ahead of and above it reaches first, or null.
    Transform* FindNode(const Transform& from);
    // The route from the node found near `target`, leading away from it: along nextNode links
    // when `otherSide`, else along previousNode links. Empty when no node is found.
    std::vector<Ref<Transform>> GetPathNodes(const Transform& target, bool otherSide);

    float lastRadius() const { return radius; }
    Transform* lastNearestNode() const { return nearestNode.get(); }

  private:
    float radius = 0;            // the search radius used last (after doubling)
    Ref<Transform> nearestNode;  // the start node found last
};

}  // namespace hc
