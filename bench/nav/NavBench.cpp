// Navigation figures for a city-sized scene: tiled mesh build time (serial and parallel), cache
// save and load, and 300 agents per frame through NavCrowd beside the same work on bare Detour.
#include "bench/common/BenchDir.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMeshData.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

using namespace hc;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// 1000 x 1000 m ground, 20 x 20 blocks 50 m apart, four box buildings of 15-20 m footprint per
// block (roofs walkable, as a bake of all static geometry would make them).
NavGeometry City(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> footprint(15.0f, 20.0f), height(8.0f, 60.0f);
    NavGeometry g;
    g.AddGround(-500, -500, 500, 500, 0, nav::kWalkable);
    for (int bx = 0; bx < 20; ++bx)
        for (int bz = 0; bz < 20; ++bz) {
            const Vec3 block{-475.0f + bx * 50.0f, 0, -475.0f + bz * 50.0f};
            // Quarter centres leave ~10 m streets between blocks and ~4 m alleys inside.
            for (int q = 0; q < 4; ++q) {
                const float sx = footprint(rng), sz = footprint(rng), h = height(rng);
                const Vec3 c =
                    block + Vec3{(q & 1) ? 10.0f : -10.0f, h * 0.5f, (q & 2) ? 10.0f : -10.0f};
                g.AddBox(c, {sx, h, sz}, nav::kWalkable);
            }
        }
    g.UpdateBounds();
    return g;
}

Vec3 RandomPointOnMesh(const NavMeshData& nav, std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-490.0f, 490.0f);
    for (;;)
        if (auto hit = nav.NearestPoint({u(rng), 0, u(rng)}, 10.0f, nav::AreaBit(1)))
            if (hit->position.y < 1.0f) return hit->position;
}

struct FrameStats {
    double usPerFrame = 0;
    int arrivals = 0;
};

constexpr int kAgents = 300;
constexpr int kFrames = 400;  // 20 s at 20 fps
constexpr float kDt = 0.05f;

FrameStats RunNavCrowd(NavMeshData& nav, const std::vector<Vec3>& starts,
                       const std::vector<Vec3>& goals) {
    NavCrowd crowd(nav);
    std::vector<NavAgentId> ids;
    NavAgentParams params;
    params.stoppingDistance = 0.2f;
    for (const Vec3& s : starts) ids.push_back(crowd.AddAgent(s, params));
    for (int i = 0; i < kAgents; ++i) crowd.SetDestination(ids[i], goals[i]);
    FrameStats stats;
    const auto t0 = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
        crowd.Update(kDt);
        // What a pedestrian reads each frame.
        for (int i = 0; i < kAgents; ++i) {
            if (crowd.PathPending(ids[i])) continue;
            if (crowd.RemainingDistance(ids[i]) <= params.stoppingDistance) {
                ++stats.arrivals;
                crowd.SetDestination(ids[i], starts[i]);
            }
            (void)crowd.DesiredVelocity(ids[i]);
        }
    }
    stats.usPerFrame = Seconds(t0) * 1e6 / kFrames;
    return stats;
}

FrameStats RunBareDetour(NavMeshData& nav, const std::vector<Vec3>& starts,
                         const std::vector<Vec3>& goals) {
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(512, 2.0f, nav.DetourMesh());
    dtObstacleAvoidanceParams op = *crowd->getObstacleAvoidanceParams(0);
    op.velBias = 0.5f;
    op.adaptiveDivs = 5;
    op.adaptiveRings = 2;
    op.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(0, &op);
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(nav.DetourMesh(), 2048);
    const dtQueryFilter* filter = crowd->getFilter(0);
    const float ext[3] = {2, 4, 2};
    auto request = [&](int idx, const Vec3& p) {
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(&p.x, ext, filter, &ref, nearest);
        crowd->requestMoveTarget(idx, ref, nearest);
    };
    std::vector<int> idx;
    for (const Vec3& s : starts) {
        dtCrowdAgentParams p{};
        p.radius = 0.5f;
        p.height = 2.0f;
        p.maxAcceleration = 8.0f;
        p.maxSpeed = 3.5f;
        p.collisionQueryRange = p.radius * 12;
        p.pathOptimizationRange = p.radius * 30;
        p.separationWeight = 0;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_OBSTACLE_AVOIDANCE;
        idx.push_back(crowd->addAgent(&s.x, &p));
    }
    for (int i = 0; i < kAgents; ++i) request(idx[i], goals[i]);
    std::vector<bool> outbound(kAgents, true);
    FrameStats stats;
    const auto t0 = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
        crowd->update(kDt, nullptr);
        for (int i = 0; i < kAgents; ++i) {
            const dtCrowdAgent* ag = crowd->getAgent(idx[i]);
            if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
            const bool endSeen =
                ag->ncorners == 0 || (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
            float d = 0;
            const float* prev = ag->npos;
            for (int c = 0; c < ag->ncorners; ++c) {
                d += dtVdist(prev, &ag->cornerVerts[c * 3]);
                prev = &ag->cornerVerts[c * 3];
            }
            if (endSeen && d <= 0.2f) {
                ++stats.arrivals;
                outbound[i] = !outbound[i];
                request(idx[i], outbound[i] ? goals[i] : starts[i]);
            }
        }
    }
    stats.usPerFrame = Seconds(t0) * 1e6 / kFrames;
    dtFreeNavMeshQuery(query);
    dtFreeCrowd(crowd);
    return stats;
}

}  // namespace

int main() {
    const NavGeometry city = City(1234);
    std::printf("city: %d triangles, %d vertices\n", city.TriangleCount(), city.VertexCount());

    NavMeshBuildSettings serial;
    serial.threads = 1;
    auto t0 = Clock::now();
    auto nav = NavMeshData::Build(city, serial);
    const double serialSeconds = Seconds(t0);
    if (!nav) {
        std::printf("build failed\n");
        return 1;
    }
    std::printf("build, 1 thread:   %7.0f ms  (%d tiles, %d polygons)\n", serialSeconds * 1e3,
                nav->TileCount(), nav->PolygonCount());
    t0 = Clock::now();
    auto parallel = NavMeshData::Build(city);
    std::printf("build, all threads: %7.0f ms\n", Seconds(t0) * 1e3);

    bench::BenchDir dir("herocity-nav-bench");
    const std::string cache = dir.path() + "/city.navcache";
    t0 = Clock::now();
    nav->Save(cache);
    const double saveMs = Seconds(t0) * 1e3;
    t0 = Clock::now();
    std::string error;
    auto loaded = NavMeshData::Load(cache, city, serial, &error);
    std::printf("cache: save %.0f ms, load %.0f ms, %.1f MB%s%s\n", saveMs, Seconds(t0) * 1e3,
                std::filesystem::file_size(cache) / 1e6,
                loaded ? "" : ", load failed: ", loaded ? "" : error.c_str());

    // Queries a pedestrian spawner makes: near points, and the 200 m spawn search.
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> u(-500.0f, 500.0f);
    for (float radius : {14.0f, 200.0f}) {
        t0 = Clock::now();
        int found = 0;
        for (int i = 0; i < 1000; ++i)
            found += nav->NearestPoint({u(rng), 5, u(rng)}, radius, nav::AreaBit(1)).has_value();
        std::printf("NearestPoint (%3.0f m): %6.1f us each, %d of 1000 found\n", radius,
                    Seconds(t0) * 1e3, found);
    }
    // A carved obstacle moved across a street re-carves the tiles it leaves and enters.
    const NavObstacleId box = nav->AddObstacle(NavObstacleShape::Box({-450, 1, -450}, {3, 2, 3}));
    nav->UpdateObstacles();
    t0 = Clock::now();
    int rebuilt = 0;
    for (int i = 0; i < 20; ++i) {
        nav->MoveObstacle(box, NavObstacleShape::Box({-450.0f + i * 2.0f, 1, -450}, {3, 2, 3}));
        rebuilt += nav->UpdateObstacles();
    }
    std::printf("obstacle move: %.2f ms each (%.1f tiles re-carved per move)\n",
                Seconds(t0) * 1e3 / 20, rebuilt / 20.0);
    nav->RemoveObstacle(box);
    nav->UpdateObstacles();
    t0 = Clock::now();
    const NavTriangulation tri = nav->Triangles();
    std::printf("triangulation: %zu triangles in %.1f ms\n", tri.areas.size(), Seconds(t0) * 1e3);

    // Agents walk to points 30-120 m away and back, like wandering pedestrians.
    std::vector<Vec3> starts, goals;
    while (static_cast<int>(starts.size()) < kAgents) {
        const Vec3 s = RandomPointOnMesh(*nav, rng);
        const Vec3 g = RandomPointOnMesh(*nav, rng);
        const float d = glm::length(g - s);
        if (d < 30.0f || d > 120.0f) continue;
        starts.push_back(s);
        goals.push_back(g);
    }
    const FrameStats ours = RunNavCrowd(*nav, starts, goals);
    const FrameStats bare = RunBareDetour(*nav, starts, goals);
    std::printf("%d agents, dt %.2f, %d frames:\n", kAgents, kDt, kFrames);
    std::printf("  NavCrowd:    %7.0f us/frame  (%d arrivals)\n", ours.usPerFrame, ours.arrivals);
    std::printf("  bare Detour: %7.0f us/frame  (%d arrivals)\n", bare.usPerFrame, bare.arrivals);
    return 0;
}
