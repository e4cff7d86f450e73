// The play scene (City) as it is played at full population, headless: street vehicles driving
// their lanes on wheels (drivers, feelers, lights), pedestrians walking the navigation mesh,
// hostile street agents closing in on the hero and fighting him, the spawner and the remover
// keeping the streets filled, animators, HUD and all. Prints frames per second in the form of
// the bare-Bullet floor program (fps=...), so that bench/scene/run_city_life can put both side
// by side.
// Usage: city_life_bench [frames=2000] [warmup=100] [vehicles=100] [people=200] [agents=30]
//                        [scale=1]
// `scale` multiplies the three counts (scale=2 for the doubled population).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "bench/common/BenchDir.h"
#include "bench/common/FrameTimes.h"
#include "city/AIBehaviour.h"
#include "city/WantedLevelManager.h"
#include "content/CityGenerator.h"
#include "core/RegisterGame.h"
#include "engine/log/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/DataDir.h"
#include "engine/world/World.h"
#include "player/PlayerHealthManager.h"
#include "vehicles/AIContoller.h"
#include "vehicles/AIVehicle.h"
#include "vehicles/CreateAI.h"
#include "vehicles/Node.h"
#include "vehicles/VehiclePath.h"

using namespace hc;

namespace {

using Params = std::map<std::string, double>;

Params ReadParams(int argc, char** argv) {
    Params p{{"frames", 2000}, {"warmup", 100}, {"vehicles", 100},
             {"people", 200},  {"agents", 30},  {"scale", 1}};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const size_t eq = a.find('=');
        if (eq == std::string::npos || !p.count(a.substr(0, eq))) {
            std::fprintf(stderr, "city_life_bench: unknown argument '%s'\n", argv[i]);
            std::exit(2);
        }
        p[a.substr(0, eq)] = std::atof(a.c_str() + eq + 1);
    }
    return p;
}

const char* const kPeople[] = {
    "templates/pedestrian_office.json",  "templates/pedestrian_student.json",
    "templates/pedestrian_worker.json",  "templates/pedestrian_elder.json",
    "templates/pedestrian_tourist.json", "templates/pedestrian_tough.json"};
const char* const kAgents[] = {"templates/street_agent.json", "templates/street_agent_gunman.json"};

SceneObject* Load(World& w, const char* path) {
    std::string error;
    SceneObject* t = w.scenes().LoadTemplate(path, error);
    if (!t) std::fprintf(stderr, "city_life_bench: %s\n", error.c_str());
    return t;
}

// Lane nodes of the generated city, nearest to `centre` first.
std::vector<Node*> NodesByDistance(World& w, const Vec3& centre) {
    std::vector<Node*> nodes;
    for (CityGenerator* city : w.FindAll<CityGenerator>())
        for (const Ref<VehiclePath>& path : city->paths())
            if (VehiclePath* p = path.get())
                for (Node* n : p->sceneObject().FindAllInChildren<Node>(true)) nodes.push_back(n);
    std::sort(nodes.begin(), nodes.end(), [&](Node* a, Node* b) {
        return math::Distance(a->transform().position(), centre) <
               math::Distance(b->transform().position(), centre);
    });
    return nodes;
}

struct Counts {
    int vehicles = 0, people = 0, agents = 0;
};

Counts Live(World& w) {
    Counts c;
    for (AIVehicle* v : w.FindAll<AIVehicle>())
        if (v->vehicleStatus == VehicleStatus::AI) ++c.vehicles;
    for (AIBehaviour* b : w.FindAll<AIBehaviour>())
        if (b->isLive()) {
            if (b->agentCurrentState == AgentState::Normal)
                ++c.people;
            else
                ++c.agents;
        }
    return c;
}

// Fills the streets: the real spawner's vehicle set-up on the lane nodes nearest the hero (every
// third one, so that each has its clearance), people on the navigation mesh within 120 m, and
// hostile agents in a ring 15 to 40 m around the hero.
bool Populate(World& w, int vehicles, int people, int agents) {
    AIContoller* traffic = AIContoller::manager();
    CreateAI* spawner = w.FindFirst<CreateAI>();
    SceneObject* hero = w.FindTagged("Player");
    if (!traffic || !spawner || !hero || !NavMesh::Available()) {
        std::fprintf(stderr,
                     "city_life_bench: the play scene lacks traffic, spawner, hero or mesh\n");
        return false;
    }
    // The population stays as set: the level never rises (kills by run-over would empty the
    // streets), and the hero does not die of the agents' punches.
    for (WantedLevelManager* wanted : w.FindAll<WantedLevelManager>()) wanted->maxWantedLevel = 0;
    for (PlayerHealthManager* health : w.FindAll<PlayerHealthManager>())
        health->GetDamage(-1e9f, nullptr);  // a heal far beyond what the fights take
    traffic->maxCars = traffic->maxVehicles = vehicles;
    traffic->maxPeople = traffic->maxHumans = people;

    const Vec3 centre = hero->transform().position();
    const std::vector<Node*> nodes = NodesByDistance(w, centre);
    for (size_t i = 0; i < nodes.size() && traffic->currentVehicles < vehicles; i += 3)
        spawner->InstantiateVehicle(*nodes[i]);

    std::vector<SceneObject*> looks;
    for (const char* p : kPeople)
        if (SceneObject* t = Load(w, p)) looks.push_back(t);
    std::vector<SceneObject*> fighters;
    for (const char* p : kAgents)
        if (SceneObject* t = Load(w, p)) fighters.push_back(t);
    if (looks.empty() || fighters.empty()) return false;

    RandomGenerator& rng = w.random();
    for (int tries = 0; traffic->currentHumans < people && tries < people * 20; ++tries) {
        const Vec3 at = centre + Vec3{rng.Range(-120.0f, 120.0f), 0, rng.Range(-120.0f, 120.0f)};
        NavMeshHit onMesh;
        // On the sidewalks, as the spawner puts them down.
        if (!NavMesh::NearestPoint(at, 4.0f, spawner->humanAreaMask, onMesh)) continue;
        w.Spawn(*looks[static_cast<size_t>(traffic->currentHumans) % looks.size()], onMesh.position,
                math::Euler(0, rng.Range(0.0f, 360.0f), 0));
        ++traffic->currentHumans;
    }
    for (int i = 0; i < agents; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(agents);
        const float r = rng.Range(15.0f, 40.0f);
        NavMeshHit onMesh;
        if (!NavMesh::NearestPoint(centre + Vec3{std::sin(a) * r, 0, std::cos(a) * r}, 6.0f,
                                   NavMesh::AllAreas, onMesh))
            continue;
        w.Spawn(*fighters[static_cast<size_t>(i) % fighters.size()], onMesh.position,
                math::kIdentity);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const Params p = ReadParams(argc, argv);
    const int frames = static_cast<int>(p.at("frames"));
    const int warmup = static_cast<int>(p.at("warmup"));
    const double scale = p.at("scale");
    const int vehicles = static_cast<int>(p.at("vehicles") * scale);
    const int people = static_cast<int>(p.at("people") * scale);
    const int agents = static_cast<int>(p.at("agents") * scale);
    Log::SetConsoleLevel(LogLevel::Warning);
    RegisterGameComponents();

    bench::BenchDir dir("herocity-city-life-bench");
    RunOptions o;
    o.headless = true;
    o.scene = "City";
    o.assets = FindAssets("", argv[0]);
    o.dataDir = dir.path();
    SetDataDirOverride(dir.path());
    World world;
    if (SetUpWorld(world, o) != 0) return 1;
    const float dt = 0.05f;  // the game's 20 frames per second, 2 or 3 physics steps each
    for (int i = 0; i < 5; ++i) world.Frame(dt);
    if (!Populate(world, vehicles, people, agents)) return 1;
    for (int i = 0; i < warmup; ++i) world.Frame(dt);
    const Counts before = Live(world);

    const auto start = std::chrono::steady_clock::now();
    bench::FrameTimes times;
    for (int i = 0; i < frames; ++i) times.Frame(world, dt);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bench::FrameSummary s = times.Summary();
    const Counts after = Live(world);
    std::printf(
        "frames=%d wall_s=%.3f fps=%.1f realtime_x=%.2f mean_ms=%.3f median_ms=%.3f "
        "worst_ms=%.3f objects=%zu vehicles=%d/%d people=%d/%d agents=%d/%d "
        "(live at start/end of the timed frames)\n",
        frames, seconds, frames / seconds, frames * dt / seconds, s.mean, s.median, s.worst,
        world.objectCount(), before.vehicles, after.vehicles, before.people, after.people,
        before.agents, after.agents);
    return 0;
}
