#pragma once
// The point the road graph measures its "near the player" distances from: the play scene's main
// camera (the object tagged "MainCamera"), which follows the hero on foot and in vehicles.
#include <optional>

#include "engine/math/Math.h"
#include "engine/object/Object.h"
#include "engine/object/Transform.h"

namespace hc {

class World;

// Cached lookup of the traffic centre; refinds the camera when the cache is empty.
class TrafficCentre {
  public:
    // World position of the traffic centre, or nothing when the scene has no main camera.
    std::optional<Vec3> Position(World& w);
    // True when there is no traffic centre (then nothing is distance-gated) or it lies within
    // `range` metres of `point`.
    bool Within(World& w, const Vec3& point, float range);

  private:
    Ref<Transform> cache_;
};

}  // namespace hc
