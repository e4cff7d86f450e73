/*
 * Turns the triangles of one grid tile into the byte block Detour loads as a tile. BuildTile takes
 * them through Recast in stages that feed the next: voxels, compact floors, cut and eroded areas,
 * regions, contours, polygons and height detail. A tile with nothing walkable comes back with null
 * data and no error; a failed stage sets error. On success the caller owns data and frees it with
 * dtFree, unless it hands it over to Detour.
 */
#include "engine/nav/NavTileBuilder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace hc::nav_detail {

namespace {

// Recast objects have their own free functions; with these deleters an early return in BuildTile
// releases what was allocated so far.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

float HalfHeight(const NavObstacleShape& o) {
    return o.kind == NavObstacleShape::Kind::Box ? o.size.y * 0.5f : o.height * 0.5f;
}

// Gives every floor whose height lies in [ymin, ymax] inside the shape's footprint the area
// (RC_NULL_AREA clears it).
void MarkVolume(rcContext* ctx, const NavObstacleShape& o, float ymin, float ymax,
                rcCompactHeightfield& chf, unsigned char area = RC_NULL_AREA) {
    // Recast wants a bottom and a height here, so the vertical range comes from ymin and ymax
    // alone and the shape's own height is not used.
    if (o.kind == NavObstacleShape::Kind::Cylinder) {
        const float base[3] = {o.center.x, ymin, o.center.z};
        rcMarkCylinderArea(ctx, base, o.radius, ymax - ymin, area, chf);
        return;
    }
    const Quat q = math::AngleAxis(o.yaw, math::kUp);
    const float hx = o.size.x * 0.5f, hz = o.size.z * 0.5f;
    // The corners go round the footprint in order, as a convex polygon needs. A box 2 wide in x
    // and 4 in z, centred at x = 10, z = 10 with yaw 0, gives (9, 8), (9, 12), (11, 12), (11, 8).
    const Vec3 local[4] = {{-hx, 0, -hz}, {-hx, 0, hz}, {hx, 0, hz}, {hx, 0, -hz}};
    float verts[12];
    for (int i = 0; i < 4; ++i) {
        Vec3 p = o.center + q * local[i];
        verts[i * 3 + 0] = p.x;
        verts[i * 3 + 1] = ymin;
        verts[i * 3 + 2] = p.z;
    }
    rcMarkConvexPolyArea(ctx, verts, 4, ymin, ymax, area, chf);
}

// Relabels the walkable floor inside the area volumes, in order; floors already cleared (by
// solids, obstacles or erosion) stay cleared.
void MarkAreas(rcContext* ctx, const std::vector<NavAreaVolume>& volumes,
               rcCompactHeightfield& chf) {
    if (volumes.empty()) return;
    // Remembers which floors were cleared before the relabelling, so the last loop can clear them
    // again whatever the volumes wrote.
    const std::vector<unsigned char> before(chf.areas, chf.areas + chf.spanCount);
    for (const NavAreaVolume& v : volumes) {
        const float h = v.box.size.y * 0.5f;
        MarkVolume(ctx, v.box, v.box.center.y - h, v.box.center.y + h, chf, v.area);
    }
    for (int i = 0; i < chf.spanCount; ++i)
        if (before[static_cast<std::size_t>(i)] == RC_NULL_AREA) chf.areas[i] = RC_NULL_AREA;
}

}  // namespace

// The tile is built with a margin of neighbouring ground, wide enough for the erosion by the agent
// radius plus 3 cells. Radius 0.6 with cells of 0.25 gives ceil(2.4) + 3 = 6.
int BorderCells(const NavMeshBuildSettings& s) {
    return static_cast<int>(std::ceil(s.agentRadius / s.cellSize)) + 3;
}

float TileWorldSize(const NavMeshBuildSettings& s) {
    return s.tileSize * s.cellSize;
}

TileBuildResult BuildTile(const TileBuildInput& in) {
    TileBuildResult result;
    const NavGeometry& geo = *in.geometry;
    const NavMeshBuildSettings& s = *in.settings;
    if (in.triangles->empty()) return result;
    static const std::vector<NavObstacleShape> kNone;
    const auto& obstacles = in.obstacles ? *in.obstacles : kNone;
    const auto& solids = in.solids ? *in.solids : kNone;

    rcContext ctx(false);
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // The rounding goes to the strict side: height and radius up, climb down. With cells 0.3 high,
    // an agent of 2.0 needs 7 cells, and a climb of 0.5 counts as 1.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    const float cellArea = s.cellSize * s.cellSize;
    // Areas go from square metres to cells: 2 square metres with cells of 0.25 is 2 / 0.0625 = 32
    // cells, and the merge limit is 20 times that, 640.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / cellArea);
    cfg.mergeRegionArea = static_cast<int>(20.0f * s.minRegionArea / cellArea);
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileSize;
    cfg.borderSize = BorderCells(s);
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.width;
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight * 1.0f;

    const float tw = TileWorldSize(s);
    // The bounds are the tile plus its border on both sides. With 64 cells of 0.25 and a border of
    // 6, tileX = 2 runs from 30.5 to 49.5 past boundsMin.x: 19 m, or the 76 cells of cfg.width.
    cfg.bmin[0] = geo.boundsMin.x + in.tileX * tw - cfg.borderSize * cfg.cs;
    cfg.bmin[1] = geo.boundsMin.y;
    cfg.bmin[2] = geo.boundsMin.z + in.tileZ * tw - cfg.borderSize * cfg.cs;
    cfg.bmax[0] = geo.boundsMin.x + (in.tileX + 1) * tw + cfg.borderSize * cfg.cs;
    cfg.bmax[1] = geo.boundsMax.y;
    cfg.bmax[2] = geo.boundsMin.z + (in.tileZ + 1) * tw + cfg.borderSize * cfg.cs;

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                                    cfg.ch)) {
        result.error = "out of memory for the heightfield";
        return result;
    }

    // Only this tile's triangles, with the input areas; steep ones are cleared by Recast.
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    tris.reserve(in.triangles->size() * 3);
    areas.reserve(in.triangles->size());
    // The indices still point into the full vertex array, so that is passed whole. The areas are
    // copied because rcClearUnwalkableTriangles overwrites those of steep triangles.
    for (int t : *in.triangles) {
        tris.insert(tris.end(),
                    {geo.indices[t * 3], geo.indices[t * 3 + 1], geo.indices[t * 3 + 2]});
        areas.push_back(geo.areas[t]);
    }
    const int nt = static_cast<int>(areas.size());
    rcClearUnwalkableTriangles(&ctx, cfg.walkableSlopeAngle, geo.vertices.data(), geo.VertexCount(),
                               tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, geo.vertices.data(), geo.VertexCount(), tris.data(),
                              areas.data(), nt, *hf, cfg.walkableClimb)) {
        result.error = "rasterisation failed";
        return result;
    }
    // This filter can make spans walkable again, while the next two only clear them. Run later, it
    // could bring back spans they had removed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
        result.error = "out of memory for the compact heightfield";
        return result;
    }
    hf.reset();
    // Cut before erosion so the agent radius is kept from them too. Obstacles reach down by the
    // climb height so one resting on the floor cuts the floor; solids stop below their roof,
    // which stays walkable. A solid lower than an agent has no walkable inside anyway.
    for (const NavObstacleShape& o : obstacles)
        MarkVolume(&ctx, o, o.center.y - HalfHeight(o) - s.maxClimb, o.center.y + HalfHeight(o),
                   *chf);
    // A solid 2 m high centred at y = 1, with climb 0.4 and cells 0.2 high, is cleared from -0.4
    // to 1.6, so the roof at 2 keeps its area.
    for (const NavObstacleShape& o : solids)
        if (2 * HalfHeight(o) >= s.agentHeight)
            MarkVolume(&ctx, o, o.center.y - HalfHeight(o) - s.maxClimb,
                       o.center.y + HalfHeight(o) - 2 * s.cellHeight, *chf);
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        result.error = "erosion failed";
        return result;
    }
    // After erosion: an area border is no edge, so nothing is eroded along it.
    MarkAreas(&ctx, geo.areaVolumes, *chf);
    // Regions grow along the distance field, so it has to be built first, and after the last
    // change to the areas.
    if (!rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        result.error = "region building failed";
        return result;
    }

    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        result.error = "contour building failed";
        return result;
    }
    if (cset->nconts == 0) return result;

    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        result.error = "polygon mesh building failed";
        return result;
    }
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh)) {
        result.error = "detail mesh building failed";
        return result;
    }
    if (pmesh->npolys == 0 || pmesh->nverts == 0) return result;
    // Polygons hold 16-bit vertex indices, and 0xffff marks an unused one.
    if (pmesh->nverts >= 0xffff) {
        result.error = "too many vertices in one tile; lower tileSize";
        return result;
    }
    // Polygon numbers inside a tile have to fit the limit the mesh was created with;
    // TileConsistent applies the same one when a cache is loaded.
    if (pmesh->npolys > in.maxPolys) {
        result.error = "tile holds " + std::to_string(pmesh->npolys) + " polygons, limit " +
                       std::to_string(in.maxPolys) + "; lower tileSize";
        return result;
    }
    // Detour's default filter tests flags, not areas, and does not pass a polygon with no flag
    // set, so the flags are derived from the area here.
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = static_cast<unsigned short>(nav::AreaBit(pmesh->areas[i]));

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour takes these three in world units, not in the cells that cfg holds.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    params.tileX = in.tileX;
    params.tileY = in.tileZ;
    params.tileLayer = 0;
    // The bounds come from the polygon mesh, from which Recast has already taken off the border,
    // so neighbouring tiles meet edge to edge.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &result.data, &result.size)) {
        result.data = nullptr;
        result.size = 0;
        result.error = "Detour tile creation failed";
    }
    return result;
}

}  // namespace hc::nav_detail
