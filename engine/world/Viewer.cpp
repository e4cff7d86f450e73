#include "engine/world/Viewer.h"

#include "engine/world/World.h"

namespace hc {

Viewer Viewer::Of(const World& world) {
    Viewer v;
    const SceneObject* eye = world.FindTagged("MainCamera");
    if (!eye || !eye->activeInScene()) return v;
    v.present = true;
    v.position = eye->transform().position();
    v.forward = eye->transform().forward();
    return v;
}

bool Viewer::MaySee(const Vec3& at) const {
    if (!present) return true;
    const Vec3 to = at - position;
    const float d2 = glm::dot(to, to);
    if (d2 <= kNear * kNear) return true;
    // Inside the cone: the part along the (unit) forward is at least cos(half angle) * |to|.
    const float along = glm::dot(to, forward);
    return along > 0 && along * along >= kCosHalfAngle * kCosHalfAngle * d2;
}

}  // namespace hc
