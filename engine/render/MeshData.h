#pragma once
// Triangle meshes on the CPU side: the built-in shapes and the format of uploaded meshes.
// Triangles wind so that cross(b - a, c - a) points out of the surface.
#include "engine/math/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hc {

struct MeshData {
    std::vector<Vec3> positions;  // metres, mesh space
    std::vector<Vec3> normals;    // one per position, unit length
    std::vector<Color> colours;   // optional: empty, or one per position (multiplies material)
    std::vector<std::uint32_t> indices;  // three per triangle

    // Empty when the mesh is well formed, else what is wrong with it (sizes, index range).
    std::string Validate() const;
};

// The shapes every renderer has.
enum class BuiltinMesh {
    Cube,      // 1 x 1 x 1, centred
    Sphere,    // diameter 1, centred
    Capsule,   // height 2 along Y, radius 0.5, centred
    Cylinder,  // height 2 along Y, radius 0.5, centred
    Cone,      // height 1 along Y, base radius 0.5 at y = 0, apex at y = 1
    Plane,     // 10 x 10 on XZ, facing +Y, centred
    Quad,      // 1 x 1 on XY, facing -Z (towards a camera looking along +Z), centred
};
inline constexpr int kBuiltinMeshCount = 7;

// Builds one of the built-in shapes; `segments` sets the roundness of curved ones (>= 3).
MeshData MakeBuiltinMesh(BuiltinMesh kind, int segments = 16);

}  // namespace hc
