#include "engine/render/MeshData.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

TEST(MeshDataTest, BuiltinShapesHaveTheirDocumentedBoundsAndOutwardWinding) {
    const struct {
        BuiltinMesh kind;
        Vec3 min, max;
    } cases[] = {
        {BuiltinMesh::Cube, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {BuiltinMesh::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {BuiltinMesh::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {BuiltinMesh::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {BuiltinMesh::Cone, {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}},
        {BuiltinMesh::Plane, {-5, 0, -5}, {5, 0, 5}},
        {BuiltinMesh::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        for (int segments : {4, 16}) {
            SCOPED_TRACE(segments);
            const MeshData mesh = MakeBuiltinMesh(c.kind, segments);
            ASSERT_EQ(mesh.Validate(), "");
            Vec3 lo{1e9f}, hi{-1e9f};
            for (const Vec3& p : mesh.positions) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(lo[axis], c.min[axis], 0.02f);
                EXPECT_NEAR(hi[axis], c.max[axis], 0.02f);
            }
            for (const Vec3& n : mesh.normals) EXPECT_NEAR(glm::length(n), 1, 1e-4f);
            // The renderer culls by winding, so every real triangle must turn out of the surface.
            int wrong = 0, empty = 0;
            for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
                const Vec3 &a = mesh.positions[mesh.indices[i]],
                           &b = mesh.positions[mesh.indices[i + 1]],
                           &d = mesh.positions[mesh.indices[i + 2]];
                const Vec3 n = mesh.normals[mesh.indices[i]] + mesh.normals[mesh.indices[i + 1]] +
                               mesh.normals[mesh.indices[i + 2]];
                const Vec3 cross = glm::cross(b - a, d - a);
                if (glm::length(cross) > 1e-6f && glm::dot(cross, n) <= 0) ++wrong;
                // A triangle with no area draws nothing but still costs the driver its setup.
                if (glm::length(cross) <= 1e-6f) ++empty;
            }
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(empty, 0);
        }
    }
}

TEST(MeshDataTest, QuadFacesACameraLookingAlongPlusZ) {
    const MeshData quad = MakeBuiltinMesh(BuiltinMesh::Quad);
    for (const Vec3& n : quad.normals) EXPECT_EQ(n, (Vec3{0, 0, -1}));
}

TEST(MeshDataTest, ValidateNamesWhatIsWrong) {
    const MeshData good = MakeBuiltinMesh(BuiltinMesh::Cube);
    const struct {
        const char* name;
        void (*breakIt)(MeshData&);
        const char* expected;
    } cases[] = {
        {"no vertices", [](MeshData& m) { m.positions.clear(); }, "no vertices"},
        {"missing normals", [](MeshData& m) { m.normals.pop_back(); }, "normals"},
        {"wrong colour count", [](MeshData& m) { m.colours.resize(3); }, "colours"},
        {"partial triangle", [](MeshData& m) { m.indices.pop_back(); }, "multiple of 3"},
        {"index past the end", [](MeshData& m) { m.indices[4] = 24; }, "out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData broken = good;
        c.breakIt(broken);
        EXPECT_NE(broken.Validate().find(c.expected), std::string::npos) << broken.Validate();
    }
}

}  // namespace
}  // namespace hc
