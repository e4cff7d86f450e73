// Navigation components on small scenes: a 40 x 40 m floor with a wall across x = 0 (z -8..8).
#include <gtest/gtest.h>
#include "engine/Register.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/log/Log.h"
#include "engine/nav/NavComponents.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneCheck.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/DataDir.h"

using namespace hc;
using json = nlohmann::json;

namespace hc::navtest {
// Makes its floor collider when it wakes, as the city's generators do.
class FloorMaker : public Component {
    HC_TYPE(FloorMaker)
  public:
    // Makes the same box as Floor(), but only once the component wakes, so a builder that gathers
    // geometry earlier finds nothing.
    void OnCreate() override { sceneObject().Add<BoxCollider>()->SetSize(Vec3{40, 1, 40}); }
};
}  // namespace hc::navtest

namespace {

// Every simulated step is 0.05 s, so 20 frames make one second.
constexpr float kDt = 0.05f;

// The box is 1 m thick and centred at y -0.5, so its top lies at y 0. Edges are at 20 m on each
// side.
json Floor() {
    return {{"name", "Floor"},
            {"position", {0, -0.5, 0}},
            {"components", {{{"type", "BoxCollider"}, {"size", {40, 1, 40}}}}}};
}
// Stands on the floor from y 0 to 3. Moving it along `x` gives a scene with different geometry,
// which the cache test relies on.
json Wall(float x = 0) {
    return {{"name", "Wall"},
            {"position", {x, 1.5, 0}},
            {"components", {{{"type", "BoxCollider"}, {"size", {1, 3, 16}}}}}};
}
// The keys in `extra` are merged into the agent component and win over those already there. The
// walker starts at x -8, on the far side of the wall from the goals at x 8.
json Walker(const json& extra = json::object()) {
    json agent = {{"type", "NavMeshAgent"}};
    agent.update(extra);
    return {{"name", "Walker"}, {"position", {-8, 0, 0}}, {"components", {agent}}};
}

// Gives each test its own data folder, named after the test, so that no test can load a mesh
// cached by another. The helpers build scenes as JSON and step a World that each test creates
// itself.
class NavComponentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterEngineComponents();
        TypeRegistry::Get().Of<navtest::FloorMaker>();
        cache_ = std::filesystem::temp_directory_path() /
                 ("hc_navcomp_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Leftovers of an interrupted run would count as cache hits, so the folder is cleared
        // before the test as well as after it.
        std::filesystem::remove_all(cache_);
        SetDataDirOverride(cache_);
        Log::SetConsoleLevel(LogLevel::Off);
    }
    // Undoes the global settings made in SetUp, which would otherwise carry over into the tests
    // that follow.
    void TearDown() override {
        SetDataDirOverride({});
        std::filesystem::remove_all(cache_);
        Log::SetConsoleLevel(LogLevel::Info);
    }
    // Covers the whole scene and caches under "navtest" unless `extra` says otherwise. The
    // component is the first and only one on its object, and tests reach into it as components[0].
    json Builder(const json& extra = json::object()) const {
        json b = {{"type", "NavMeshBuilder"}, {"wholeScene", true}, {"cacheFolder", "navtest"}};
        b.update(extra);
        return {{"name", "Navigation"}, {"components", {b}}};
    }
    // Loads a scene of the given objects into `w`; fails the test on load errors.
    void Load(World& w, const json& objects) {
        LoadResult r =
            w.scenes().LoadSceneFromJson({{"name", "Nav"}, {"objects", objects}}, "nav.json");
        // A fatal assertion needs a function returning void, which is why the loaded world comes
        // in by reference. The message shows the first load error if there is one.
        ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
    }
    NavMeshAgent* Agent(World& w) {
        SceneObject* g = w.Find("/Walker");
        return g ? g->Get<NavMeshAgent>() : nullptr;
    }
    // Runs frames until `done` or `seconds` of simulated time pass.
    template <class Done>
    void Run(World& w, float seconds, Done done) {
        // `done` is asked before each frame, the first included, so tests also use it to measure
        // or to move things. Running out of time is not reported, so the caller has to check the
        // outcome afterwards. Once time is up `done` is not asked again, and the state after the
        // last frame goes unsampled.
        for (float t = 0; t < seconds && !done(); t += kDt) w.Frame(kDt);
    }
    // Height is left out because the mesh surface and the body may differ a little in y.
    static float FlatDistance(const Vec3& a, const Vec3& b) {
        return glm::length(Vec3{a.x - b.x, 0, a.z - b.z});
    }
    std::filesystem::path cache_;
};

}  // namespace

TEST_F(NavComponentTest, AgentWalksAroundTheWallToItsDestination) {
    World w;
    Load(w, {Floor(), Wall(), Builder(), Walker()});
    NavMeshAgent* agent = Agent(w);
    ASSERT_NE(agent, nullptr);
    ASSERT_TRUE(agent->isOnNavMesh());
    const Vec3 goal{8, 0, 0};
    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_TRUE(agent->pathPending());
    EXPECT_TRUE(std::isinf(agent->remainingDistance()));

    // The path is not ready when SetDestination returns, so the test waits for it before reading a
    // real distance.
    Run(w, 2, [&] { return !agent->pathPending(); });
    ASSERT_TRUE(agent->hasPath());
    // Round the wall end: well over the 16 m straight line.
    float last = agent->remainingDistance();
    // By way of the wall's end at (0, 8) each leg is sqrt(8² + 8²), about 11.3 m, so the detour is
    // about 22.6 m plus the clearance from the wall. The upper bound rules out a needless loop.
    EXPECT_GT(last, 20.0f);
    EXPECT_LT(last, 30.0f);

    float widest = 0;
    int checks = 0;
    Transform& body = agent->transform();
    // The predicate doubles as a probe. It tracks how far the body strays sideways in every frame,
    // and every tenth call, half a second apart, it demands that the remaining distance has
    // shrunk.
    Run(w, 20, [&] {
        widest = std::max(widest, std::abs(body.position().z));
        if (++checks % 10 == 0) {
            const float now = agent->remainingDistance();
            EXPECT_LT(now, last) << "at " << checks * kDt << " s";
            last = now;
        }
        // Being near the goal is not enough. Waiting for the speed to drop as well lets the checks
        // below expect an agent at rest.
        return FlatDistance(body.position(), goal) < 0.1f && glm::length(agent->velocity()) < 0.05f;
    });
    EXPECT_LT(FlatDistance(body.position(), goal), 0.1f);
    // The wall ends at z 8 on either side, so a body that never went beyond that must have passed
    // through it.
    EXPECT_GT(widest, 8.0f) << "walked through the wall";
    EXPECT_NEAR(agent->remainingDistance(), 0.0f, 0.1f);
    EXPECT_LT(glm::length(agent->desiredVelocity()), 0.01f);

    // The heading follows the walk: a straight leg toward -Z turns the body round.
    ASSERT_TRUE(agent->SetDestination({8, 0, -8}));
    Run(w, 10, [&] { return FlatDistance(body.position(), {8, 0, -8}) < 0.1f; });
    // The z part of the forward direction is -1 when facing straight down -Z. A value below -0.95
    // allows about 18 degrees of error.
    EXPECT_LT((body.rotation() * math::kForward).z, -0.95f);
}

TEST_F(NavComponentTest, WithoutPositionUpdatesTheAgentSteersAndFollowsTheBody) {
    World w;
    Load(w, {Floor(), Wall(), Builder(),
             Walker({{"updatePosition", false}, {"updateRotation", false}})});
    NavMeshAgent* agent = Agent(w);
    Transform& body = agent->transform();
    // An odd angle that no walk along an axis would produce, so any turn made by the agent would
    // be noticed.
    const Quat turned = math::Euler(0, 33, 0);
    body.SetRotation(turned);
    ASSERT_TRUE(agent->SetDestination({-8, 0, 6}));
    // A predicate that is always false makes Run use its full time, here 20 frames.
    Run(w, 1, [] { return false; });
    // It wants to go (+Z) but the transform is the game's.
    EXPECT_EQ(body.position(), Vec3(-8, 0, 0));
    EXPECT_GT(agent->desiredVelocity().z, 1.0f);
    // The dot product of two unit quaternions is 1 when they are the same rotation.
    EXPECT_NEAR(glm::dot(body.rotation(), turned), 1.0f, 1e-5f);
    // The agent's own position must stay with the body and not run ahead while nobody moves the
    // transform.
    EXPECT_LT(FlatDistance(agent->nextPosition(), body.position()), 0.01f);

    // The game moves the body along the wish; the agent follows and its distance shrinks.
    const float before = agent->remainingDistance();
    Run(w, 10, [&] {
        // Plays the part of the game: the body is moved before each frame, and the agent has to
        // pick up the new position in that frame.
        body.SetPosition(body.position() + agent->desiredVelocity() * kDt);
        return agent->remainingDistance() < 0.05f;
    });
    EXPECT_LT(FlatDistance(body.position(), {-8, 0, 6}), 0.3f);
    EXPECT_LT(agent->remainingDistance(), before);
    EXPECT_LT(FlatDistance(agent->nextPosition(), body.position()), 0.05f);
}

TEST_F(NavComponentTest, DisablingTheAgentStopsItAndDropsThePath) {
    World w;
    Load(w, {Floor(), Wall(), Builder(), Walker()});
    NavMeshAgent* agent = Agent(w);
    Transform& body = agent->transform();
    ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
    Run(w, 1.5f, [] { return false; });
    // The agent has to be moving at speed here, or standing still after the switch would prove
    // nothing.
    ASSERT_GT(glm::length(agent->velocity()), 1.0f);

    agent->SetEnabled(false);
    const Vec3 where = body.position();
    Run(w, 2, [] { return false; });
    // Exact equality is intended: with the agent off, no frame may touch the transform, not even
    // to let it brake.
    EXPECT_EQ(body.position(), where);
    EXPECT_FALSE(agent->hasPath());
    // Without a path the distance is 0, unlike the infinity reported while a path is pending.
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
    // A disabled agent leaves the crowd altogether, so others need not steer around it. Switching
    // it on adds it again.
    EXPECT_EQ(w.GetSystem<NavSystem>()->crowd()->AgentCount(), 0);

    // Back on, it stands where it was left, with no destination.
    agent->SetEnabled(true);
    Run(w, 1, [] { return false; });
    EXPECT_LT(FlatDistance(body.position(), where), 0.01f);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(w.GetSystem<NavSystem>()->crowd()->AgentCount(), 1);
}

TEST_F(NavComponentTest, StoppedAgentsAndPausedTimeHoldStill) {
    struct Case {
        const char* name;
        bool stop;
        float timeScale;
    } cases[] = {{"isStopped", true, 1}, {"time scale 0", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Load(w, {Floor(), Wall(), Builder(), Walker()});
        NavMeshAgent* agent = Agent(w);
        ASSERT_TRUE(agent->SetDestination({-8, 0, 8}));
        // Half a second is enough to get going but not to cover the 8 m to the goal.
        Run(w, 0.5f, [] { return false; });
        agent->set_isStopped(c.stop);
        w.time().timeScale = c.timeScale;
        Run(w, 1, [] { return false; });  // let it brake
        const Vec3 where = agent->transform().position();
        Run(w, 1, [] { return false; });
        EXPECT_LT(glm::length(agent->transform().position() - where), 0.01f);
        // Going on reaches the goal: the destination was kept.
        agent->set_isStopped(false);
        w.time().timeScale = 1;
        // No new SetDestination is made, so arriving shows that the halt left the old one in
        // force.
        Run(w, 10, [&] { return FlatDistance(agent->transform().position(), {-8, 0, 8}) < 0.1f; });
        EXPECT_LT(FlatDistance(agent->transform().position(), {-8, 0, 8}), 0.1f);
    }
}

TEST_F(NavComponentTest, DestinationAskedBeforeTheMeshExistsIsKept) {
    World w;
    // With a manual builder the load leaves no mesh, which is the state this test needs.
    Load(w, {Floor(), Wall(), Builder({{"buildAt", "Manual"}}), Walker()});
    NavMeshAgent* agent = Agent(w);
    EXPECT_FALSE(NavMesh::Available());
    // False means that the request could not be taken up now. It is still remembered, as the
    // pending path shows.
    EXPECT_FALSE(agent->SetDestination({-8, 0, 8}));
    EXPECT_TRUE(agent->pathPending());
    w.Frame(kDt);  // no mesh: nothing happens, nothing breaks
    ASSERT_TRUE(w.Find("/Navigation")->Get<NavMeshBuilder>()->Build());
    // The destination is not asked for again after the build, so the agent must act on the one it
    // kept.
    Run(w, 10, [&] { return FlatDistance(agent->transform().position(), {-8, 0, 8}) < 0.1f; });
    EXPECT_LT(FlatDistance(agent->transform().position(), {-8, 0, 8}), 0.1f);

    // The builder gone, its mesh goes too; the agent idles.
    w.DestroyNow(w.Find("/Navigation"));
    EXPECT_FALSE(NavMesh::Available());
    const Vec3 where = agent->transform().position();
    Run(w, 0.5f, [] { return false; });
    EXPECT_EQ(agent->transform().position(), where);
    EXPECT_FALSE(agent->isOnNavMesh());
}

TEST_F(NavComponentTest, SamplePositionAndTriangulationThroughTheFacade) {
    NavMeshHit hit;
    {
        // The NavMesh functions take no world, so the empty one lives in its own scope and is gone
        // before the real scene is loaded.
        World empty;
        EXPECT_FALSE(NavMesh::NearestPoint({0, 0, 0}, 100, NavMesh::AllAreas, hit));
        EXPECT_TRUE(NavMesh::Triangles().indices.empty());
    }
    World w;
    Load(w, {Floor(), Wall(), Builder()});
    struct Case {
        const char* name;
        Vec3 point;
        float maxDistance;
        // A mask has one bit per area: area n uses bit 1 << (n - 1). The plain floor is area 1 and
        // answers to mask 1, while mask 2 asks for area 2, which this scene does not have.
        int mask;
        bool found;
    } cases[] = {
        {"above the floor", {5, 1, 5}, 2, NavMesh::AllAreas, true},
        {"walkable area only", {5, 1, 5}, 2, 1, true},
        {"inside the wall", {0, 0.5f, 0}, 3, NavMesh::AllAreas, true},
        {"out of reach", {5, 5, 5}, 1, NavMesh::AllAreas, false},
        {"off the edge", {60, 0, 0}, 10, NavMesh::AllAreas, false},
        {"an area the mesh lacks", {5, 1, 5}, 2, 2, false},
        {"no areas", {5, 1, 5}, 2, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases fix both height and reach. From (5, 1, 5) the floor is 1 m down and within 2
        // m, from y 5 it is beyond 1 m, and x 60 lies 40 m past the edge.
        ASSERT_EQ(NavMesh::NearestPoint(c.point, c.maxDistance, c.mask, hit), c.found);
        EXPECT_EQ(hit.hit, c.found);
        if (!c.found) continue;
        EXPECT_NEAR(hit.position.y, 0.0f, 0.3f);
        EXPECT_LE(hit.distance, c.maxDistance);
        EXPECT_EQ(hit.mask, 1);
        // Agents keep their radius from the wall.
        EXPECT_GE(std::abs(hit.position.x), c.point.x == 0 ? 0.9f : 0.0f);
    }
    const NavTriangulation tri = NavMesh::Triangles();
    ASSERT_FALSE(tri.indices.empty());
    // Starting from reversed extremes makes the first vertex set both corners of the bounding box.
    Vec3 lo{1e9f}, hi{-1e9f};
    for (const Vec3& v : tri.vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // The floor ends at 20, and the mesh stops one agent radius short of that, at about 19.5.
    EXPECT_NEAR(lo.x, -19.5f, 0.5f);
    EXPECT_NEAR(hi.z, 19.5f, 0.5f);
}

TEST_F(NavComponentTest, TheBuiltMeshIsCachedAndLoadedTheSecondTime) {
    auto builder = [](World& w) { return w.Find("/Navigation")->Get<NavMeshBuilder>(); };
    // Kept outside the blocks because the later worlds compare against this file and damage it.
    // Each block closes its world before the next one loads.
    std::string path;
    {
        World w;
        Load(w, {Floor(), Wall(), Builder()});
        // SetUp emptied the folder, so the first load has nothing to read.
        EXPECT_FALSE(builder(w)->loadedFromCache());
        // The file name follows from the gathered geometry, so gathering again gives the path the
        // builder used during the load.
        path = builder(w)->CachePath(builder(w)->CollectGeometry());
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(std::filesystem::path(path).parent_path(), cache_ / "navtest");
    }
    {
        World w;
        Log::Capture cap;
        Load(w, {Floor(), Wall(), Builder(), Walker()});
        EXPECT_TRUE(builder(w)->loadedFromCache());
        // Reading a good cache must be silent; a warning is kept for the damaged file further
        // down.
        EXPECT_EQ(cap.Count(LogLevel::Warning), 0);
        // The loaded mesh works like a built one.
        NavMeshAgent* agent = Agent(w);
        ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
        Run(w, 20, [&] { return FlatDistance(agent->transform().position(), {8, 0, 0}) < 0.1f; });
        EXPECT_LT(FlatDistance(agent->transform().position(), {8, 0, 0}), 0.1f);
    }
    {
        // Moved geometry has another key: built again, the old file left alone.
        World w;
        Load(w, {Floor(), Wall(3), Builder()});
        EXPECT_FALSE(builder(w)->loadedFromCache());
        EXPECT_NE(builder(w)->CachePath(builder(w)->CollectGeometry()), path);
    }
    {
        // A damaged cache is one warning and a rebuild that rewrites it.
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
        World w;
        Log::Capture cap;
        Load(w, {Floor(), Wall(), Builder()});
        EXPECT_FALSE(builder(w)->loadedFromCache());
        // The warning has to carry the full path, so that a user can tell which file was rejected.
        EXPECT_EQ(cap.Count(LogLevel::Warning, path), 1);
        EXPECT_TRUE(NavMesh::Available());
    }
    {
        World w;
        Load(w, {Floor(), Wall(), Builder()});
        // Loading from the cache again is possible only if the previous block replaced the damaged
        // file with a whole one.
        EXPECT_TRUE(builder(w)->loadedFromCache());
    }
}

TEST_F(NavComponentTest, BuilderGathersOnlyWhatItShould) {
    // Each variant changes a single property of the floor, so a missing mesh can be put down to
    // that property.
    json floorTrigger = Floor();
    floorTrigger["components"][0]["isTrigger"] = true;
    json floorOff = Floor();
    floorOff["components"][0]["enabled"] = false;
    json floorOtherLayer = Floor();
    floorOtherLayer["layer"] = "Water";
    json plane = {{"name", "Plane"},
                  {"scale", {2, 1, 2}},
                  {"components", {{{"type", "MeshCollider"}, {"mesh", "plane"}}}}};
    struct Case {
        const char* name;
        json object;
        json builder;
        bool walkable;  // the floor centre is on the mesh
    } cases[] = {
        {"box floor", Floor(), json::object(), true},
        {"trigger", floorTrigger, json::object(), false},
        {"switched off", floorOff, json::object(), false},
        {"layer left out", floorOtherLayer, {{"layers", {"General"}}}, false},
        {"plane mesh collider", plane, json::object(), true},
        {"outside the builder's tree", Floor(), {{"wholeScene", false}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        // The scene refers to this layer by name, so the name has to exist before the load.
        w.layers().SetLayerName(4, "Water");
        json b = Builder(c.builder);
        // Without a cache every case has to gather its geometry, which is what is being tested.
        b["components"][0]["useCache"] = false;
        Log::Capture cap;
        Load(w, {c.object, b});
        NavMeshHit hit;
        // Probes (3, 0, 3), away from the very centre and well inside the floor.
        EXPECT_EQ(NavMesh::NearestPoint({3, 0, 3}, 1, NavMesh::AllAreas, hit), c.walkable);
        // Nothing to build from is one error naming the builder.
        EXPECT_EQ(cap.Count(LogLevel::Error, "/Navigation"), c.walkable ? 0 : 1);
    }
}

TEST_F(NavComponentTest, CarvingObstacleCutsTheMeshUntilSwitchedOff) {
    World w;
    json crate = {
        {"name", "Crate"},
        {"position", {8, 1, 0}},
        {"components", {{{"type", "NavMeshObstacle"}, {"carving", true}, {"size", {2, 2, 2}}}}}};
    Load(w, {Floor(), Wall(), Builder(), crate});
    auto* obstacle = w.Find("/Crate")->Get<NavMeshObstacle>();
    NavMeshHit hit;
    // The cut is applied during a frame, so the mesh is looked at only after one.
    w.Frame(kDt);
    EXPECT_TRUE(obstacle->isCarved());
    // The crate covers x 7 to 9 and z -1 to 1 on the floor. The hole reaches at least 1 m from its
    // centre in every direction, so a 1 m search finds nothing.
    EXPECT_FALSE(NavMesh::NearestPoint({8, 0, 0}, 1, NavMesh::AllAreas, hit));

    // Moving while carveOnlyStationary lifts the cut; at rest it is cut again at the new place.
    obstacle->transform().SetPosition({12, 1, 0});
    w.Frame(kDt);
    EXPECT_FALSE(obstacle->isCarved());
    // The old place has to be walkable again already in the frame that notices the move, before
    // the new cut is made.
    EXPECT_TRUE(NavMesh::NearestPoint({8, 0, 0}, 0.5f, NavMesh::AllAreas, hit));
    // One second at rest is enough for the obstacle to count as stationary.
    Run(w, 1, [] { return false; });
    EXPECT_TRUE(obstacle->isCarved());
    EXPECT_FALSE(NavMesh::NearestPoint({12, 0, 0}, 1, NavMesh::AllAreas, hit));

    obstacle->SetEnabled(false);
    w.Frame(kDt);
    EXPECT_TRUE(NavMesh::NearestPoint({12, 0, 0}, 0.5f, NavMesh::AllAreas, hit));
    // Switching off must remove the obstacle from the mesh data as well, not just restore the
    // surface.
    EXPECT_EQ(w.GetSystem<NavSystem>()->mesh()->ObstacleCount(), 0);
}

TEST_F(NavComponentTest, AgentsSteerAroundAnObstacleThatDoesNotCarve) {
    World w;
    // Stands at z 4 on the straight line from the walker at z 0 to its goal at z 8, so the agent
    // cannot arrive without going round. Carving is not requested, so the mesh stays whole and
    // only steering can avoid it.
    json post = {
        {"name", "Post"},
        {"position", {-8, 1, 4}},
        {"components",
         {{{"type", "NavMeshObstacle"}, {"shape", "Capsule"}, {"radius", 0.8}, {"height", 2}}}}};
    // The walker carries its own body obstacle too, as characters do.
    json walker = Walker();
    walker["components"].push_back({{"type", "NavMeshObstacle"}, {"shape", "Capsule"}});
    Load(w, {Floor(), Wall(), Builder(), post, walker});
    NavMeshAgent* agent = Agent(w);
    ASSERT_TRUE(agent->SetDestination({-8, 0, 8}));
    float closest = 1e9f;
    Run(w, 10, [&] {
        // Records the smallest distance to the post over the whole walk, since the end position
        // alone would not show a collision.
        closest = std::min(closest, FlatDistance(agent->transform().position(), {-8, 0, 4}));
        return FlatDistance(agent->transform().position(), {-8, 0, 8}) < 0.2f;
    });
    EXPECT_LT(FlatDistance(agent->transform().position(), {-8, 0, 8}), 0.2f);
    EXPECT_GT(closest, 0.8f);  // kept clear of the post (radii 0.8 + 0.5)
    EXPECT_FALSE(w.Find("/Post")->Get<NavMeshObstacle>()->isCarved());
    // The walker and the post; the walker's own obstacle is left to its agent.
    EXPECT_EQ(w.GetSystem<NavSystem>()->crowd()->AgentCount(), 2);
}

TEST_F(NavComponentTest, BuildingAtStartSeesCollidersMadeInAwake) {
    struct Case {
        const char* buildAt;
        // Only "Start" comes late enough to see a floor made on waking and still happens without a
        // call. "Manual" builds nothing because the test never asks for it.
        bool built;
    } cases[] = {{"OnCreate", false}, {"Start", true}, {"Manual", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buildAt);
        World w;
        json maker = {{"name", "Ground"},
                      {"position", {0, -0.5, 0}},
                      {"components", {{{"type", "FloorMaker"}}}}};
        // The builder comes first, so it wakes before the ground exists.
        Load(w, {Builder({{"buildAt", c.buildAt}, {"useCache", false}}), maker});
        // Gives the objects a frame in which to start before the mesh is looked for.
        w.Frame(kDt);
        EXPECT_EQ(NavMesh::Available(), c.built);
    }
}

TEST_F(NavComponentTest, AnAgentDroppedFromTheAirWalksOnceItLands) {
    World w;
    json walker = Walker();
    // 6 m up is too far from the floor for the agent to be placed on the mesh.
    walker["position"] = {-8, 6, 0};
    Load(w, {Floor(), Wall(), Builder(), walker});
    NavMeshAgent* agent = Agent(w);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({-8, 0, 8}));
    EXPECT_TRUE(agent->pathPending());
    EXPECT_TRUE(std::isinf(agent->remainingDistance()));
    Run(w, 0.5f, [] { return false; });
    // An agent off the mesh must leave the transform exactly where it is, and neither pull it down
    // nor walk in the air.
    EXPECT_EQ(agent->transform().position(), Vec3(-8, 6, 0));  // nothing holds it up but physics

    // The test does the falling itself. From here the agent must find the mesh and take up the
    // destination asked for in the air.
    agent->transform().SetPosition({-8, 0.1f, 0});  // the body lands
    Run(w, 10, [&] { return FlatDistance(agent->transform().position(), {-8, 0, 8}) < 0.1f; });
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_LT(FlatDistance(agent->transform().position(), {-8, 0, 8}), 0.1f);
}

TEST_F(NavComponentTest, WithoutAutoBrakingASlowBrakerOvershootsAndWalksBack) {
    struct Case {
        bool autoBraking;
        // Negative values mean short of the goal. With braking the walker may stop up to 1 m
        // before it or slip 0.1 m past, and without braking it must go at least 0.5 m too far.
        float minOvershoot, maxOvershoot;  // metres past the goal along the walk
    } cases[] = {{true, -1.0f, 0.1f}, {false, 0.5f, 4.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.autoBraking);
        World w;
        Load(w, {Floor(), Wall(), Builder(),
                 Walker({{"autoBraking", c.autoBraking}, {"acceleration", 2}})});
        NavMeshAgent* agent = Agent(w);
        ASSERT_TRUE(agent->SetDestination({-8, 0, 8}));
        float furthest = -1e9f;
        Run(w, 15, [&] {
            // The walk runs along +Z to z 8, so z - 8 is the signed distance past the goal, and
            // its maximum is the overshoot.
            furthest = std::max(furthest, agent->transform().position().z - 8);
            // Never ends early, because the walker needs the rest of the 15 s to turn round and
            // come back.
            return false;
        });
        EXPECT_GE(furthest, c.minOvershoot);
        EXPECT_LE(furthest, c.maxOvershoot);
        // Either way it ends up at the goal.
        EXPECT_LT(FlatDistance(agent->transform().position(), {-8, 0, 8}), 0.3f);
    }
}

TEST_F(NavComponentTest, ACacheFolderCannotPointOutsideTheDataFolder) {
    // An absolute path, one that climbs at once, and one that climbs after an ordinary first part:
    // "a/../../x" comes down to "../x".
    for (const char* folder : {"/tmp/elsewhere", "../../x", "a/../../x"}) {
        World w;
        Log::Capture cap;
        Load(w, {Floor(), Builder({{"cacheFolder", folder}})});
        auto* b = w.Find("/Navigation")->Get<NavMeshBuilder>();
        const std::filesystem::path path = b->CachePath(b->CollectGeometry());
        // A refused folder is replaced by "navcache" inside the data folder, so the builder still
        // has a place for its file.
        EXPECT_EQ(path.parent_path(), cache_ / "navcache") << folder;
        EXPECT_GE(cap.Count(LogLevel::Error, "cacheFolder"), 1) << folder;
    }
}

// A box on a blocking layer stands solid on the floor, but its top is never walked on: a point
// above it finds the floor beside it, not its roof.
TEST_F(NavComponentTest, BlockingLayersAreSolidButTheirTopsAreNotWalked) {
    // A 10 m cube centred at y 5 stands on the floor with its roof at y 10.
    json tower = {{"name", "Tower"},
                  {"layer", "Impact"},
                  {"position", {0, 5, 0}},
                  {"components", {{{"type", "BoxCollider"}, {"size", {10, 10, 10}}}}}};
    struct Case {
        const char* name;
        json builder;
        // Both cases gather the tower, once as ground and once as a blocker, so only the treatment
        // of its roof may differ.
        bool roofWalked;
    } cases[] = {
        {"gathered as ground", {{"layers", {"General", "Impact"}}}, true},
        {"blocking only", {{"layers", {"General"}}, {"blockingLayers", {"Impact"}}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.layers().SetLayerName(8, "Impact");
        json b = Builder(c.builder);
        b["components"][0]["useCache"] = false;
        Load(w, {Floor(), tower, b});
        NavMeshHit hit;
        // From y 11 the roof is 1 m below. The floor beside the tower is about 5.5 m across and 11
        // m down, some 12.3 m away, so a reach of 20 m finds either one and the nearer wins.
        ASSERT_TRUE(NavMesh::NearestPoint({0, 11, 0}, 20, NavMesh::AllAreas, hit));
        // Anything above 9 can only be the roof, as the one other surface is at y 0.
        EXPECT_EQ(hit.position.y > 9, c.roofWalked) << hit.position.y;
        // Inside the tower's footprint the floor is never walkable.
        EXPECT_FALSE(NavMesh::NearestPoint({0, 0, 0}, 1, NavMesh::AllAreas, hit) &&
                     std::fabs(hit.position.x) < 4.5f && std::fabs(hit.position.z) < 4.5f);
    }
}

namespace {

// A 6 m road across the floor along z (x -3..3) with a zebra at z 12..15, as area boxes.
json RoadAreas(const json& roadExtra = json::object()) {
    // The road is area 2 and the zebra area 3, which answer to mask bits 2 and 4. The zebra box
    // lies wholly inside the road box, so on that stretch both claim the floor and the tests
    // expect the zebra's label. `roadExtra` changes only the road, which is how the test of broken
    // boxes spoils one and keeps the other good.
    json road = {{"type", "NavArea"}, {"center", {0, 0, 0}}, {"size", {6, 2, 40}}, {"area", 2}};
    road.update(roadExtra);
    json zebra = {{"type", "NavArea"}, {"center", {0, 0, 13.5}}, {"size", {6, 2, 3}}, {"area", 3}};
    return {{"name", "Areas"}, {"components", {road, zebra}}};
}

// Whether `p` lies on the road outside the zebra.
bool OnRoadOffZebra(const Vec3& p) {
    // Every edge is moved by 0.3 m in the walker's favour, so that the mesh's coarse borders do
    // not count as straying: 3 - 0.3 = 2.7 and 12 - 0.3 = 11.7.
    return std::abs(p.x) < 2.7f && (p.z < 11.7f || p.z > 15.3f);
}

}  // namespace

TEST_F(NavComponentTest, AreaBoxesLabelTheFloorAndWalkersCrossOnlyOnTheZebra) {
    World w;
    // Allows the plain floor and the zebra, but leaves out bit 2, the road.
    json walker = Walker({{"areaMask", 1 | 4}});
    walker["position"] = {-8, 0, 0};
    Load(w, {Floor(), RoadAreas(), Builder({{"useCache", false}}), walker});

    struct Probe {
        Vec3 at;
        int mask;
    } probes[] = {{{0, 0, 0}, 2}, {{0, 0, 13.5f}, 4}, {{8, 0, 0}, 1}, {{-8, 0, 19}, 1}};
    for (const Probe& p : probes) {
        NavMeshHit hit;
        ASSERT_TRUE(NavMesh::NearestPoint(p.at, 0.5f, NavMesh::AllAreas, hit));
        EXPECT_EQ(hit.mask, p.mask) << p.at.x << " " << p.at.z;
    }
    // Asked for the sidewalk only, a point on the road snaps off it.
    NavMeshHit side;
    ASSERT_TRUE(NavMesh::NearestPoint({1, 0, 0}, 5, 1, side));
    // The nearest floor off the road begins at x 3, 2 m from the point asked for, with 0.1 m
    // allowed for the border.
    EXPECT_GE(std::abs(side.position.x), 2.9f);

    // Straight across is 16 m; the walkers' path goes up to the zebra and back down.
    NavMeshData* mesh = w.GetSystem<NavSystem>()->mesh();
    const NavPath path = mesh->FindPath({-8, 0, 0}, {8, 0, 0}, 1 | 4);
    ASSERT_TRUE(path.complete);
    // By way of the near corners of the zebra, each slanted leg spans 5 m by 12 m and so is 13 m
    // long. With the 6 m crossing that makes 13 + 6 + 13 = 32.
    EXPECT_GT(path.Length(), 30);
    // Checks points along each leg and not just the corners, because two corners off the road can
    // be joined by a line across it.
    for (size_t i = 0; i + 1 < path.corners.size(); ++i)
        for (float t = 0; t <= 1; t += 0.02f) {
            const Vec3 p = glm::mix(path.corners[i], path.corners[i + 1], t);
            EXPECT_FALSE(OnRoadOffZebra(p)) << p.x << " " << p.z;
        }
    EXPECT_FALSE(mesh->FindPath({-8, 0, 0}, {8, 0, 0}, 1).complete);  // no zebra, no way over
    // Without a mask the road is open too, and the path is the straight 16 m.
    EXPECT_NEAR(mesh->FindPath({-8, 0, 0}, {8, 0, 0}).Length(), 16, 0.5f);

    // The agent walks it: never on the road away from the zebra, and it gets there.
    NavMeshAgent* agent = Agent(w);
    ASSERT_NE(agent, nullptr);
    agent->SetDestination({8, 0, 0});
    bool strayed = false;
    Run(w, 60, [&] {
        // Once set, the flag stays set, so a single frame on the road fails the test even if the
        // walker returns.
        strayed = strayed || OnRoadOffZebra(agent->transform().position());
        return FlatDistance(agent->transform().position(), {8, 0, 0}) < 0.5f;
    });
    EXPECT_FALSE(strayed);
    EXPECT_LT(FlatDistance(agent->transform().position(), {8, 0, 0}), 0.5f);
}

TEST_F(NavComponentTest, BrokenAreaBoxesAreLeftOutWithAWarning) {
    struct Case {
        const char* name;
        // Merged over the good road box, so each case breaks just one setting. Areas 1 to 16 are
        // valid, and 0 and 17 are the first values outside that range.
        json road;
        const char* says;
    } cases[] = {
        {"area 0", {{"area", 0}}, "area 0"},
        {"area above 16", {{"area", 17}}, "area 17"},
        {"flat box", {{"size", {6, 0, 40}}}, "size"},
        {"inside out", {{"size", {-6, 2, 40}}}, "size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        // Opened before the load, because the warning is given while the mesh is being built.
        Log::Capture cap;
        Load(w, {Floor(), RoadAreas(c.road), Builder({{"useCache", false}})});
        // The mesh is built all the same; the broken box labels nothing, the good one still does.
        NavMeshHit hit;
        ASSERT_TRUE(NavMesh::NearestPoint({0, 0, 0}, 0.5f, NavMesh::AllAreas, hit));
        // With its box left out, the middle of the road keeps the label of plain floor.
        EXPECT_EQ(hit.mask, 1);
        ASSERT_TRUE(NavMesh::NearestPoint({0, 0, 13.5f}, 0.5f, NavMesh::AllAreas, hit));
        EXPECT_EQ(hit.mask, 4);
        // Exactly one warning is expected, and it must name the object and the faulty setting.
        EXPECT_EQ(cap.Count(LogLevel::Warning, "/Areas: NavArea " + std::string(c.says)), 1);
        // The scene checker names the same fault, once.
        World checked;
        // This scene has no builder, so the checker must find the fault by looking at the area box
        // itself, without a mesh being built.
        const json scene = {{"name", "Nav"}, {"objects", {Floor(), RoadAreas(c.road)}}};
        const std::vector<std::string> faults = CheckSceneText(checked, scene.dump(), "nav.json");
        // A single fault also shows that the floor and the good zebra box raise no complaint.
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find("'/Areas', NavArea: " + std::string(c.says)), std::string::npos)
            << faults[0];
    }
}
