/*
 * Collects world-space triangles, solid boxes and area volumes into flat arrays for the navigation
 * build, then checks and fingerprints them. The Add helpers append only, so a vertex index once
 * handed out stays valid while more shapes are added. Bounds are not kept up to date by those
 * helpers: UpdateBounds has to run after the last vertex. Validate and Hash read the arrays
 * without changing them, and neither looks at the bounds.
 */
#include "engine/nav/NavGeometry.h"

#include <cmath>
#include <cstring>
#include <string>

namespace hc {

namespace {

// Folds `size` bytes into the running hash `h` and returns it, so calls chain by passing the last
// result back in. Each byte is xored in before the multiply, which makes the result depend on byte
// order; a size of 0 returns `h` unchanged.
std::uint64_t Fnv(std::uint64_t h, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

int NavGeometry::AddVertex(const Vec3& v) {
    vertices.insert(vertices.end(), {v.x, v.y, v.z});
    return VertexCount() - 1;
}

void NavGeometry::AddTriangle(int a, int b, int c, std::uint8_t area) {
    indices.insert(indices.end(), {a, b, c});
    areas.push_back(area);
}

void NavGeometry::AddGround(float minX, float minZ, float maxX, float maxZ, float y,
                            std::uint8_t area) {
    // cross(b - a, c - a) must point up: (0,0,0) -> (0,0,1) -> (1,0,0) does.
    int a = AddVertex({minX, y, minZ});
    // With min below max, b - a is (0, 0, dz) and c - a is (dx, 0, dz), whose cross product is (0,
    // dz * dx, 0), so it points up. Swapping min and max on just one axis would turn the rectangle
    // face down.
    int b = AddVertex({minX, y, maxZ});
    int c = AddVertex({maxX, y, maxZ});
    int d = AddVertex({maxX, y, minZ});
    AddTriangle(a, b, c, area);
    AddTriangle(a, c, d, area);
}

void NavGeometry::AddBox(const Vec3& center, const Vec3& size, std::uint8_t topArea,
                         float yawDegrees, bool solid) {
    if (solid) solids.push_back(NavObstacleShape::Box(center, size, yawDegrees));
    const Vec3 h = size * 0.5f;
    const Quat q = math::AngleAxis(yawDegrees, math::kUp);
    int base = VertexCount();
    // The bits of i pick the side on each axis: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5
    // (binary 101) is therefore +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        Vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        AddVertex(center + q * local);
    }
    // Each face as four corner ids; the winding is fixed below from the face's outward normal.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    // Face 3 uses corners 2, 3, 7 and 6, the four with the y bit set. Yaw turns about +Y only, so
    // that face stays on top.
    const bool isTop[6] = {false, false, false, true, false, false};
    auto vertex = [&](int i) {
        const float* p = &vertices[static_cast<std::size_t>(base + i) * 3];
        return Vec3{p[0], p[1], p[2]};
    };
    for (int f = 0; f < 6; ++f) {
        int a = faces[f][0], b = faces[f][1], c = faces[f][2], d = faces[f][3];
        Vec3 faceCenter = (vertex(a) + vertex(b) + vertex(c) + vertex(d)) * 0.25f;
        Vec3 n = glm::cross(vertex(b) - vertex(a), vertex(c) - vertex(a));
        // Swapping b and d reverses the winding around a. Face 0 lists 0, 1, 3, whose normal
        // points to +z while the face lies on the -z side, so it is emitted as 0, 2, 3 and 0, 3,
        // 1.
        if (glm::dot(n, faceCenter - center) < 0) std::swap(b, d);
        std::uint8_t area = isTop[f] ? topArea : nav::kNotWalkable;
        AddTriangle(base + a, base + b, base + c, area);
        AddTriangle(base + a, base + c, base + d, area);
    }
}

void NavGeometry::UpdateBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = Vec3{0, 0, 0};
        return;
    }
    // Starts from the first vertex, not from zero, so geometry far from the origin does not get
    // bounds stretched back to it.
    boundsMin = Vec3{vertices[0], vertices[1], vertices[2]};
    boundsMax = boundsMin;
    for (std::size_t i = 0; i + 2 < vertices.size(); i += 3) {
        Vec3 v{vertices[i], vertices[i + 1], vertices[i + 2]};
        boundsMin = glm::min(boundsMin, v);
        boundsMax = glm::max(boundsMax, v);
    }
}

// Stops at the first fault and describes it in `error`, which may be null. The array lengths are
// checked first because the later checks divide by 3 to count vertices and triangles.
bool NavGeometry::Validate(std::string* error) const {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (vertices.size() % 3 != 0) return fail("vertex array length is not a multiple of 3");
    if (indices.size() % 3 != 0) return fail("index array length is not a multiple of 3");
    if (areas.size() != indices.size() / 3)
        return fail("expected one area id per triangle, got " + std::to_string(areas.size()) +
                    " for " + std::to_string(indices.size() / 3) + " triangles");
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (!std::isfinite(vertices[i]))
            return fail("vertex " + std::to_string(i / 3) + " is not a finite number");
    const int nv = VertexCount();
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (indices[i] < 0 || indices[i] >= nv)
            return fail("triangle " + std::to_string(i / 3) + " refers to vertex " +
                        std::to_string(indices[i]) + " of " + std::to_string(nv));
    for (std::size_t i = 0; i < areas.size(); ++i)
        if (areas[i] > nav::kMaxArea)
            return fail("triangle " + std::to_string(i) + " has area " + std::to_string(areas[i]) +
                        ", expected 0.." + std::to_string(nav::kMaxArea));
    for (std::size_t i = 0; i < solids.size(); ++i) {
        const NavObstacleShape& o = solids[i];
        const bool finite =
            std::isfinite(o.center.x) && std::isfinite(o.center.y) && std::isfinite(o.center.z) &&
            std::isfinite(o.size.x) && std::isfinite(o.size.y) && std::isfinite(o.size.z) &&
            std::isfinite(o.yaw) && std::isfinite(o.radius) && std::isfinite(o.height);
        if (!finite) return fail("solid " + std::to_string(i) + " is not finite");
    }
    for (std::size_t i = 0; i < areaVolumes.size(); ++i) {
        const NavAreaVolume& v = areaVolumes[i];
        const NavObstacleShape& b = v.box;
        const bool finite = std::isfinite(b.center.x) && std::isfinite(b.center.y) &&
                            std::isfinite(b.center.z) && std::isfinite(b.size.x) &&
                            std::isfinite(b.size.y) && std::isfinite(b.size.z) &&
                            std::isfinite(b.yaw);
        if (!finite) return fail("area volume " + std::to_string(i) + " is not finite");
        // Stricter than for triangles: area 0 is refused here, so a volume can re-label floor but
        // not mark it as not walkable.
        if (v.area < 1 || v.area > nav::kMaxArea)
            return fail("area volume " + std::to_string(i) + " has area " + std::to_string(v.area) +
                        ", expected 1.." + std::to_string(nav::kMaxArea));
    }
    return true;
}

std::uint64_t NavGeometry::Hash() const {
    std::uint64_t h = 14695981039346656037ull;
    // Hashing the lengths first keeps apart soups whose bytes would run together the same way when
    // one array ends and the next begins.
    const std::uint64_t counts[4] = {vertices.size(), indices.size(), areas.size(), solids.size()};
    h = Fnv(h, counts, sizeof counts);
    h = Fnv(h, vertices.data(), vertices.size() * sizeof(float));
    h = Fnv(h, indices.data(), indices.size() * sizeof(int));
    h = Fnv(h, areas.data(), areas.size());
    for (const NavObstacleShape& o : solids) {
        // Copied into a plain float array so that only these values are hashed and no struct
        // padding gets in. Bit patterns count, so 0.0 and -0.0 give different hashes.
        const float f[9] = {o.center.x, o.center.y, o.center.z, o.size.x, o.size.y,
                            o.size.z,   o.yaw,      o.radius,   o.height};
        const int kind = static_cast<int>(o.kind);
        h = Fnv(h, f, sizeof f);
        h = Fnv(h, &kind, sizeof kind);
    }
    // Left out when there are none, so that meshes cached before area volumes stay valid.
    for (const NavAreaVolume& v : areaVolumes) {
        const NavObstacleShape& o = v.box;
        const float f[7] = {o.center.x, o.center.y, o.center.z, o.size.x,
                            o.size.y,   o.size.z,   o.yaw};
        h = Fnv(h, f, sizeof f);
        h = Fnv(h, &v.area, sizeof v.area);
    }
    return h;
}

}  // namespace hc
