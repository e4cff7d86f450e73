#include "player/PowerRaycast.h"

namespace hc {

bool RaycastPastSelf(const GameObject& self, const Vec3& origin, const Vec3& direction,
                     RaycastHit& hit, float maxDistance, LayerMask mask) {
    if (!(maxDistance > 0)) return false;
    const Transform& own = self.transform();
    const RaycastHit* best = nullptr;
    const std::vector<RaycastHit> hits = Physics::RaycastAll(origin, direction, maxDistance, mask);
    for (const RaycastHit& h : hits) {
        if (h.collider && h.collider->transform().IsChildOf(own)) continue;
        if (!best || h.distance < best->distance) best = &h;
    }
    if (!best) return false;
    hit = *best;
    return true;
}

}  // namespace hc
