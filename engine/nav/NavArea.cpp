/*
 * Exposes a box-shaped area to reflection and converts it from the component's local space to a
 * world volume. The registered check calls Fault, which stops at the first problem, so one run
 * adds at most one message.
 */
#include "engine/nav/NavArea.h"

#include <cmath>

#include "engine/reflect/TypeBuilder.h"

namespace hc {

void NavArea::Reflect(TypeBuilder<NavArea>& b) {
    b.Check([](const NavArea& a, std::vector<std::string>& faults) {
        if (std::string why = a.Fault(); !why.empty()) faults.push_back(why);
    });
    b.Base<Component>()
        .Field("center", &NavArea::center)
        .Field("size", &NavArea::size)
        .Field("area", &NavArea::area);
}

std::string NavArea::Fault() const {
    if (area < 1 || area > nav::kMaxArea)
        return "area " + std::to_string(area) + ": expected 1.." + std::to_string(nav::kMaxArea);
    // NaN would pass a plain v <= 0 test, hence isfinite.
    for (float v : {size.x, size.y, size.z})
        if (!std::isfinite(v) || v <= 0) return "size: expected three positive numbers";
    for (float v : {center.x, center.y, center.z})
        if (!std::isfinite(v)) return "center: expected three finite numbers";
    return {};
}

NavAreaVolume NavArea::WorldVolume() const {
    NavAreaVolume v;
    // Only the transform's heading is passed as rotation, and abs keeps a mirrored scale from
    // making the size negative.
    v.box = NavObstacleShape::Box(transform().LocalToWorldPoint(center),
                                  size * glm::abs(transform().worldScale()),
                                  math::Yaw(transform().forward()));
    v.area = static_cast<std::uint8_t>(area);
    return v;
}

}  // namespace hc
