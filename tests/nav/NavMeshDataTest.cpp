/*
 * Builds navmeshes from the wall scene and checks queries, obstacle carving and input validation
 * against distances worked out from that scene. The query tests share one mesh, built once for the
 * suite, and only read it. Tests that carve build their own mesh, because obstacles change its
 * surface. There, an added, moved or removed obstacle is followed by UpdateObstacles before the
 * surface is queried again. Expected positions sit about 0.5 m away from edges and walls, the
 * agent radius by which the walkable surface shrinks.
 */
#include "engine/nav/NavMeshData.h"

#include "tests/nav/NavTestScenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace hc;
using namespace hc::navtest;

namespace {

// The mesh is static because building it for each test would repeat the same work. Tests using it
// must not add obstacles, or later tests would query a changed surface.
class NavMeshQueries : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { nav_ = BuildOrFail(WallScene()).release(); }
    static void TearDownTestSuite() {
        delete nav_;
        nav_ = nullptr;
    }
    static NavMeshData* nav_;
};
NavMeshData* NavMeshQueries::nav_ = nullptr;

// Takes half extents and ignores height. The comparison is strict, so a point exactly on a side
// counts as outside.
bool InsideXZ(const Vec3& p, const Vec3& center, float halfX, float halfZ) {
    return std::abs(p.x - center.x) < halfX && std::abs(p.z - center.z) < halfZ;
}

}  // namespace

TEST_F(NavMeshQueries, SamplePositionSnapsWithinMaxDistanceOnly) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Vec3 point;
        float maxDistance;
        bool found;
        // False where only the found flag matters; rows that find nothing never get as far as the
        // position check.
        bool checkPosition;
        Vec3 expected;  // x, z within 0.5 m, y within 0.25 m
    } cases[] = {
        {"above open ground", {-5, 1.5f, -5}, 2, true, true, {-5, 0, -5}},
        {"above ground, radius too small", {-5, 1.5f, -5}, 1, false, false, {}},
        {"beside the ground edge", {21, 0, 5}, 3, true, true, {19.5f, 0, 5}},
        {"far outside the mesh", {60, 0, 60}, 5, false, false, {}},
        {"inside a building snaps to its nearest kerb",
         {-12, 0, 13},
         2,
         true,
         true,
         {-12, 0, 14.5f}},
        {"inside a building, kerb out of reach", {-12, 0, 13}, 1, false, false, {}},
        {"on the roof island", {12, 10.5f, 12}, 1, true, true, {12, 10, 12}},
        {"zero distance off the surface", {-5, 1, -5}, 0, false, false, {}},
        {"negative distance", {-5, 0, -5}, -1, false, false, {}},
        {"not a number", {nan, 0, 0}, 5, false, false, {}},
        {"unbounded search", {-5, 50, -5}, inf, true, false, {}},
    };
    // Distances are straight lines in 3D. A point 1.5 m above the ground is found with a limit of
    // 2 but not with 1. The building spans z 10 to 14, so its kerb is at 14 + 0.5 = 14.5; from z =
    // 13 that is 1.5 m, within reach of 2 and out of reach of 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit = nav_->NearestPoint(c.point, c.maxDistance);
        ASSERT_EQ(hit.has_value(), c.found);
        if (!hit) continue;
        EXPECT_NEAR(hit->distance, glm::length(hit->position - c.point), 1e-3f);
        EXPECT_LE(hit->distance, c.maxDistance);
        // Querying again from the returned position with a 5 cm limit shows that it lies on the
        // surface itself, not merely near it.
        EXPECT_TRUE(nav_->NearestPoint(hit->position, 0.05f).has_value()) << "not on the mesh";
        if (!c.checkPosition) continue;
        EXPECT_NEAR(hit->position.x, c.expected.x, 0.5f);
        EXPECT_NEAR(hit->position.y, c.expected.y, 0.25f);
        EXPECT_NEAR(hit->position.z, c.expected.z, 0.5f);
    }
}

TEST_F(NavMeshQueries, AreaMaskSelectsPolygonsByArea) {
    // The platform top is at y = 0.3, so it is 0.7 m below this point. The platform reaches 3 m to
    // each side, so open ground is at least 3 m sideways and 1 m down, about 3.2 m away: too far
    // for a limit of 2, near enough for 5.
    const Vec3 abovePlatform{12, 1.0f, -12};
    struct Case {
        const char* name;
        std::uint32_t mask;
        float maxDistance;
        bool found;
        int area;
    } cases[] = {
        {"all areas", nav::kAllAreas, 2, true, 2},
        {"platform area only", nav::AreaBit(2), 2, true, 2},
        {"walkable only, platform centre is too far from the ground", nav::AreaBit(1), 2, false, 0},
        {"walkable only, wide search reaches the ground", nav::AreaBit(1), 5, true, 1},
        {"no area", 0, 50, false, 0},
        {"an area nobody uses", nav::AreaBit(7), 50, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit = nav_->NearestPoint(abovePlatform, c.maxDistance, c.mask);
        ASSERT_EQ(hit.has_value(), c.found);
        if (hit) {
            EXPECT_EQ(hit->area, c.area);
        }
    }
}

TEST_F(NavMeshQueries, TriangulationCoversTheWalkableSurfaceOnly) {
    NavTriangulation t = nav_->Triangles();
    ASSERT_FALSE(t.indices.empty());
    ASSERT_EQ(t.indices.size(), t.areas.size() * 3);
    // The box starts inside out, so the first vertex replaces both corners.
    Vec3 lo{1e9f}, hi{-1e9f};
    for (const Vec3& v : t.vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // The ground shrunk by the agent radius, up to the roof island.
    EXPECT_NEAR(lo.x, -19.5f, 0.6f);
    EXPECT_NEAR(hi.z, 19.5f, 0.6f);
    EXPECT_NEAR(hi.y, 10.0f, 0.3f);
    bool sawPlatform = false;
    for (std::size_t i = 0; i < t.areas.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            // The indices are checked with ASSERT before they are used to read vertices below; an
            // index out of range ends the test here.
            ASSERT_GE(t.indices[i * 3 + k], 0);
            ASSERT_LT(t.indices[i * 3 + k], static_cast<int>(t.vertices.size()));
        }
        // The centroid decides whether a triangle covers an obstacle, since its corners may
        // rightly lie along the kerb. The half extents passed below are half the box sizes of the
        // scene: 0.5 by 8 for the wall, 2 by 2 for the building.
        const Vec3 c = (t.vertices[t.indices[i * 3]] + t.vertices[t.indices[i * 3 + 1]] +
                        t.vertices[t.indices[i * 3 + 2]]) /
                       3.0f;
        EXPECT_FALSE(InsideXZ(c, {0, 0, 0}, 0.5f, 8.0f)) << "triangle inside the wall";
        EXPECT_FALSE(InsideXZ(c, {-12, 0, 12}, 2.0f, 2.0f)) << "triangle inside the building";
        sawPlatform |= t.areas[i] == 2;
    }
    EXPECT_TRUE(sawPlatform);
}

TEST_F(NavMeshQueries, FindPathGoesAroundTheWallAndReportsUnreachableEnds) {
    NavPath around = nav_->FindPath({-6, 0, 0}, {6, 0, 0});
    // Start, at least one bend round the wall end, and the goal.
    ASSERT_GE(around.corners.size(), 3u);
    EXPECT_TRUE(around.complete);
    // From (-6, 0) to the wall end at (0, 8) is sqrt(36 + 64) = 10 m, and as much again to the
    // goal, so the bound is 19.5 m. A path straight through the wall would be only 12 m.
    EXPECT_GT(around.Length(), 2 * std::sqrt(6.0f * 6.0f + 8.0f * 8.0f) - 0.5f);
    EXPECT_NEAR(glm::length(around.corners.back() - Vec3{6, 0, 0}), 0, 0.3f);

    // The wall ends at z = -8, so at z = -15 the way is clear and the path is just its two ends.
    NavPath open = nav_->FindPath({-6, 0, -15}, {6, 0, -15});
    ASSERT_EQ(open.corners.size(), 2u);
    EXPECT_NEAR(open.Length(), 12, 0.3f);

    // The roof island has no way up: the path stops at the nearest reachable point.
    NavPath roof = nav_->FindPath({-6, 0, 0}, {12, 10, 12});
    EXPECT_FALSE(roof.complete);
    ASSERT_FALSE(roof.corners.empty());
    EXPECT_LT(roof.corners.back().y, 1.0f);

    // The start is far off the mesh, so there is no partial path either, just an empty one.
    EXPECT_TRUE(nav_->FindPath({100, 0, 100}, {6, 0, 0}).corners.empty());
}

TEST_F(NavMeshQueries, RaycastStopsAtTheWallKerb) {
    auto hit = nav_->CastRay({-6, 0, 0}, {6, 0, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->position.x, -1.0f, 0.35f);  // wall face at -0.5 plus the agent radius
    EXPECT_NEAR(hit->distance, 5.0f, 0.35f);
    // No value means that the ray reached its end without meeting an edge.
    EXPECT_FALSE(nav_->CastRay({-6, 0, -15}, {6, 0, -15}).has_value());
}

// The box around the mesh is the box around its triangulation, also once carving replaced tiles.
TEST(NavMeshObstacles, BoundsFollowTheCarvedMesh) {
    auto nav = BuildOrFail(WallScene());
    // Reads the mesh anew on each call, so the same lambda serves before and after carving. It
    // needs at least one vertex, because it starts from the first.
    auto triangleBounds = [&nav](Vec3& lo, Vec3& hi) {
        const NavTriangulation t = nav->Triangles();
        lo = hi = t.vertices.front();
        for (const Vec3& v : t.vertices) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
    };
    Vec3 lo, hi, tlo, thi;
    ASSERT_TRUE(nav->VertexBounds(lo, hi));
    triangleBounds(tlo, thi);
    EXPECT_EQ(lo, tlo);
    EXPECT_EQ(hi, thi);
    // A strip along the whole west edge carved away moves the west side in.
    ASSERT_GE(nav->AddObstacle(NavObstacleShape::Box({-18, 1, 0}, {5, 2, 44})), 0);
    EXPECT_GT(nav->UpdateObstacles(), 0);
    Vec3 carvedLo, carvedHi;
    ASSERT_TRUE(nav->VertexBounds(carvedLo, carvedHi));
    triangleBounds(tlo, thi);
    // The 44 m length spans the 40 m ground from end to end. If any strip of the west edge were
    // left, the minimum x would not move.
    EXPECT_GT(carvedLo.x, lo.x + 2);
    EXPECT_EQ(carvedLo, tlo);
    EXPECT_EQ(carvedHi, thi);
}

TEST(NavMeshObstacles, CarvedObstacleBlocksUntilRemoved) {
    auto nav = BuildOrFail(WallScene());
    // This line passes clear of the wall at z = -15 and is 12 m long, so any detour found below
    // comes from the obstacle.
    const Vec3 a{-6, 0, -15}, b{6, 0, -15};
    ASSERT_EQ(nav->FindPath(a, b).corners.size(), 2u);

    struct Case {
        const char* name;
        NavObstacleShape shape;
    } cases[] = {
        {"box", NavObstacleShape::Box({0, 1, -15}, {2, 2, 6})},
        {"turned box", NavObstacleShape::Box({0, 1, -15}, {2, 2, 6}, 30)},
        {"cylinder", NavObstacleShape::Cylinder({0, 1, -15}, 2, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one mesh, so each has to remove its obstacle before the next begins. Ids
        // of accepted obstacles are zero or more; a negative result means the shape was refused.
        const NavObstacleId id = nav->AddObstacle(c.shape);
        ASSERT_GE(id, 0);
        EXPECT_GT(nav->UpdateObstacles(), 0);
        EXPECT_FALSE(nav->NearestPoint({0, 0, -15}, 0.5f).has_value());
        NavPath p = nav->FindPath(a, b);
        EXPECT_TRUE(p.complete);
        EXPECT_GT(p.corners.size(), 2u);
        // Just above the 12 m of the direct line, so a path that ignores the obstacle fails.
        EXPECT_GT(p.Length(), 12.1f);

        // Moving it away clears the old spot and blocks the new one.
        auto moved = c.shape;
        // Only the centre changes; size and rotation stay as in the row. The new spot is 10 m off
        // the line from a to b, so the direct path has to come back.
        moved.center = {-10, 1, -5};
        ASSERT_TRUE(nav->MoveObstacle(id, moved));
        nav->UpdateObstacles();
        EXPECT_EQ(nav->FindPath(a, b).corners.size(), 2u);
        EXPECT_FALSE(nav->NearestPoint({-10, 0, -5}, 0.5f).has_value());

        ASSERT_TRUE(nav->RemoveObstacle(id));
        nav->UpdateObstacles();
        EXPECT_TRUE(nav->NearestPoint({-10, 0, -5}, 0.5f).has_value());
        // The id is used up by the first removal, so a second one reports false.
        EXPECT_FALSE(nav->RemoveObstacle(id));
    }
    EXPECT_EQ(nav->ObstacleCount(), 0);
    // A box without width and a cylinder with a NaN centre are both refused, which is why the
    // update below finds nothing to do.
    EXPECT_LT(nav->AddObstacle(NavObstacleShape::Box({0, 0, 0}, {0, 1, 1})), 0);
    EXPECT_LT(nav->AddObstacle(NavObstacleShape::Cylinder({NAN, 0, 0}, 1, 1)), 0);
    EXPECT_EQ(nav->UpdateObstacles(), 0);
}

TEST(NavMeshBuild, RejectsBrokenGeometryWithAReason) {
    struct Case {
        const char* name;
        void (*damage)(NavGeometry&);
        const char* expect;
    } cases[] = {
        {"index out of range", [](NavGeometry& g) { g.indices[4] = 9999; }, "triangle 1"},
        {"missing area ids", [](NavGeometry& g) { g.areas.pop_back(); }, "area id"},
        {"area id too large", [](NavGeometry& g) { g.areas[0] = 40; }, "area 40"},
        {"non-finite vertex", [](NavGeometry& g) { g.vertices[2] = INFINITY; }, "vertex 0"},
    };
    // The expected texts follow from the position damaged. Index 4 belongs to triangle 4 / 3 = 1,
    // and float 2 is the z of vertex 0, as vertices are stored as flat x, y, z. Each row damages a
    // fresh scene, so the error can only come from its own change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavGeometry g = WallScene();
        c.damage(g);
        std::string error;
        EXPECT_EQ(NavMeshData::Build(g, {}, &error), nullptr);
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
    NavMeshBuildSettings bad;
    bad.cellSize = 0;
    std::string error;
    EXPECT_EQ(NavMeshData::Build(WallScene(), bad, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(NavMeshBuild, SteepAndUpsideDownFacesAreNotWalkable) {
    NavGeometry g;
    // A 60 degree ramp and a downward-facing slab: neither may become floor.
    g.AddTriangle(g.AddVertex({0, 0, 0}), g.AddVertex({0, 17, 10}), g.AddVertex({10, 0, 0}), 1);
    // The winding makes this face point down: (10, 0, 0) x (0, 0, 10) = (0, -100, 0). The ramp
    // above does face up, but rises 17 m over 10 m, about 59.5 degrees, so it is refused for its
    // slope alone.
    g.AddTriangle(g.AddVertex({20, 0, 0}), g.AddVertex({30, 0, 0}), g.AddVertex({20, 0, 10}), 1);
    g.UpdateBounds();
    // A scene with nothing walkable is still a valid build: the result is a mesh without polygons,
    // not null.
    auto nav = BuildOrFail(g);
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->PolygonCount(), 0);
    // The point lies within the downward-facing triangle, so a hit would mean that it had become
    // floor.
    EXPECT_FALSE(nav->NearestPoint({24, 0, 3}, 5).has_value());
}
