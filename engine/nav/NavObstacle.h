#pragma once
// Shape of a navigation obstacle: a volume carved out of the navigation mesh.
#include "engine/math/Math.h"

namespace hc {

// A box (optionally turned about +Y) or an upright cylinder, in world metres. Walkable surface
// inside the volume, widened by the agent radius, is cut out of the mesh.
struct NavObstacleShape {
    enum class Kind { Box, Cylinder };
    Kind kind = Kind::Box;
    Vec3 center{0, 0, 0};  // centre of the volume
    Vec3 size{1, 1, 1};    // box: full size along its own axes
    float yaw = 0;         // box: heading in degrees about +Y
    float radius = 0.5f;   // cylinder radius
    float height = 2.0f;   // cylinder full height

    // A box of full size `size` centred at `center`, turned by `yawDegrees` about +Y.
    static NavObstacleShape Box(const Vec3& center, const Vec3& size, float yawDegrees = 0) {
        NavObstacleShape s;
        s.kind = Kind::Box;
        s.center = center;
        s.size = size;
        s.yaw = yawDegrees;
        return s;
    }
    // An upright cylinder centred at `center`.
    static NavObstacleShape Cylinder(const Vec3& center, float radius, float height) {
        NavObstacleShape s;
        s.kind = Kind::Cylinder;
        s.center = center;
        s.radius = radius;
        s.height = height;
        return s;
    }
    // Half extents of the shape's world-space axis-aligned bounds.
    Vec3 HalfBounds() const {
        if (kind == Kind::Cylinder) return {radius, height * 0.5f, radius};
        const float c = std::abs(std::cos(yaw * math::kDeg2Rad));
        const float s = std::abs(std::sin(yaw * math::kDeg2Rad));
        return {0.5f * (size.x * c + size.z * s), size.y * 0.5f, 0.5f * (size.x * s + size.z * c)};
    }
};

// Handle of an obstacle in a NavMeshData; negative means none.
using NavObstacleId = int;

}  // namespace hc
