/*
 * Collects the hits along the ray and scans them for the smallest distance, because a query for
 * the nearest hit alone could return the hero's own collider and hide what lies behind it.
 */
#include "player/PowerRaycast.h"

namespace hc {

bool RaycastPastSelf(const SceneObject& self, const Vec3& origin, const Vec3& direction,
                     RayHit& hit, float maxDistance, LayerMask mask) {
    // Written as a negation so that a NaN distance is refused along with zero and negative ones.
    if (!(maxDistance > 0)) return false;
    const Transform& own = self.transform();
    const RayHit* best = nullptr;
    const std::vector<RayHit> hits = Physics::CastRayAll(origin, direction, maxDistance, mask);
    for (const RayHit& h : hits) {
        if (h.collider && h.collider->transform().IsChildOf(own)) continue;
        if (!best || h.distance < best->distance) best = &h;
    }
    if (!best) return false;
    hit = *best;
    return true;
}

}  // namespace hc
