#pragma once
// Triangle soup the navigation mesh is built from: the scene's walkable (and blocking) geometry.
#include "engine/math/Math.h"
#include "engine/nav/NavObstacle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hc {

// Area ids carried by triangles and by the built polygons.
namespace nav {
inline constexpr std::uint8_t kNotWalkable = 0;          // blocks and is never walked on
inline constexpr std::uint8_t kWalkable = 1;             // the default walkable area
inline constexpr std::uint8_t kMaxArea = 16;             // areas 1..16 map to mask bits 0..15
inline constexpr std::uint32_t kAllAreas = 0xFFFFFFFFu;  // area mask accepting every area
// Mask bit of one area id (1 -> 1, 2 -> 2, 3 -> 4, ...); 0 for ids outside 1..16.
inline constexpr std::uint32_t AreaBit(int area) {
    return area >= 1 && area <= kMaxArea ? 1u << (area - 1) : 0u;
}
}  // namespace nav

// A box (turned about +Y) whose walkable floor is given another area id after the build; the
// floors inside it keep their height, only their area changes. Used to tell roads from
// sidewalks on ground that is one collider. Later volumes win where they overlap.
struct NavAreaVolume {
    NavObstacleShape box;  // kind Box
    std::uint8_t area = nav::kWalkable;
};

// World-space triangles in metres with one area id each (0 = not walkable, 1 = walkable, 2..16
// are extra areas selected by area masks). Upward faces are walkable only when wound so that
// cross(b - a, c - a) points up; the helpers below take care of that.
struct NavGeometry {
    std::vector<float> vertices;      // x, y, z per vertex
    std::vector<int> indices;         // three vertex indices per triangle
    std::vector<std::uint8_t> areas;  // one area id per triangle
    // Closed volumes (boxes) whose inside is solid. Voxelisation only sees surfaces, so without
    // these the floor inside a tall closed building would be walkable.
    std::vector<NavObstacleShape> solids;
    // Area volumes applied in order over the built floor (see NavAreaVolume).
    std::vector<NavAreaVolume> areaVolumes;
    Vec3 boundsMin{0, 0, 0};  // axis-aligned bounds of all vertices (see UpdateBounds)
    Vec3 boundsMax{0, 0, 0};

    int VertexCount() const { return static_cast<int>(vertices.size() / 3); }
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }

    // Appends one vertex and returns its index.
    int AddVertex(const Vec3& v);
    // Appends a triangle a, b, c as given (no re-winding).
    void AddTriangle(int a, int b, int c, std::uint8_t area);
    // Horizontal rectangle at height y from min to max (x, z), wound to face up.
    void AddGround(float minX, float minZ, float maxX, float maxZ, float y, std::uint8_t area);
    // Box given by its centre and full size, turned by yaw degrees about +Y, faces wound
    // outward. The top face gets `topArea`, the sides and bottom `kNotWalkable`; `solid` also
    // records it in `solids` so nothing inside it is walkable.
    void AddBox(const Vec3& center, const Vec3& size, std::uint8_t topArea, float yawDegrees = 0,
                bool solid = true);
    // Recomputes boundsMin/boundsMax from the vertices (zero when empty).
    void UpdateBounds();
    // Checks indices, area ids and vertex values; false with a reason when the soup is unusable.
    bool Validate(std::string* error) const;
    // 64-bit FNV-1a hash of vertices, indices, areas, solids and area volumes (detects a stale
    // cached mesh).
    std::uint64_t Hash() const;
};

}  // namespace hc
