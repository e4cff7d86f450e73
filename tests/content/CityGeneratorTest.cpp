// The generated city: determinism, the road graph it lays out, and the ground, buildings and
// water it builds.
#include <gtest/gtest.h>

#include <set>

#include "CityTestWorld.h"
#include "content/CityGenerator.h"
#include "engine/physics/FallLimit.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "vehicles/Node.h"
#include "vehicles/TrafficLight.h"
#include "vehicles/VehiclePath.h"
#include "vehicles/WaysControl.h"

using namespace hc;
using namespace hc::test;

namespace {

// Builds whole cities from a few settings and checks the result through the generator's layout,
// the objects in the world and physics rays. BuildCity() is the common entry: it sets the
// generator up while its object is off, switches it on and runs one frame, after which paths,
// junctions and buildings can be read. Tests of the default city share a fixture, while those that
// need other sizes, seeds or water edges make a world of their own. Many checks compare the plan
// in layout() with the objects made from it, so a change to either side shows up.
struct Options {
    int seed = 7;
    int blocksX = 3, blocksZ = 2;
    WaterEdge water = WaterEdge::West;
    int lanes = 2;
};

// Builds a city under a new object of `w` and runs its first frame.
CityGenerator* BuildCity(World& w, const Options& o) {
    SceneObject* g = w.CreateObject("City");
    // Off while the settings are filled in, so the generator does not start with its defaults.
    g->SetActive(false);
    auto* gen = g->Add<CityGenerator>();
    gen->seed = o.seed;
    gen->blocksX = o.blocksX;
    gen->blocksZ = o.blocksZ;
    gen->waterEdge = o.water;
    gen->lanesPerDirection = o.lanes;
    gen->parkBlockX = 1;
    gen->parkBlockZ = 1;
    g->SetActive(true);
    // The city can be read once this frame has run; callers use the returned generator straight
    // away.
    w.Frame(0.05f);
    return gen;
}

// What two cities are compared by.
struct Summary {
    // Counts everything in the world, including what SetUpWorld() adds, which is the same for both
    // cities compared.
    size_t objects = 0;
    std::vector<std::array<float, 4>> buildings;  // x, z, height, width
    std::vector<Vec3> someNodes;
};

// The world is local and goes away on return, so the summary holds plain numbers and positions and
// no pointers into the city.
Summary Summarise(const Options& o) {
    World w;
    SetUpWorld(w);
    CityGenerator* gen = BuildCity(w, o);
    Summary s;
    s.objects = w.objectCount();
    for (const auto& b : gen->buildings())
        s.buildings.push_back({b.plan.base.x, b.plan.base.z, b.plan.size.y, b.plan.size.x});
    // Takes the second node of each path, which relies on a path having at least two nodes; the
    // lane chain test asserts that.
    for (const auto& p : gen->paths()) s.someNodes.push_back(p->transform().Child(1)->position());
    return s;
}

TEST(CityGeneratorDeterminism, SameSeedSameCityOtherSeedOtherCity) {
    Log::SetConsoleLevel(LogLevel::Off);
    // Two separate worlds with equal options. The comparisons below are exact, so even a tiny
    // difference in a coordinate fails.
    Summary a = Summarise({});
    Summary b = Summarise({});
    EXPECT_EQ(a.objects, b.objects);
    EXPECT_EQ(a.buildings, b.buildings);
    EXPECT_EQ(a.someNodes, b.someNodes);
    // Two empty lists would compare equal, so the city must have a fair number of buildings for
    // the result to mean anything.
    ASSERT_GT(a.buildings.size(), 10u);

    Options other;
    // Nothing but the seed differs from the first city, so any change in the buildings comes from
    // it.
    other.seed = 8;
    Summary c = Summarise(other);
    EXPECT_NE(a.buildings, c.buildings);
    // The street grid does not depend on the seed.
    EXPECT_EQ(a.someNodes, c.someNodes);
    Log::SetConsoleLevel(LogLevel::Info);
}

class CityGeneratorTest : public CityWorldTest {
  protected:
    void SetUp() override {
        CityWorldTest::SetUp();
        // Comes after the base set-up, because the city is created in the world prepared there.
        gen = BuildCity(world, {});
    }
    // A junction is known by its WaysControl component. A null link gives false, the same as a
    // plain lane node.
    static bool IsJunction(Transform* t) { return t && t->sceneObject().Get<WaysControl>(); }
    CityGenerator* gen = nullptr;
};

// Walks each path from first to last child and checks the links in both directions. In a path of
// three nodes, the first is named "1" and has a junction before it, the middle one links to lane
// nodes on both sides, and the last is named "2" and has a junction after it.
TEST_F(CityGeneratorTest, LaneChainsAreConsistentAndEndAtJunctions) {
    const int nodeLayer = world.layers().LayerByName("Node");
    ASSERT_EQ(gen->paths().size(), gen->layout().segments.size());
    for (const auto& pathRef : gen->paths()) {
        VehiclePath* path = pathRef.get();
        Transform& pt = path->transform();
        SCOPED_TRACE(pt.sceneObject().name);
        // With fewer than two nodes the first and last would be the same, and the name and state
        // checks would contradict each other.
        ASSERT_GE(pt.childCount(), 2);
        EXPECT_EQ(path->firstNode.get(), pt.Child(0));
        for (int i = 0; i < pt.childCount(); ++i) {
            Transform* t = pt.Child(i);
            Node* n = t->sceneObject().Get<Node>();
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(t->sceneObject().layer, nodeLayer);
            EXPECT_EQ(n->mode, "TwoWay");
            EXPECT_GE(n->widthDistance, 3);
            EXPECT_EQ(n->parentPath, pt.sceneObject().name);
            const bool first = i == 0, last = i + 1 == pt.childCount();
            // Neighbours link back; the ends meet junctions.
            EXPECT_EQ(IsJunction(n->previousNode.get()), first);
            EXPECT_EQ(IsJunction(n->nextNode.get()), last);
            if (!first) {
                EXPECT_EQ(n->previousNode->sceneObject().Get<Node>()->nextNode.get(), t);
            }
            if (!last) {
                EXPECT_EQ(n->nextNode->sceneObject().Get<Node>()->previousNode.get(), t);
                // Measured between neighbours within the path; the distance from an end node to
                // its junction is not limited here.
                float gap = math::Distance(t->position(), n->nextNode->position());
                EXPECT_GE(gap, 8);
                EXPECT_LE(gap, 16);
            }
            // Only the last node carries "NextPoint"; the first counts as a "PreviousPoint" like
            // those in the middle.
            EXPECT_EQ(n->nodeState, last ? "NextPoint" : "PreviousPoint");
            // Exit names tell the driver which way leaves the junction.
            if (first || last) {
                EXPECT_EQ(t->sceneObject().name, first ? "1" : "2");
            }
        }
    }
}

TEST_F(CityGeneratorTest, JunctionExitsAreLaneNodesThatLeadBackToTheJunction) {
    const auto& plan = gen->layout().junctions;
    // The loop pairs built junctions with planned ones by index, so the sizes must match before it
    // starts.
    ASSERT_EQ(gen->junctions().size(), plan.size());
    // Collects the exits of all junctions, to show that none is shared and that none is left out.
    std::set<Transform*> allExits;
    for (size_t i = 0; i < plan.size(); ++i) {
        WaysControl* wc = gen->junctions()[i].get();
        SCOPED_TRACE(wc->sceneObject().name);
        EXPECT_EQ(wc->ways, plan[i].exitCount());
        // Lights run from three exits upwards; a junction with two exits has none.
        EXPECT_EQ(wc->TCActive, plan[i].exitCount() >= 3);
        // Ways are numbered from 1 to 4, while waysConnected is indexed from 0, hence the k - 1
        // below. Beyond the number of ways, Way() must give null.
        for (int k = 1; k <= 4; ++k) {
            Transform* exit = wc->Way(k);
            if (k > wc->ways) {
                EXPECT_EQ(exit, nullptr);
                continue;
            }
            ASSERT_NE(exit, nullptr);
            Node* n = exit->sceneObject().Get<Node>();
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(wc->waysConnected[static_cast<size_t>(k - 1)].get(), n);
            EXPECT_EQ(wc->WayMode(k), 1);
            Transform* self = &wc->transform();
            // "1" leaves along nextNode links, so its previous neighbour is this junction.
            Transform* back =
                exit->sceneObject().name == "1" ? n->previousNode.get() : n->nextNode.get();
            EXPECT_EQ(back, self);
            // The second part of insert()'s result is false if the exit is already in the set,
            // which means another way claimed it before.
            EXPECT_TRUE(allExits.insert(exit).second) << "exit shared by two junctions";
        }
    }
    // Every path end is some junction's exit.
    EXPECT_EQ(allExits.size(), 2 * gen->paths().size());
}

// Steps the lights by hand instead of through world frames, and counts how often each exit turns
// green during one cycle.
TEST_F(CityGeneratorTest, EveryLitJunctionGivesEachExitGreenOncePerCycle) {
    int lit = 0;
    for (const auto& ref : gen->junctions()) {
        WaysControl* wc = ref.get();
        if (!wc->TCActive) continue;
        ++lit;
        SCOPED_TRACE(wc->sceneObject().name);
        // Counts changes to green, not frames spent green, so the length of a green phase does not
        // matter.
        std::vector<int> spells(static_cast<size_t>(wc->ways), 0);
        std::vector<bool> wasGreen(static_cast<size_t>(wc->ways), false);
        const float dt = 0.25f;
        // One turn lasts TrafficTime plus 3 seconds less one step, and the cycle has TrafficWays
        // turns. Four ways and a TrafficTime of 10, for example, would give 4 * 12.75 / 0.25 = 204
        // frames. A longer run could show the first exit green a second time.
        const int frames = static_cast<int>(wc->TrafficWays * (wc->TrafficTime + 3 - dt) / dt);
        for (int f = 0; f < frames; ++f) {
            for (int k = 0; k < wc->ways; ++k) {
                bool green =
                    wc->waysConnected[static_cast<size_t>(k)]->trafficMode == TrafficMode::Go;
                // Adds 1 only on a change from not green to green. As wasGreen starts out false,
                // an exit that is green in the first frame is counted too.
                spells[static_cast<size_t>(k)] += green && !wasGreen[static_cast<size_t>(k)];
                wasGreen[static_cast<size_t>(k)] = green;
            }
            // The state is read before the step, so the first pass sees the lights as the city was
            // built.
            wc->StepTimers(dt);
            wc->RunLights();
        }
        for (int k = 0; k < wc->ways; ++k)
            EXPECT_EQ(spells[static_cast<size_t>(k)], 1) << "exit " << k + 1;
    }
    // Without a single lit junction the loop would check nothing and still pass.
    EXPECT_GT(lit, 0);
}

TEST_F(CityGeneratorTest, LampPostsShowTheirExitsLight) {
    auto posts = world.FindAll<TrafficLight>();
    ASSERT_EQ(posts.size(), gen->layout().posts.size());
    ASSERT_FALSE(posts.empty());
    for (TrafficLight* tl : posts) {
        SCOPED_TRACE(tl->sceneObject().name);
        Node* n = tl->nodeComponent.get();
        ASSERT_NE(n, nullptr);
        EXPECT_TRUE(n->trafficNode);
        // Adds the three switches as 0 or 1: a sum of 0 is a dark post, and 2 or more means
        // conflicting lamps.
        int on = tl->redLight->switchedOn() + tl->yellowLight->switchedOn() +
                 tl->greenLight->switchedOn();
        EXPECT_EQ(on, 1);
        EXPECT_EQ(tl->greenLight->switchedOn(), n->trafficMode == TrafficMode::Go);
        // The post stands beside the approach it governs, off the carriageway.
        float d = math::Distance(tl->transform().position(), n->transform().position());
        EXPECT_LT(d, 25);
    }
}

// Street rectangles: each centre line widened to the street's width.
std::vector<GroundRect> StreetRects(const CityGenerator& gen) {
    std::vector<GroundRect> out;
    for (const StreetLine& s : gen.StreetCentreLines()) {
        // Half the width goes on all four sides, so the ends grow as well. A line from (0, 0) to
        // (40, 0) with width 10 becomes x -5 to 45 and z -5 to 5. Taking min and max makes the
        // direction of the line irrelevant.
        float h = s.width * 0.5f;
        out.push_back({std::min(s.a.x, s.b.x) - h, std::min(s.a.z, s.b.z) - h,
                       std::max(s.a.x, s.b.x) + h, std::max(s.a.z, s.b.z) + h});
    }
    return out;
}

TEST_F(CityGeneratorTest, BuildingsStandInsideLotsAndNeverOnStreets) {
    auto streets = StreetRects(*gen);
    auto blocks = gen->BlockRects();
    const int impact = world.layers().LayerByName("Impact");
    std::set<float> heights;
    for (const auto& b : gen->buildings()) {
        GroundRect f = b.plan.footprint();
        for (const GroundRect& s : streets) EXPECT_FALSE(f.Overlaps(s)) << b.object->name;
        // One block that holds the whole footprint is enough. The block is first narrowed by the
        // sidewalk on all sides: with a block from 0 to 40 and a sidewalk of 3, the building must
        // lie between 3 and 37.
        bool inLot = false;
        for (const GroundRect& r : blocks) {
            const float sw = gen->sidewalkWidth;
            inLot |=
                f.x0 >= r.x0 + sw && f.x1 <= r.x1 - sw && f.z0 >= r.z0 + sw && f.z1 <= r.z1 - sw;
        }
        EXPECT_TRUE(inLot) << b.object->name;
        EXPECT_EQ(b.object->layer, impact);
        auto* box = b.object->Get<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isTrigger());
        // Compares the collider with the planned height, so that what stops a body matches the
        // plan.
        AABB bb = box->bounds();
        EXPECT_NEAR(bb.size().y, b.plan.size.y, 1e-3f);
        EXPECT_GE(b.plan.size.y, gen->minBuildingHeight);
        EXPECT_LE(b.plan.size.y, gen->maxBuildingHeight);
        heights.insert(b.plan.size.y);
    }
    // Starting j at i + 1 tests each pair once and keeps a building from being compared with
    // itself.
    for (size_t i = 0; i < gen->buildings().size(); ++i)
        for (size_t j = i + 1; j < gen->buildings().size(); ++j)
            EXPECT_FALSE(gen->buildings()[i].plan.footprint().Overlaps(
                gen->buildings()[j].plan.footprint()));
    // The set drops equal heights, so more than half of the buildings must differ in height.
    EXPECT_GT(heights.size(), gen->buildings().size() / 2);  // varied
}

// A sandbox-sized city: one slab of its size would swallow most short rays in Bullet.
TEST(CityGround, TilesCoverTheCityAndShortRaysLandOnThem) {
    Log::SetConsoleLevel(LogLevel::Off);
    World world;
    SetUpWorld(world);
    Options o;
    o.blocksX = 8;
    o.blocksZ = 8;
    CityGenerator* gen = BuildCity(world, o);
    const auto& lay = gen->layout();
    // The small margin allows for rounding when the tile edges are computed.
    for (const GroundRect& t : lay.groundTiles) {
        EXPECT_LE(t.width(), CityLayout::kMaxTile + 1e-3f);
        EXPECT_LE(t.depth(), CityLayout::kMaxTile + 1e-3f);
    }
    const GroundRect& g = lay.ground;
    int probes = 0, hits = 0;
    // The odd offsets and unequal steps make the probes fall at different places within the tiles
    // instead of repeating one pattern.
    for (float x = g.x0 + 0.37f; x < g.x1; x += 4.1f)
        for (float z = g.z0 + 0.53f; z < g.z1; z += 4.3f) {
            bool covered = false;
            for (const GroundRect& t : lay.groundTiles) covered |= t.Contains(x, z);
            EXPECT_TRUE(covered) << x << ", " << z;
            // A character's ground check: a 0.2 m ray from just above the surface.
            RayHit hit;
            ++probes;
            // The first ray covers heights 0.3 down to 0.1 and the second 0.1 down to -0.1, so
            // raised surfaces and the road are both found although each ray stays short.
            if (Physics::CastRay({x, 0.3f, z}, {0, -1, 0}, hit, 0.2f, LayerMask::Everything(),
                                 TriggerHits::Ignore) ||
                Physics::CastRay({x, 0.1f, z}, {0, -1, 0}, hit, 0.2f, LayerMask::Everything(),
                                 TriggerHits::Ignore))
                ++hits;
        }
    // Right on the seams and corners where tiles meet.
    for (const GroundRect& t : lay.groundTiles)
        for (Vec3 p : {Vec3{t.x0, 0.1f, t.z0}, Vec3{t.x0, 0.1f, (t.z0 + t.z1) * 0.5f},
                       Vec3{(t.x0 + t.x1) * 0.5f, 0.1f, t.z0}}) {
            if (p.x <= g.x0 || p.z <= g.z0) continue;  // the city's outer edge
            ++probes;
            if (Physics::CastRay(p, {0, -1, 0}, 0.2f, LayerMask::Everything(), TriggerHits::Ignore))
                ++hits;
            else
                ADD_FAILURE() << "seam at " << p.x << ", " << p.z;
        }
    // Both loops feed these counters, so a single probe that found no surface anywhere makes them
    // differ.
    EXPECT_EQ(hits, probes);
    Log::SetConsoleLevel(LogLevel::Info);
}

// A city with the water on the west, and the rectangle its barrier closes in (ground and water).
class CityEdges : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetConsoleLevel(LogLevel::Off);
        SetUpWorld(world);
        const CityLayout& lay = BuildCity(world, {})->layout();
        // Starts from the ground and grows to take in the water. With the water on the west it is
        // x0 that moves: ground from -100 and water from -160 would give -160. Using min and max
        // on all sides keeps this right for other edges too.
        all = lay.ground;
        all.x0 = std::min(all.x0, lay.water.x0);
        all.x1 = std::max(all.x1, lay.water.x1);
        all.z0 = std::min(all.z0, lay.water.z0);
        all.z1 = std::max(all.z1, lay.water.z1);
    }
    // Runs after a failed assertion as well, so the log level comes back in either case.
    void TearDown() override { Log::SetConsoleLevel(LogLevel::Info); }
    World world;
    GroundRect all;
};

TEST_F(CityEdges, AWalkOutOfTheCityMeetsABarrierAndAFallIsCaught) {
    // Knee height, a step inside each side (over water on the water side), looking out.
    const float y = 1, in = 2;
    const Vec3 mid = all.centre(y);
    const std::pair<Vec3, Vec3> walks[] = {
        {{all.x1 - in, y, mid.z}, {1, 0, 0}},
        {{all.x0 + in, y, mid.z}, {-1, 0, 0}},
        {{mid.x, y, all.z1 - in}, {0, 0, 1}},
        {{mid.x, y, all.z0 + in}, {0, 0, -1}},
    };
    // The rays start 2 inside the edge and are 10 long, so a barrier must stand no more than 8
    // beyond it.
    for (const auto& [from, dir] : walks) {
        RayHit hit;
        EXPECT_TRUE(
            Physics::CastRay(from, dir, hit, 10, LayerMask::Everything(), TriggerHits::Ignore))
            << "no barrier beyond " << from.x << ", " << from.z;
    }
    FallLimit* limit = world.FindFirst<FallLimit>();
    ASSERT_NE(limit, nullptr);
    EXPECT_LT(limit->floorHeight, -4);  // below the seabed
    // The area of the limit has two coordinates, and its y is compared with world z. On the two
    // sides checked it must end inside the closed rectangle.
    EXPECT_GT(limit->areaMin.x, all.x0);
    EXPECT_LT(limit->areaMax.y, all.z1);
}

// Nothing leaves over the edge: a walk, a jump, a glide off a roof and a flight all meet a wall,
// while the hero's rope, climbing and aiming layers see only the concrete part of it.
TEST_F(CityEdges, NothingGetsOverTheTopOfTheBarrier) {
    const Vec3 mid = all.centre(0);
    struct Case {
        const char* what;
        // Picked to meet the barrier low down, near the top of a jump, at roof height and far
        // above the buildings.
        float height;  // above the ground, metres
    };
    const Case cases[] = {{"walk", 1}, {"jump", 4.5f}, {"glide", 40}, {"flight", 300}};
    const std::pair<Vec3, Vec3> sides[] = {
        {{all.x1 - 3, 0, mid.z}, {1, 0, 0}},
        {{all.x0 + 3, 0, mid.z}, {-1, 0, 0}},
        {{mid.x, 0, all.z1 - 3}, {0, 0, 1}},
        {{mid.x, 0, all.z0 + 3}, {0, 0, -1}},
    };
    // The layers that the hero's rays look at; the upper part of the barrier must not be on them.
    const LayerMask powers = world.layers().MaskOf({"General", "Impact", "Ground"});
    // Bodies are gathered first and checked after the run, so all sixteen balls, four heights on
    // four sides, fly at the same time.
    std::vector<std::pair<RigidBody*, std::string>> thrown;
    for (const Case& c : cases)
        for (const auto& [from, out] : sides) {
            SceneObject* ball = world.CreateObject(std::string("Ball ") + c.what);
            ball->transform().SetPosition(from + Vec3(0, c.height, 0));
            ball->Add<SphereCollider>()->SetRadius(0.3f);
            auto* body = ball->Add<RigidBody>();
            // Without gravity a ball stays at its height, so it tests the barrier there and not at
            // the ground.
            body->SetUseGravity(false);
            body->SetVelocity(out * 25.0f);  // a sprint is a quarter of this
            thrown.emplace_back(body, c.what);
            // Rope and climbing rays find nothing above the concrete to hook on.
            if (c.height > 6) {
                // Concerns the glide and the flight, at 40 and 300. The ray of 20 starts 3 inside
                // the edge and so reaches well past it.
                EXPECT_FALSE(Physics::CastRay(from + Vec3(0, c.height, 0), out, 20, powers,
                                              TriggerHits::Ignore))
                    << c.what;
            }
        }
    // Two seconds in all. At 25 per second a ball that met nothing would travel 50, far more than
    // the 3 it has to the edge.
    for (int i = 0; i < 40; ++i) world.Frame(0.05f);
    for (const auto& [body, what] : thrown) {
        const Vec3 p = body->transform().position();
        EXPECT_TRUE(all.Contains(p.x, p.z)) << what << " got out to " << p.x << ", " << p.z;
    }
}

TEST_F(CityGeneratorTest, RandomSidewalkPointsLieOnSidewalks) {
    // A fixed seed, so a failing point comes up again on the next run.
    RandomGenerator rng(3);
    for (int i = 0; i < 200; ++i) {
        Vec3 p = gen->RandomSidewalkPoint(rng);
        EXPECT_FLOAT_EQ(p.y, CityLayout::kSidewalkHeight);
        RayHit hit;
        // Starts 1 above the point and reaches 1 below it, so the first thing hit is what a person
        // there would stand on.
        ASSERT_TRUE(Physics::CastRay(p + Vec3{0, 1, 0}, {0, -1, 0}, hit, 2, LayerMask::Everything(),
                                     TriggerHits::Ignore));
        // rfind() with position 0 can match only at the start, so this asks whether the name
        // begins with "Sidewalk".
        EXPECT_EQ(hit.collider->sceneObject().name.rfind("Sidewalk", 0), 0u)
            << hit.collider->sceneObject().name;
    }
}

TEST_F(CityGeneratorTest, ACopyOfABuiltCityDoesNotBuildAgain) {
    SceneObject& city = gen->sceneObject();
    int before = 0;
    // The comma expression counts the object and then returns true, which lets the visit go on.
    city.VisitTree(true, [&](const SceneObject&) { return ++before, true; });
    SceneObject* copy = world.Spawn(city);
    // Gives the copied generator the same first frame in which the original built its city. If it
    // built again, the copy would hold more objects.
    world.Frame(0.05f);
    int after = 0;
    copy->VisitTree(true, [&](const SceneObject&) { return ++after, true; });
    EXPECT_EQ(after, before);
    auto* copyGen = copy->Get<CityGenerator>();
    EXPECT_EQ(copyGen->junctions().size(), gen->junctions().size());
    EXPECT_EQ(copyGen->buildings().size(), gen->buildings().size());
    // The copy's references must lead to its own junctions; pointing into the original would tie
    // the two cities together.
    EXPECT_NE(copyGen->junctions()[0].get(), gen->junctions()[0].get());
}

TEST(CityWater, LiesAlongTheChosenEdgeAsAWaterTrigger) {
    Log::SetConsoleLevel(LogLevel::Off);
    struct Case {
        WaterEdge edge;
        Vec3 outward;  // direction from the city to the water
    };
    const Case cases[] = {{WaterEdge::West, {-1, 0, 0}},
                          {WaterEdge::North, {0, 0, 1}},
                          {WaterEdge::East, {1, 0, 0}},
                          {WaterEdge::South, {0, 0, -1}},
                          {WaterEdge::None, {0, 0, 0}}};
    // Each edge gets a world of its own, so water from an earlier case cannot be found by the tag
    // search.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.edge));
        World w;
        SetUpWorld(w);
        Options o;
        o.water = c.edge;
        CityGenerator* gen = BuildCity(w, o);
        auto waters = w.FindAllTagged("Water");
        if (c.edge == WaterEdge::None) {
            EXPECT_TRUE(waters.empty());
            continue;
        }
        ASSERT_EQ(waters.size(), 1u);
        SceneObject* water = waters[0];
        EXPECT_EQ(water->layer, w.layers().LayerByName("Water"));
        auto* box = water->Get<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger());
        AABB wb = box->bounds();
        const GroundRect& g = gen->layout().ground;
        // Beyond the ground on that side, touching it, along its whole length, below the road.
        Vec3 gc = g.centre();
        // Half the ground's size along the outward axis: the width for west and east, the depth
        // for north and south.
        float gHalf = std::abs(c.outward.x) > 0 ? g.width() * 0.5f : g.depth() * 0.5f;
        // Distance from the ground's centre to the near face of the water. With a ground 100 wide
        // centred on 0, and water centred at x = -80 with half-size 30, it is 80 - 30 = 50, the
        // same as gHalf, so the two touch.
        float near =
            glm::dot(wb.center() - gc, c.outward) - glm::dot(wb.extents(), glm::abs(c.outward));
        EXPECT_NEAR(near, gHalf, 1e-2f);
        // Swapping x and z turns the outward axis into the one along the shore: west, (-1, 0, 0),
        // gives (0, 0, 1).
        Vec3 along{std::abs(c.outward.z), 0, std::abs(c.outward.x)};
        EXPECT_NEAR(glm::dot(wb.size(), along), std::abs(c.outward.x) > 0 ? g.depth() : g.width(),
                    1e-2f);
        EXPECT_LE(wb.max.y, 0.01f);
        // A car driving off the quay falls into the trigger and onto the seabed.
        Vec3 probe = gc + c.outward * (gHalf + 20);
        // Collects everything from 5 above down to 15 below. A single hit would not do, as the
        // water and the seabed beneath it must both be seen.
        auto hits = Physics::CastRayAll(probe + Vec3{0, 5, 0}, {0, -1, 0}, 20);
        bool sawWater = false, sawBed = false;
        for (auto& h : hits) {
            sawWater |= h.collider->HasTag("Water");
            sawBed |= h.collider->sceneObject().name.rfind("Seabed", 0) == 0;
        }
        EXPECT_TRUE(sawWater);
        EXPECT_TRUE(sawBed);
    }
    Log::SetConsoleLevel(LogLevel::Info);
}

}  // namespace
