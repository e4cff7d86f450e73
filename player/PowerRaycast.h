#pragma once
// Ray queries for the hero's powers. Their rays start at or behind the hero, so the hero's own
// colliders must never count as the thing aimed at.
#include "engine/physics/Physics.h"

namespace hc {

// Nearest hit along `direction` within `maxDistance` on `mask`, skipping colliders on `self` and
// its children. False (and `hit` untouched) when nothing else is in the way.
bool RaycastPastSelf(const SceneObject& self, const Vec3& origin, const Vec3& direction,
                     RayHit& hit, float maxDistance, LayerMask mask);

}  // namespace hc
