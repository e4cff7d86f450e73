// Cost of the scene side of navigation: a street scene's builder (build, then cache load) and
// wandering pedestrians on NavMeshAgent components stepped by World::Frame.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/nav/NavComponents.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/DataDir.h"
#include "engine/world/World.h"

using namespace hc;
using json = nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kAgents = 300;
constexpr int kFrames = 400;
constexpr float kDt = 0.05f;

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// 300 x 300 m ground with 10 x 10 blocks of box buildings 30 m apart.
json StreetScene(const std::string& cache) {
    json objects = json::array();
    objects.push_back({{"name", "Ground"},
                       {"position", {0, -0.5, 0}},
                       {"components", {{{"type", "BoxCollider"}, {"size", {300, 1, 300}}}}}});
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> size(12, 20), height(6, 40);
    for (int x = 0; x < 10; ++x)
        for (int z = 0; z < 10; ++z) {
            const float h = height(rng);
            objects.push_back(
                {{"name", "B" + std::to_string(x) + "_" + std::to_string(z)},
                 {"position", {-135 + x * 30, h / 2, -135 + z * 30}},
                 {"components", {{{"type", "BoxCollider"}, {"size", {size(rng), h, size(rng)}}}}}});
        }
    objects.push_back(
        {{"name", "Navigation"},
         {"components",
          {{{"type", "NavMeshBuilder"}, {"wholeScene", true}, {"cacheFolder", cache}}}}});
    return {{"name", "Streets"}, {"objects", objects}};
}

}  // namespace

int main() {
    Log::SetConsoleLevel(LogLevel::Warning);
    RegisterNavComponents();
    TypeRegistry::Get().Of<BoxCollider>();
    const auto cache = std::filesystem::temp_directory_path() / "hc_nav_component_bench";
    std::filesystem::remove_all(cache);
    SetDataDirOverride(cache);  // the cache goes inside the data folder, here a folder of our own
    const json scene = StreetScene("navcache");

    for (const char* pass : {"build", "cache load"}) {
        World w;
        const auto t0 = Clock::now();
        w.scenes().LoadSceneFromJson(scene, "streets.json");
        auto* b = w.Find("/Navigation")->Get<NavMeshBuilder>();
        std::printf("scene load with %s: %7.1f ms (%d polygons, from cache: %s)\n", pass, Ms(t0),
                    b->polygonCount(), b->loadedFromCache() ? "yes" : "no");
    }

    World w;
    w.scenes().LoadSceneFromJson(scene, "streets.json");
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-145, 145);
    auto randomPoint = [&] {
        NavMeshHit hit;
        for (;;)
            if (NavMesh::NearestPoint({u(rng), 0, u(rng)}, 3, 1, hit) && hit.position.y < 1)
                return hit.position;
    };
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < kAgents; ++i) {
        SceneObject* g = w.CreateObject("Walker" + std::to_string(i));
        g->transform().SetPosition(randomPoint());
        agents.push_back(g->Add<NavMeshAgent>());
    }
    int picks = 0;
    const auto t0 = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
        // Wanderers: a new random point whenever one stands still.
        for (NavMeshAgent* a : agents)
            if (!a->pathPending() && glm::length(a->desiredVelocity()) < 0.1f) {
                a->SetDestination(randomPoint());
                ++picks;
            }
        w.Frame(kDt);
    }
    std::printf("%d wandering agents: %.0f us per World::Frame over %d frames (%d destinations)\n",
                kAgents, Ms(t0) * 1e3 / kFrames, kFrames, picks);
    std::filesystem::remove_all(cache);
    return 0;
}
