#pragma once
// Queries on the current world's navigation mesh for game code (the mesh itself is
// NavMeshData, published by NavMeshBuilder through NavSystem).
#include <cstdint>

#include "engine/math/Math.h"
#include "engine/nav/NavMeshData.h"

namespace hc {

// A point found on the mesh.
struct NavMeshHit {
    Vec3 position{0};    // point on the mesh surface
    float distance = 0;  // metres from the query point
    int mask = 0;        // area bit of the polygon it lies on (nav::AreaBit)
    bool hit = false;
};

class NavMesh {
  public:
    static constexpr int AllAreas = -1;  // area mask accepting every area

    // Nearest mesh point within `maxDistance` metres of `point` on areas in `areaMask` (bit 0 =
    // area 1, the walkable area; -1 = all). False (hit cleared) when there is none or the world
    // has no mesh.
    static bool NearestPoint(const Vec3& point, float maxDistance, int areaMask, NavMeshHit& hit);
    // Every triangle of the current mesh; empty when there is none.
    static NavTriangulation Triangles();
    // The box around every vertex of Triangles(); false when there is no mesh or no vertex.
    static bool Bounds(Vec3& lo, Vec3& hi);
    // True when the current world has a mesh.
    static bool Available();
};

}  // namespace hc
