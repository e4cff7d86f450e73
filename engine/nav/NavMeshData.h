#pragma once
// Tiled navigation mesh built with Recast from triangle soup, queried with Detour.
#include "engine/math/Math.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavObstacle.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;

namespace hc {

// How the mesh is voxelised and which agent it is built for. Lengths in metres.
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;    // clearance kept from walls and edges
    float agentHeight = 2.0f;    // minimum free height above the floor
    float maxClimb = 0.4f;       // highest step an agent walks up
    float maxSlope = 45.0f;      // steepest walkable slope in degrees
    float cellSize = 0.3f;       // horizontal voxel size
    float cellHeight = 0.2f;     // vertical voxel size
    int tileSize = 64;           // tile side in cells (tile = tileSize * cellSize metres)
    float minRegionArea = 2.0f;  // islands smaller than this many square metres are dropped
    int threads = 0;             // build workers; 0 = one per hardware thread (at most 8)

    // Hash of every field that changes the built mesh (threads excluded).
    std::uint64_t Hash() const;
};

// A point found on the mesh.
struct NavHit {
    Vec3 position{0, 0, 0};  // point on the mesh surface
    float distance = 0;      // distance from the query point (or along the ray) in metres
    int area = 0;            // area id of the polygon it lies on
};

// The mesh surface as triangles (detail triangles, so heights follow the floor).
struct NavTriangulation {
    std::vector<Vec3> vertices;
    std::vector<int> indices;  // three per triangle
    std::vector<int> areas;    // one area id per triangle
};

// A path as the corners of the straight line route, start and end included.
struct NavPath {
    std::vector<Vec3> corners;
    bool complete = false;  // false when the end was unreachable and the path stops short
    // Sum of the segment lengths in metres.
    float Length() const;
};

// A built navigation mesh. Queries are for one thread at a time (they share one search).
class NavMeshData {
  public:
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    // Builds the mesh; nullptr with a reason in `error` when the geometry is unusable or the
    // area is too large for 32-bit polygon refs at this tile size. A single tile that cannot be
    // built is left empty with a logged warning.
    static std::unique_ptr<NavMeshData> Build(const NavGeometry& geometry,
                                              const NavMeshBuildSettings& settings = {},
                                              std::string* error = nullptr);
    // Loads a mesh saved by Save for this geometry and these settings; nullptr with a reason
    // naming the file and the byte offset when it is missing, stale or damaged.
    static std::unique_ptr<NavMeshData> Load(const std::string& path, const NavGeometry& geometry,
                                             const NavMeshBuildSettings& settings,
                                             std::string* error = nullptr);
    // Loads the cache at `path`; when it is stale or damaged logs one warning (hc::Log) naming
    // the file and the fault, rebuilds and rewrites it. A missing cache is built and written
    // without a warning. nullptr (with one error logged) only when the build itself fails.
    static std::unique_ptr<NavMeshData> LoadOrBuild(const std::string& path,
                                                    const NavGeometry& geometry,
                                                    const NavMeshBuildSettings& settings = {});
    // Writes the mesh as built from the geometry (obstacle carving is left out: obstacles are
    // run-time state); false with a reason on I/O errors.
    bool Save(const std::string& path, std::string* error = nullptr) const;

    // Nearest point on the mesh within `maxDistance` of `point` on polygons whose area bit is in
    // `areaMask` (see nav::AreaBit); nothing when there is none.
    std::optional<NavHit> NearestPoint(const Vec3& point, float maxDistance,
                                       std::uint32_t areaMask = nav::kAllAreas) const;
    // Every triangle of the mesh surface.
    NavTriangulation Triangles() const;
    // The corners of the box around every vertex of Triangles(); false when there is none.
    // Kept until tiles are replaced.
    bool VertexBounds(Vec3& lo, Vec3& hi) const;
    // Shortest path between the mesh points nearest to start and end (searched within 2 m
    // sideways, 4 m up and down); empty corners when either is off the mesh.
    NavPath FindPath(const Vec3& start, const Vec3& end,
                     std::uint32_t areaMask = nav::kAllAreas) const;
    // Walks the mesh surface in a straight line from start toward end; the hit is where the
    // line leaves the mesh (distance from the start). Nothing when end is reached; a start off
    // the mesh is a hit at the start.
    std::optional<NavHit> CastRay(const Vec3& start, const Vec3& end,
                                  std::uint32_t areaMask = nav::kAllAreas) const;

    // Adds an obstacle; it is carved out at the next UpdateObstacles.
    NavObstacleId AddObstacle(const NavObstacleShape& shape);
    // Moves or reshapes an obstacle; false for an unknown id.
    bool MoveObstacle(NavObstacleId id, const NavObstacleShape& shape);
    // Removes an obstacle; false for an unknown id.
    bool RemoveObstacle(NavObstacleId id);
    // Rebuilds the tiles touched by obstacle changes since the last call; returns their count.
    int UpdateObstacles();
    // Number of live obstacles.
    int ObstacleCount() const { return static_cast<int>(obstacles_.size()); }

    // Tiles holding polygons.
    int TileCount() const;
    // Polygons over all tiles.
    int PolygonCount() const;
    // Seconds the last full build or load took.
    double BuildSeconds() const { return buildSeconds_; }
    // Bumped every time tiles are replaced (obstacle carving).
    std::uint64_t Revision() const { return revision_; }
    const NavMeshBuildSettings& Settings() const { return settings_; }

    // The underlying Detour mesh (for NavCrowd and debugging); owned by this object.
    dtNavMesh* DetourMesh() const { return mesh_; }

    // Hash written in caches: geometry, settings and format version together.
    static std::uint64_t CacheKey(const NavGeometry& geometry,
                                  const NavMeshBuildSettings& settings);

  private:
    NavMeshData() = default;
    bool Init(const NavGeometry& geometry, const NavMeshBuildSettings& settings,
              std::string* error);
    void BuildAllTiles();
    void MarkTilesDirty(const NavObstacleShape& shape);
    // Tiles (border included) whose area the shape's bounds touch: x0, x1, z0, z1 inclusive.
    std::array<int, 4> TilesTouching(const NavObstacleShape& shape) const;

    NavMeshBuildSettings settings_;
    NavGeometry geometry_;
    int tilesX_ = 0, tilesZ_ = 0;
    std::vector<std::vector<int>> tileTriangles_;            // triangle ids touching each tile
    std::vector<std::vector<NavObstacleShape>> tileSolids_;  // solid volumes touching each tile
    std::map<NavObstacleId, NavObstacleShape> obstacles_;
    std::set<std::pair<int, int>> dirtyTiles_;
    NavObstacleId nextObstacle_ = 1;
    std::uint64_t revision_ = 0;
    std::uint64_t key_ = 0;  // CacheKey of the input
    struct Bounds {
        bool known = false, any = false;
        std::uint64_t revision = 0;
        Vec3 lo{0}, hi{0};
    };
    mutable Bounds bounds_;
    double buildSeconds_ = 0;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
};

}  // namespace hc
