#pragma once
// Recast pipeline for one tile of a NavMeshData (internal to engine/nav).
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavObstacle.h"

#include <string>
#include <vector>

namespace hc::nav_detail {

// Everything one tile build reads; no state is shared between tiles, so tiles build in parallel.
struct TileBuildInput {
    const NavGeometry* geometry = nullptr;
    const NavMeshBuildSettings* settings = nullptr;
    const std::vector<int>* triangles = nullptr;               // triangle ids touching the tile
    const std::vector<NavObstacleShape>* obstacles = nullptr;  // obstacles touching the tile
    const std::vector<NavObstacleShape>* solids = nullptr;     // solid volumes touching it
    int tileX = 0, tileZ = 0;
    int maxPolys = 0;  // polygon limit per tile from the ref bit split
};

// Detour tile data (dtAlloc'ed, handed to dtNavMesh::addTile) or nothing for an empty tile.
struct TileBuildResult {
    unsigned char* data = nullptr;
    int size = 0;
    std::string error;  // set when the tile could not be built
};

// Width of the extra cells around a tile that keep erosion and regions seamless.
int BorderCells(const NavMeshBuildSettings& settings);
// World side of one tile in metres.
float TileWorldSize(const NavMeshBuildSettings& settings);
// Runs the full Recast pipeline for one tile.
TileBuildResult BuildTile(const TileBuildInput& in);

}  // namespace hc::nav_detail
