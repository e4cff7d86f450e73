/*
 * Looks the tagged camera up once and then measures from the kept transform; while there is no
 * camera, each call searches the world again.
 */
#include "vehicles/TrafficCentre.h"

#include "engine/world/World.h"

namespace hc {

std::optional<Vec3> TrafficCentre::Position(World& w) {
    if (!cache_) {
        SceneObject* cam = w.FindTagged("MainCamera");
        cache_ = cam ? &cam->transform() : nullptr;
    }
    if (Transform* t = cache_.get()) return t->position();
    return std::nullopt;
}

bool TrafficCentre::Within(World& w, const Vec3& point, float range) {
    auto p = Position(w);
    return !p || math::Distance(*p, point) <= range;
}

}  // namespace hc
