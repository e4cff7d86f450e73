/*
 * Checks triangle meshes and builds the ready-made shapes from a few kinds of pieces: flat faces,
 * round bodies, cylinder walls and discs. MakeBuiltinMesh picks the pieces for a shape, and they
 * append to one shared Builder, so the curved pieces note where their own vertices start.
 * Triangles end up in Builder::Tri, which settles the winding from the vertex normals; the pieces
 * therefore have to give correct normals, not a particular corner order.
 */
#include "engine/render/MeshData.h"

#include <algorithm>
#include <cmath>

namespace hc {

std::string MeshData::Validate() const {
    if (positions.empty()) return "mesh has no vertices";
    if (normals.size() != positions.size()) return "normals count differs from positions count";
    if (!colours.empty() && colours.size() != positions.size())
        return "colours count differs from positions count";
    // An empty index list is refused with the same message: 0 is a multiple of 3 but draws
    // nothing.
    if (indices.empty() || indices.size() % 3 != 0) return "index count is not a multiple of 3";
    for (std::uint32_t i : indices)
        if (i >= positions.size()) return "index " + std::to_string(i) + " is out of range";
    return {};
}

namespace {

struct Builder {
    MeshData mesh;
    std::uint32_t Add(const Vec3& p, const Vec3& n) {
        mesh.positions.push_back(p);
        mesh.normals.push_back(n);
        return static_cast<std::uint32_t>(mesh.positions.size() - 1);
    }
    // Adds a triangle, turning it so that its winding agrees with the vertex normals. One with
    // no area (at the poles of round shapes, where a ring shrinks to a point) is left out: it
    // covers no pixel, and the software driver still pays to set it up.
    void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const Vec3& pa = mesh.positions[a];
        const Vec3 n = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        const Vec3 cross = glm::cross(mesh.positions[b] - pa, mesh.positions[c] - pa);
        // The squared length of the cross product is four times the squared area, so this drops
        // triangles whose cross product is shorter than 1e-6.
        if (glm::dot(cross, cross) < 1e-12f) return;
        // For the box's -Z face the corners give a cross product along +Z; the dot with the normal
        // is negative, and swapping b and c turns the triangle round.
        if (glm::dot(cross, n) < 0) std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // A flat rectangle centred at `centre` spanned by half-extents `u` and `v`, facing `n`.
    void Face(const Vec3& centre, const Vec3& u, const Vec3& v, const Vec3& n) {
        auto a = Add(centre - u - v, n), b = Add(centre + u - v, n), c = Add(centre + u + v, n),
             d = Add(centre - u + v, n);
        Quad(a, b, c, d);
    }
};

void AddBox(Builder& b) {
    const Vec3 x{0.5f, 0, 0}, y{0, 0.5f, 0}, z{0, 0, 0.5f};
    b.Face(x, y, z, {1, 0, 0});
    b.Face(-x, y, z, {-1, 0, 0});
    b.Face(y, x, z, {0, 1, 0});
    b.Face(-y, x, z, {0, -1, 0});
    b.Face(z, x, y, {0, 0, 1});
    b.Face(-z, x, y, {0, 0, -1});
}

// Latitude-longitude sphere of `radius`; the upper hemisphere is lifted by `stretch`, the lower
// lowered, which makes a capsule when stretch > 0.
void AddRoundBody(Builder& b, float radius, float stretch, int segments) {
    // 16 segments give 16 rings, 5 give 4, and the least is 4.
    const int rings = std::max(segments / 2, 2) * 2;  // even, so the equator is a ring
    const int sides = segments;
    const std::uint32_t first = static_cast<std::uint32_t>(b.mesh.positions.size());
    for (int r = 0; r <= rings; ++r) {
        const float phi = math::kPi * static_cast<float>(r) / rings;  // 0 at the top
        const float y = std::cos(phi), ring = std::sin(phi);
        // Duplicate the equator for capsules so both halves keep their own ring.
        const int copies = (stretch > 0 && r == rings / 2) ? 2 : 1;
        for (int copy = 0; copy < copies; ++copy) {
            const float offset =
                (r < rings / 2 || (r == rings / 2 && copy == 0)) ? stretch : -stretch;
            // The last column repeats the first at theta = 2 pi, so s + 1 below needs no
            // wrap-around.
            for (int s = 0; s <= sides; ++s) {
                const float theta = 2 * math::kPi * static_cast<float>(s) / sides;
                const Vec3 n{ring * std::sin(theta), y, ring * std::cos(theta)};
                b.Add(n * radius + Vec3{0, offset, 0}, n);
            }
        }
    }
    // A capsule has rings + 2 rows of vertices because of the doubled equator, hence one more band
    // of quads; the band between the two equators is its straight wall.
    const int rows = (stretch > 0) ? rings + 1 : rings;
    const int stride = sides + 1;
    for (int r = 0; r < rows; ++r) {
        for (int s = 0; s < sides; ++s) {
            const std::uint32_t a = first + r * stride + s, c = a + stride;
            // At the top pole a and a + 1 coincide, at the bottom c and c + 1, so Tri keeps one of
            // the two triangles there.
            b.Quad(a, a + 1, c + 1, c);
        }
    }
}

void AddCylinderSide(Builder& b, float radius, float bottom, float top, float topRadius,
                     int sides) {
    // Tilts the normals to stand square on a slanted wall: the cone narrows by 0.5 over height 1,
    // slope 0.5, and (1, 0.5) is perpendicular to the wall's (-0.5, 1). Top and bottom must
    // differ.
    const float slope = (radius - topRadius) / (top - bottom);
    const std::uint32_t first = static_cast<std::uint32_t>(b.mesh.positions.size());
    for (int s = 0; s <= sides; ++s) {
        const float theta = 2 * math::kPi * static_cast<float>(s) / sides;
        const Vec3 dir{std::sin(theta), 0, std::cos(theta)};
        const Vec3 n = glm::normalize(dir + Vec3{0, slope, 0});
        b.Add(dir * radius + Vec3{0, bottom, 0}, n);
        b.Add(dir * topRadius + Vec3{0, top, 0}, n);
    }
    for (int s = 0; s < sides; ++s) {
        const std::uint32_t a = first + s * 2;
        if (topRadius > 0)
            b.Quad(a, a + 2, a + 3, a + 1);
        else
            b.Tri(a, a + 2, a + 1);
    }
}

// The disc gets vertices of its own, since its rim needs the flat normal `n` and not the wall's.
void AddDisc(Builder& b, float radius, float y, const Vec3& n, int sides) {
    const std::uint32_t centre = b.Add({0, y, 0}, n);
    const std::uint32_t first = static_cast<std::uint32_t>(b.mesh.positions.size());
    for (int s = 0; s <= sides; ++s) {
        const float theta = 2 * math::kPi * static_cast<float>(s) / sides;
        b.Add({std::sin(theta) * radius, y, std::cos(theta) * radius}, n);
    }
    for (int s = 0; s < sides; ++s) b.Tri(centre, first + s, first + s + 1);
}

}  // namespace

MeshData MakeBuiltinMesh(BuiltinMesh kind, int segments) {
    segments = std::max(segments, 3);
    Builder b;
    switch (kind) {
        case BuiltinMesh::Cube:
            AddBox(b);
            break;
        case BuiltinMesh::Sphere:
            AddRoundBody(b, 0.5f, 0, segments);
            break;
        case BuiltinMesh::Capsule:
            AddRoundBody(b, 0.5f, 0.5f, segments);
            break;
        case BuiltinMesh::Cylinder:
            AddCylinderSide(b, 0.5f, -1, 1, 0.5f, segments);
            AddDisc(b, 0.5f, 1, {0, 1, 0}, segments);
            AddDisc(b, 0.5f, -1, {0, -1, 0}, segments);
            break;
        case BuiltinMesh::Cone:
            AddCylinderSide(b, 0.5f, 0, 1, 0, segments);
            AddDisc(b, 0.5f, 0, {0, -1, 0}, segments);
            break;
        case BuiltinMesh::Plane:
            b.Face({0, 0, 0}, {5, 0, 0}, {0, 0, 5}, {0, 1, 0});
            break;
        case BuiltinMesh::Quad:
            b.Face({0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
            break;
    }
    // b.mesh is a member, which a plain return would copy; the move hands its vectors over.
    return std::move(b.mesh);
}

}  // namespace hc
