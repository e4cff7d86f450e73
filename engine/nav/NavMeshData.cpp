/*
 * Cuts the gathered geometry into a grid of tiles, builds a Detour tile from each with a small
 * pool of threads, and answers queries on the result. Init has to come first: it fixes the bounds,
 * the tile grid and the per-tile triangle and solid lists that later steps index by z * tilesX_ +
 * x. Obstacle edits only record shapes and mark tiles dirty; the polygons change when
 * UpdateObstacles rebuilds those tiles from the kept lists. Queries share one Detour query object,
 * snap their input to the mesh first, and take an area mask that becomes a polygon flag filter.
 */
#include "engine/nav/NavMeshData.h"

#include "engine/log/Log.h"
#include "engine/nav/NavTileBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace hc {

namespace {

// Size of the search node pool. A search that runs out of nodes ends with the best partial route
// it has.
constexpr int kQueryNodes = 8192;
// Longest polygon corridor FindPath can hold. A longer one is cut, so its last polygon is not the
// goal and the path is reported as incomplete.
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 512;
// Detour needs at least this many salt bits in a 32-bit polygon ref.
constexpr int kMinSaltBits = 10;

// Smallest number of bits that can index v items: 1 gives 0, 5 gives 3, 8 gives 3. Expects v to be
// at most 2^31, the largest power the shift can reach.
int CeilLog2(unsigned v) {
    int bits = 0;
    while ((1u << bits) < v) ++bits;
    return bits;
}

// Detour polygon flags are 16 bits wide, so only the low 16 bits of the mask take part. A polygon
// passes when it shares at least one flag with the mask; a mask of 0 matches nothing.
dtQueryFilter MakeFilter(std::uint32_t areaMask) {
    dtQueryFilter f;
    f.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xFFFFu));
    f.setExcludeFlags(0);
    return f;
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Checks just the fields that the shape's kind uses: size for a box, radius and height otherwise.
// Zero, negative, infinite and NaN dimensions are refused before they can reach the float to int
// tile arithmetic.
bool ValidShape(const NavObstacleShape& s) {
    if (!Finite(s.center) || !std::isfinite(s.yaw)) return false;
    if (s.kind == NavObstacleShape::Kind::Box)
        return Finite(s.size) && s.size.x > 0 && s.size.y > 0 && s.size.z > 0;
    return std::isfinite(s.radius) && std::isfinite(s.height) && s.radius > 0 && s.height > 0;
}

}  // namespace

// FNV-1a over the raw bytes of the fields, so their order here is part of the result. A new
// setting that alters the mesh must be mixed in as well, or two different meshes would share a
// hash.
std::uint64_t NavMeshBuildSettings::Hash() const {
    const float f[] = {agentRadius, agentHeight, maxClimb,     maxSlope,
                       cellSize,    cellHeight,  minRegionArea};
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(f, sizeof f);
    mix(&tileSize, sizeof tileSize);
    return h;
}

// Fewer than two corners give 0. Corners (0,0,0), (3,0,4), (3,0,10) give 5 + 6 = 11.
float NavPath::Length() const {
    float len = 0;
    for (std::size_t i = 1; i < corners.size(); ++i)
        len += glm::length(corners[i] - corners[i - 1]);
    return len;
}

// The query points into the mesh, so it goes first. Either pointer may still be null when Init
// failed early, which both Detour functions accept. Freeing the mesh also frees the tile data it
// took over through DT_TILE_FREE_DATA.
NavMeshData::~NavMeshData() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

std::unique_ptr<NavMeshData> NavMeshData::Build(const NavGeometry& geometry,
                                                const NavMeshBuildSettings& settings,
                                                std::string* error) {
    const auto t0 = std::chrono::steady_clock::now();
    // The constructor is private, so std::make_unique cannot be used here. If Init fails, the
    // half-prepared object is destroyed on return.
    std::unique_ptr<NavMeshData> nav(new NavMeshData());
    if (!nav->Init(geometry, settings, error)) return nullptr;
    nav->BuildAllTiles();
    nav->buildSeconds_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return nav;
}

// Prepares everything except the tiles themselves. The order matters: bounds give the tile grid,
// the grid gives the bit split for Detour, and TilesTouching at the end reads settings_, geometry_
// and the tile counts.
bool NavMeshData::Init(const NavGeometry& geometry, const NavMeshBuildSettings& settings,
                       std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "navigation mesh: " + why;
        return false;
    };
    std::string why;
    if (!geometry.Validate(&why)) return fail(why);
    const NavMeshBuildSettings& s = settings;
    // Written as negated comparisons so that NaN fails too: NaN > 0 is false, and its negation
    // rejects the settings.
    if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentRadius >= 0) || !(s.agentHeight > 0) ||
        !(s.maxClimb >= 0) || !(s.maxSlope >= 0 && s.maxSlope < 90) || s.tileSize < 8 ||
        s.tileSize > 1024 || !(s.minRegionArea >= 0))
        return fail("build settings out of range");
    settings_ = settings;
    geometry_ = geometry;
    // Taken from the arguments, before the bounds below are adjusted, so it equals what CacheKey
    // gives a caller for the same input.
    key_ = CacheKey(geometry, settings);
    // Bounds left empty by the caller come from the vertices.
    if (!(geometry_.boundsMax.x > geometry_.boundsMin.x) ||
        !(geometry_.boundsMax.z > geometry_.boundsMin.z))
        geometry_.UpdateBounds();
    // Flat ground has no height of its own; this leaves at least one voxel layer to build in.
    geometry_.boundsMax.y = std::max(geometry_.boundsMax.y, geometry_.boundsMin.y + s.cellHeight);

    const float tw = nav_detail::TileWorldSize(s);
    const Vec3 extent = geometry_.boundsMax - geometry_.boundsMin;
    // Rounded up so that a partly filled last tile is kept, and at least 1. With 64 cells of 0.3 m
    // a tile is 19.2 m wide, so 100 m / 19.2 = 5.2 gives 6 tiles.
    tilesX_ = std::max(1, static_cast<int>(std::ceil(extent.x / tw)));
    tilesZ_ = std::max(1, static_cast<int>(std::ceil(extent.z / tw)));
    const int tileBits = CeilLog2(static_cast<unsigned>(tilesX_ * tilesZ_));
    // A polygon ref packs salt, tile and polygon into 32 bits. For 36 tiles, 6 tile bits leave 16
    // for polygons, or 65536 per tile; for 10000 tiles, 14 tile bits leave 8, or 256 per tile.
    const int polyBits = std::min(16, 32 - kMinSaltBits - tileBits);
    // At 16 tile bits there are still 6 polygon bits (64 polygons), so 65536 tiles is the largest
    // grid that fits.
    if (polyBits < 6)
        return fail(std::to_string(tilesX_ * tilesZ_) +
                    " tiles do not fit 32-bit polygon refs; raise tileSize");

    dtNavMeshParams params{};
    params.orig[0] = geometry_.boundsMin.x;
    params.orig[1] = geometry_.boundsMin.y;
    params.orig[2] = geometry_.boundsMin.z;
    params.tileWidth = tw;
    params.tileHeight = tw;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    mesh_ = dtAllocNavMesh();
    query_ = dtAllocNavMeshQuery();
    if (!mesh_ || !query_ || dtStatusFailed(mesh_->init(&params)))
        return fail("Detour mesh initialisation failed");
    if (dtStatusFailed(query_->init(mesh_, kQueryNodes))) return fail("Detour query init failed");

    // Bucket triangles by the tiles (border included) their bounds touch.
    tileTriangles_.assign(static_cast<std::size_t>(tilesX_ * tilesZ_), {});
    // Each tile is built with a margin of neighbouring ground, so a triangle near an edge has to
    // be listed in the tiles on both sides.
    const float border = nav_detail::BorderCells(s) * s.cellSize;
    const auto& v = geometry_.vertices;
    for (int t = 0; t < geometry_.TriangleCount(); ++t) {
        float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
        for (int k = 0; k < 3; ++k) {
            const float* p = &v[static_cast<std::size_t>(geometry_.indices[t * 3 + k]) * 3];
            minX = std::min(minX, p[0]);
            maxX = std::max(maxX, p[0]);
            minZ = std::min(minZ, p[2]);
            maxZ = std::max(maxZ, p[2]);
        }
        // With 20 m tiles and a 1 m border, a triangle from x = 20.5 to 21 gives floor(19.5 / 20)
        // = 0 and floor(22 / 20) = 1, so it is listed in both tiles although it lies in the
        // second. One outside the grid by more than the border gives a first index above the last,
        // and the loops skip it.
        const int x0 = std::max(0, (int)std::floor((minX - geometry_.boundsMin.x - border) / tw));
        const int x1 =
            std::min(tilesX_ - 1, (int)std::floor((maxX - geometry_.boundsMin.x + border) / tw));
        const int z0 = std::max(0, (int)std::floor((minZ - geometry_.boundsMin.z - border) / tw));
        const int z1 =
            std::min(tilesZ_ - 1, (int)std::floor((maxZ - geometry_.boundsMin.z + border) / tw));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                tileTriangles_[static_cast<std::size_t>(z * tilesX_ + x)].push_back(t);
    }
    // Solids belong to the geometry and are fixed from here on. They are kept apart from
    // obstacles_, which change at run time, so a tile rebuild passes both.
    tileSolids_.assign(static_cast<std::size_t>(tilesX_ * tilesZ_), {});
    for (const NavObstacleShape& solid : geometry_.solids) {
        const auto [sx0, sx1, sz0, sz1] = TilesTouching(solid);
        for (int z = sz0; z <= sz1; ++z)
            for (int x = sx0; x <= sx1; ++x)
                tileSolids_[static_cast<std::size_t>(z * tilesX_ + x)].push_back(solid);
    }
    return true;
}

// Workers share only the read-only inputs and the counter, and each result has its own slot, so no
// lock is needed. Tiles are added to the Detour mesh after the join, on the calling thread,
// because dtNavMesh is not made for concurrent changes.
void NavMeshData::BuildAllTiles() {
    const int count = tilesX_ * tilesZ_;
    std::vector<nav_detail::TileBuildResult> results(static_cast<std::size_t>(count));
    const std::vector<NavObstacleShape> noObstacles;
    const int maxPolys = mesh_->getParams()->maxPolys;
    std::atomic<int> next{0};
    auto worker = [&] {
        // The atomic increment hands out each tile index once, so a thread that draws cheap tiles
        // simply takes more of them.
        for (int i = next++; i < count; i = next++) {
            nav_detail::TileBuildInput in;
            in.geometry = &geometry_;
            in.settings = &settings_;
            in.triangles = &tileTriangles_[static_cast<std::size_t>(i)];
            in.obstacles = &noObstacles;
            in.solids = &tileSolids_[static_cast<std::size_t>(i)];
            in.tileX = i % tilesX_;
            in.tileZ = i / tilesX_;
            in.maxPolys = maxPolys;
            results[static_cast<std::size_t>(i)] = nav_detail::BuildTile(in);
        }
    };
    int threads = settings_.threads > 0 ? settings_.threads
                                        : static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0, which the clamp raises to 1. count is at least 1, so the
    // upper limit cannot fall below the lower one.
    threads = std::clamp(threads, 1, std::min(8, count));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread runs a worker too.
    for (int i = 1; i < threads; ++i) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();

    // A tile that fails leaves a hole in its own area only; the rest of the city stays usable.
    for (int i = 0; i < count; ++i) {
        auto& r = results[static_cast<std::size_t>(i)];
        if (!r.error.empty())
            Log::Write(LogLevel::Warning, "navigation mesh: tile (" + std::to_string(i % tilesX_) +
                                              ", " + std::to_string(i / tilesX_) +
                                              ") left empty: " + r.error);
        if (!r.data) continue;
        // On success the mesh owns the data and frees it with the tile. On failure ownership stays
        // here, hence the dtFree.
        if (dtStatusFailed(mesh_->addTile(r.data, r.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(r.data);
            Log::Write(LogLevel::Warning,
                       "navigation mesh: Detour refused tile " + std::to_string(i));
        }
    }
}

std::optional<NavHit> NavMeshData::NearestPoint(const Vec3& point, float maxDistance,
                                                std::uint32_t areaMask) const {
    if (!Finite(point) || !(maxDistance >= 0)) return std::nullopt;
    // An unbounded search is limited to the mesh size; Detour needs finite extents.
    const float diag = glm::length(geometry_.boundsMax - geometry_.boundsMin) + 1.0f;
    // The mesh diagonal plus the distance from the point to one corner of the bounds reaches the
    // whole mesh from anywhere, so an infinite maxDistance becomes a finite box without losing
    // hits.
    const float reach = std::min(maxDistance, diag + glm::length(point - geometry_.boundsMin));
    const float ext[3] = {reach, reach, reach};
    const dtQueryFilter filter = MakeFilter(areaMask);
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success with a zero ref when the box holds no matching polygon, so both have
    // to be checked.
    if (dtStatusFailed(query_->findNearestPoly(&point.x, ext, &filter, &ref, nearest)) || !ref)
        return std::nullopt;
    NavHit hit;
    hit.position = Vec3{nearest[0], nearest[1], nearest[2]};
    hit.distance = glm::length(hit.position - point);
    // The search area is a box, whose corners lie further away than maxDistance. With a limit of
    // 2, a point offset by (1.5, 0, 1.5) is inside the box but 2.12 away, and is refused.
    if (hit.distance > maxDistance) return std::nullopt;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // The unchecked lookup is enough because the ref was returned by the query just above and no
    // tile has changed since.
    mesh_->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
    hit.area = poly->getArea();
    return hit;
}

// Recomputes only when the revision differs from the one the cached box was made for. It writes
// bounds_ although it is const, so it falls under the same one-thread rule as the queries. When
// there are no vertices, lo and hi are left untouched.
bool NavMeshData::VertexBounds(Vec3& lo, Vec3& hi) const {
    Bounds& b = bounds_;
    if (!b.known || b.revision != revision_) {
        // The same vertices as Triangles() gives, without building the triangles.
        b = Bounds{true, false, revision_, Vec3{0}, Vec3{0}};
        auto add = [&b](const float* p) {
            const Vec3 v{p[0], p[1], p[2]};
            // The first vertex sets both corners, so a mesh far from the origin does not get the
            // origin pulled into its box.
            b.lo = b.any ? glm::min(b.lo, v) : v;
            b.hi = b.any ? glm::max(b.hi, v) : v;
            b.any = true;
        };
        // The const pointer is needed: Detour's public getTile is the const overload, and the
        // non-const one is private.
        const dtNavMesh* mesh = mesh_;
        for (int i = 0; i < mesh->getMaxTiles(); ++i) {
            const dtMeshTile* tile = mesh->getTile(i);
            if (!tile || !tile->header) continue;
            for (int v = 0; v < tile->header->vertCount; ++v) add(&tile->verts[v * 3]);
            for (int p = 0; p < tile->header->polyCount; ++p) {
                // Off-mesh connections are links without a surface and have no entry in
                // detailMeshes, so they must be skipped before it is indexed.
                if (tile->polys[p].getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
                const dtPolyDetail& pd = tile->detailMeshes[p];
                for (int v = 0; v < pd.vertCount; ++v)
                    add(&tile->detailVerts[(pd.vertBase + v) * 3]);
            }
        }
    }
    if (!b.any) return false;
    lo = b.lo;
    hi = b.hi;
    return true;
}

// Appends the polygon corners of a tile first, then the extra detail vertices of each polygon, and
// indexes into both. Vertices are not merged across tiles, so points on a shared border appear
// more than once.
NavTriangulation NavMeshData::Triangles() const {
    NavTriangulation out;
    const dtNavMesh* mesh = mesh_;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (!tile || !tile->header) continue;
        const int tileBase = static_cast<int>(out.vertices.size());
        for (int v = 0; v < tile->header->vertCount; ++v) {
            const float* p = &tile->verts[v * 3];
            out.vertices.emplace_back(p[0], p[1], p[2]);
        }
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            const dtPolyDetail& pd = tile->detailMeshes[p];
            const int detailBase = static_cast<int>(out.vertices.size());
            for (int v = 0; v < pd.vertCount; ++v) {
                const float* q = &tile->detailVerts[(pd.vertBase + v) * 3];
                out.vertices.emplace_back(q[0], q[1], q[2]);
            }
            for (int j = 0; j < pd.triCount; ++j) {
                const unsigned char* t = &tile->detailTris[(pd.triBase + j) * 4];
                // Detail triangles are four bytes: three vertex numbers, then edge flags that are
                // not used here. Numbers below poly.vertCount name the polygon's own corners, the
                // rest its detail vertices. In a polygon of 4 corners, 2 means tileBase +
                // poly.verts[2] and 6 means detailBase + 2.
                for (int k = 0; k < 3; ++k)
                    out.indices.push_back(t[k] < poly.vertCount
                                              ? tileBase + poly.verts[t[k]]
                                              : detailBase + (t[k] - poly.vertCount));
                out.areas.push_back(poly.getArea());
            }
        }
    }
    return out;
}

// Snaps both ends to the mesh, finds a corridor of polygons between them, then pulls a straight
// line through that corridor to get the corners.
NavPath NavMeshData::FindPath(const Vec3& start, const Vec3& end, std::uint32_t areaMask) const {
    NavPath out;
    if (!Finite(start) || !Finite(end)) return out;
    const dtQueryFilter filter = MakeFilter(areaMask);
    // Half extents, so the search reaches this far to either side of the point.
    const float ext[3] = {2, 4, 2};
    dtPolyRef startRef = 0, endRef = 0;
    float spos[3], epos[3];
    query_->findNearestPoly(&start.x, ext, &filter, &startRef, spos);
    query_->findNearestPoly(&end.x, ext, &filter, &endRef, epos);
    if (!startRef || !endRef) return out;
    std::vector<dtPolyRef> path(kMaxPathPolys);
    int n = 0;
    query_->findPath(startRef, endRef, spos, epos, &filter, path.data(), &n, kMaxPathPolys);
    if (n == 0) return out;
    // When the goal cannot be reached, Detour returns the corridor to the polygon that came
    // closest to it, so the last entry tells the two cases apart.
    out.complete = path[static_cast<std::size_t>(n - 1)] == endRef;
    // Moves the end onto the last polygon reached; otherwise the straight line would aim at a
    // point outside the corridor.
    if (!out.complete)
        query_->closestPointOnPoly(path[static_cast<std::size_t>(n - 1)], epos, epos, nullptr);
    std::vector<float> corners(kMaxCorners * 3);
    int count = 0;
    query_->findStraightPath(spos, epos, path.data(), n, corners.data(), nullptr, nullptr, &count,
                             kMaxCorners);
    for (int i = 0; i < count; ++i)
        out.corners.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    return out;
}

std::optional<NavHit> NavMeshData::CastRay(const Vec3& start, const Vec3& end,
                                           std::uint32_t areaMask) const {
    if (!Finite(start) || !Finite(end)) return std::nullopt;
    const dtQueryFilter filter = MakeFilter(areaMask);
    const float ext[3] = {2, 4, 2};
    dtPolyRef startRef = 0;
    float spos[3];
    query_->findNearestPoly(&start.x, ext, &filter, &startRef, spos);
    if (!startRef) {
        // Starting off the mesh counts as blocked right where it starts.
        NavHit hit;
        // Distance and area keep their defaults of 0.
        hit.position = start;
        return hit;
    }
    float t = 0, normal[3];
    std::vector<dtPolyRef> path(256);
    int n = 0;
    query_->raycast(startRef, spos, &end.x, &filter, &t, normal, path.data(), &n, 256);
    // Detour sets t to FLT_MAX when the ray meets no wall before the end; otherwise t is the
    // fraction of the way covered.
    if (t == FLT_MAX) return std::nullopt;
    NavHit hit;
    const Vec3 s{spos[0], spos[1], spos[2]};
    // Measured from the snapped start: from (0,0,0) toward (10,0,0), t = 0.3 gives (3,0,0).
    hit.position = s + (end - s) * t;
    // The Detour ray ignores height, so the interpolated y can float above or sink below the
    // floor. It is replaced by the height of the last polygon crossed, and kept when that lookup
    // fails.
    float h = hit.position.y;
    if (n > 0 && dtStatusSucceed(query_->getPolyHeight(path[static_cast<std::size_t>(n - 1)],
                                                       &hit.position.x, &h)))
        hit.position.y = h;
    hit.distance = glm::length(hit.position - s);
    if (n > 0) {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        mesh_->getTileAndPolyByRefUnsafe(path[static_cast<std::size_t>(n - 1)], &tile, &poly);
        hit.area = poly->getArea();
    }
    return hit;
}

// Uses the same grid and border as the triangle lists. The result is clamped to the grid, and a
// shape outside it yields a first index above the last, so callers' loops run zero times.
std::array<int, 4> NavMeshData::TilesTouching(const NavObstacleShape& shape) const {
    const float tw = nav_detail::TileWorldSize(settings_);
    const float border = nav_detail::BorderCells(settings_) * settings_.cellSize;
    const Vec3 h = shape.HalfBounds();
    const Vec3 o = geometry_.boundsMin;
    // floor, not a plain cast: -0.5 has to become -1, whereas a cast gives 0 and would count a
    // shape beside the grid as touching its first column.
    auto cell = [&](float v) { return static_cast<int>(std::floor(v / tw)); };
    return {std::max(0, cell(shape.center.x - h.x - o.x - border)),
            std::min(tilesX_ - 1, cell(shape.center.x + h.x - o.x + border)),
            std::max(0, cell(shape.center.z - h.z - o.z - border)),
            std::min(tilesZ_ - 1, cell(shape.center.z + h.z - o.z + border))};
}

// The set merges repeats, so a tile touched by several edits is rebuilt once per update.
void NavMeshData::MarkTilesDirty(const NavObstacleShape& shape) {
    const auto [x0, x1, z0, z1] = TilesTouching(shape);
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) dirtyTiles_.insert({x, z});
}

// An unusable shape gives -1. Valid ids start at 1 and count up, so the id of a removed obstacle
// is not handed out again.
NavObstacleId NavMeshData::AddObstacle(const NavObstacleShape& shape) {
    if (!ValidShape(shape)) return -1;
    const NavObstacleId id = nextObstacle_++;
    obstacles_[id] = shape;
    MarkTilesDirty(shape);
    return id;
}

// Marks the tiles under both the old and the new shape: the old ones must get their floor back,
// the new ones must be carved. An invalid shape also returns false and leaves the obstacle as it
// was.
bool NavMeshData::MoveObstacle(NavObstacleId id, const NavObstacleShape& shape) {
    auto it = obstacles_.find(id);
    if (it == obstacles_.end() || !ValidShape(shape)) return false;
    MarkTilesDirty(it->second);
    it->second = shape;
    MarkTilesDirty(shape);
    return true;
}

bool NavMeshData::RemoveObstacle(NavObstacleId id) {
    auto it = obstacles_.find(id);
    if (it == obstacles_.end()) return false;
    MarkTilesDirty(it->second);
    obstacles_.erase(it);
    return true;
}

// Rebuilds each dirty tile from its triangles, its solids and the obstacles now on it. Replacing a
// tile invalidates polygon refs into it, so refs must not be kept across this call.
int NavMeshData::UpdateObstacles() {
    if (dirtyTiles_.empty()) return 0;
    const float tw = nav_detail::TileWorldSize(settings_);
    const float border = nav_detail::BorderCells(settings_) * settings_.cellSize;
    int rebuilt = 0;
    for (auto [x, z] : dirtyTiles_) {
        const float minX = geometry_.boundsMin.x + x * tw - border;
        const float maxX = geometry_.boundsMin.x + (x + 1) * tw + border;
        const float minZ = geometry_.boundsMin.z + z * tw - border;
        const float maxZ = geometry_.boundsMin.z + (z + 1) * tw + border;
        // Takes in the obstacles that did not change as well, because the tile is built afresh and
        // would otherwise lose their holes.
        std::vector<NavObstacleShape> touching;
        for (const auto& [id, o] : obstacles_) {
            const Vec3 h = o.HalfBounds();
            if (o.center.x + h.x >= minX && o.center.x - h.x <= maxX && o.center.z + h.z >= minZ &&
                o.center.z - h.z <= maxZ)
                touching.push_back(o);
        }
        nav_detail::TileBuildInput in;
        in.geometry = &geometry_;
        in.settings = &settings_;
        in.triangles = &tileTriangles_[static_cast<std::size_t>(z * tilesX_ + x)];
        in.obstacles = &touching;
        in.solids = &tileSolids_[static_cast<std::size_t>(z * tilesX_ + x)];
        in.tileX = x;
        in.tileZ = z;
        in.maxPolys = mesh_->getParams()->maxPolys;
        nav_detail::TileBuildResult r = nav_detail::BuildTile(in);
        // A tile that fails to rebuild keeps its old polygons rather than leaving a hole.
        if (!r.error.empty()) {
            Log::Write(LogLevel::Warning, "navigation mesh: tile (" + std::to_string(x) + ", " +
                                              std::to_string(z) + ") not re-carved: " + r.error);
            continue;
        }
        // Detour refuses a second tile at an occupied grid position, so the old one has to go
        // first. The null outputs are fine because the mesh owns that data and frees it.
        if (dtTileRef old = mesh_->getTileRefAt(x, z, 0)) mesh_->removeTile(old, nullptr, nullptr);
        if (r.data && dtStatusFailed(mesh_->addTile(r.data, r.size, DT_TILE_FREE_DATA, 0, nullptr)))
            dtFree(r.data);
        // Counts tiles whose build gave no data too; these are now empty, for example when
        // obstacles cover all of their floor.
        ++rebuilt;
    }
    // Failed tiles are cleared as well, so they are tried again only after another obstacle change
    // touches them.
    dirtyTiles_.clear();
    // Makes VertexBounds drop its cached box on the next call.
    ++revision_;
    return rebuilt;
}

int NavMeshData::TileCount() const {
    int n = 0;
    const dtNavMesh* mesh = mesh_;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        // getMaxTiles counts slots, not tiles; a free slot has no header.
        if (tile && tile->header) ++n;
    }
    return n;
}

// Counts Detour polygons, which may each hold several of the triangles that Triangles() returns.
int NavMeshData::PolygonCount() const {
    int n = 0;
    const dtNavMesh* mesh = mesh_;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (tile && tile->header) n += tile->header->polyCount;
    }
    return n;
}

}  // namespace hc
