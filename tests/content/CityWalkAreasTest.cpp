// The generated city's navigation areas: people on foot keep to the blocks and cross the
// streets on the zebras; the spawner and a wandering pedestrian never pick a point on the road.
#include <gtest/gtest.h>

#include <algorithm>

#include "CityTestWorld.h"
#include "city/AICharacterControl.h"
#include "content/CityGenerator.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavSystem.h"
#include "engine/world/Random.h"
#include "vehicles/AIContoller.h"
#include "vehicles/CreateAI.h"
#include "vehicles/Node.h"
#include "vehicles/WaysControl.h"

using namespace hc;
using namespace hc::test;

namespace {

// Two blocks side by side: three junctions in a row on each side, the middle two lit (with
// zebras on their three arms).
class CityWalkAreasTest : public CityWorldTest {
  protected:
    void SetUp() override {
        CityWorldTest::SetUp();
        SceneObject* g = world.CreateObject("City");
        g->SetActive(false);
        city = g->Add<CityGenerator>();
        city->blocksX = 2;
        city->blocksZ = 1;
        city->blockSize = 30;
        city->parkBlockX = -1;
        city->waterEdge = WaterEdge::None;
        auto* nav = g->Add<NavMeshBuilder>();
        nav->layers = LayerMask::FromLayer(world.layers().LayerByName("Ground"));
        nav->blockingLayers = LayerMask::FromLayer(world.layers().LayerByName("Impact"));
        nav->wholeScene = true;
        nav->buildAt = NavBuildTime::Start;
        nav->useCache = false;
        g->SetActive(true);
        Frames(1);
        ASSERT_TRUE(NavMesh::Available());
    }
    // On a street (kerb to kerb, give or take a floor cell), and on a zebra.
    bool OnStreet(const Vec3& p) const {
        for (const StreetLine& s : city->StreetCentreLines()) {
            const float hw = s.width * 0.5f - 0.35f;
            const Vec3 lo = glm::min(s.a, s.b), hi = glm::max(s.a, s.b);
            const bool inside =
                s.alongX ? p.x >= lo.x - hw && p.x <= hi.x + hw && std::abs(p.z - s.a.z) < hw
                         : p.z >= lo.z - hw && p.z <= hi.z + hw && std::abs(p.x - s.a.x) < hw;
            if (inside) return true;
        }
        return false;
    }
    bool OnZebra(const Vec3& p) const {
        for (const GroundRect& r : city->CrossingRects())
            if (GroundRect{r.x0 - 0.3f, r.z0 - 0.3f, r.x1 + 0.3f, r.z1 + 0.3f}.Contains(p.x, p.z))
                return true;
        return false;
    }
    static int AreaBitAt(const Vec3& p) {
        NavMeshHit hit;
        return NavMesh::NearestPoint(p, 0.5f, NavMesh::AllAreas, hit) ? hit.mask : 0;
    }
    CityGenerator* city = nullptr;
};

}  // namespace

TEST_F(CityWalkAreasTest, StreetsZebrasAndBlocksAreTheirOwnAreas) {
    const std::vector<GroundRect> zebras = city->CrossingRects();
    ASSERT_EQ(zebras.size(), 6u);
    for (const GroundRect& z : zebras) EXPECT_EQ(AreaBitAt(z.centre()), 4);
    RandomGenerator rng(3);
    for (int i = 0; i < 40; ++i) {
        Vec3 p = city->RandomSidewalkPoint(rng);
        // A metre in from the kerb: the walkway keeps a band along it for the road.
        for (const GroundRect& b : city->BlockRects())
            if (b.Contains(p.x, p.z)) {
                p.x = std::clamp(p.x, b.x0 + 1, b.x1 - 1);
                p.z = std::clamp(p.z, b.z0 + 1, b.z1 - 1);
            }
        EXPECT_EQ(AreaBitAt(p), 1) << p.x << " " << p.z;
    }
    for (const StreetLine& s : city->StreetCentreLines()) {
        EXPECT_EQ(AreaBitAt((s.a + s.b) * 0.5f), 2);
        // Beyond the outer streets, too, is no place to walk.
        const Vec3 out = s.alongX ? Vec3{0, 0, s.a.z < 0 ? s.a.z - 12 : s.a.z + 12}
                                  : Vec3{s.a.x < 0 ? s.a.x - 12 : s.a.x + 12, 0, 0};
        if (std::abs(s.alongX ? s.a.z : s.a.x) > 1) {
            EXPECT_EQ(AreaBitAt(out) & 1, 0);
        }
    }
}

TEST_F(CityWalkAreasTest, WalkersCrossTheStreetOnlyOnAZebra) {
    NavMeshData* mesh = world.GetSystem<NavSystem>()->mesh();
    ASSERT_NE(mesh, nullptr);
    // Pairs of sidewalk points facing each other over a street, mid-block and by a junction.
    RandomGenerator rng(11);
    int crossed = 0;
    for (int i = 0; i < 30; ++i) {
        const Vec3 a = city->RandomSidewalkPoint(rng), b = city->RandomSidewalkPoint(rng);
        const NavPath path = mesh->FindPath(a, b, CityGenerator::kWalkerAreas);
        ASSERT_TRUE(path.complete) << a.x << " " << a.z << " to " << b.x << " " << b.z;
        bool onStreet = false;
        for (size_t k = 0; k + 1 < path.corners.size(); ++k)
            for (float t = 0; t <= 1; t += 0.02f) {
                const Vec3 p = glm::mix(path.corners[k], path.corners[k + 1], t);
                if (!OnStreet(p)) continue;
                onStreet = true;
                EXPECT_TRUE(OnZebra(p)) << "on the road at " << p.x << " " << p.z;
            }
        crossed += onStreet;
    }
    EXPECT_GT(crossed, 0);  // some pairs lie on different blocks
}

TEST_F(CityWalkAreasTest, NoSpawnOrWanderPointLiesOnTheRoad) {
    // The spawner, asked for sidewalks, and a pedestrian drawing where to wander next.
    SceneObject* tm = world.CreateObject("TrafficManager");
    auto* traffic = tm->Add<AIContoller>();
    std::string err;
    SceneObject* look = world.scenes().LoadTemplate("templates/pedestrian_office.json", err);
    ASSERT_NE(look, nullptr) << err;
    traffic->maxPeople = 1000;
    SceneObject* s = world.CreateObject("Spawner");
    auto* spawner = s->Add<CreateAI>();
    spawner->createVehicles = spawner->createHumans = false;
    spawner->humanAreaMask = 1;
    Frames(1);
    for (int i = 0; i < 60; ++i) spawner->CeateAIHuman(*look);
    int people = 0;
    for (AICharacterControl* p : world.FindAll<AICharacterControl>()) {
        ++people;
        EXPECT_FALSE(OnStreet(p->transform().position()));
        for (int k = 0; k < 20; ++k) EXPECT_FALSE(OnStreet(p->GetRandomTargetPoint()));
    }
    EXPECT_GT(people, 0);
}

TEST_F(CityWalkAreasTest, AWalkerWaitsAtTheKerbWhileTheCarsMayGo) {
    // The lights held by hand: every lane node shows `mode`.
    for (WaysControl* wc : world.FindAll<WaysControl>()) wc->SetEnabled(false);
    auto show = [&](TrafficMode mode) {
        for (Node* n : world.FindAll<Node>()) n->trafficMode = mode;
    };
    SceneObject* tm = world.CreateObject("TrafficManager");
    tm->Add<AIContoller>();
    std::string err;
    SceneObject* look = world.scenes().LoadTemplate("templates/pedestrian_office.json", err);
    ASSERT_NE(look, nullptr) << err;
    // By the zebra on the north arm of the lit junction at (0, -22), heading over it.
    const GroundRect zebra = city->CrossingRects()[0];
    ASSERT_TRUE(zebra.Contains(0, -13.5f)) << zebra.x0 << " " << zebra.z0;
    SceneObject* p = world.Spawn(*look, Vec3{-9, 0.15f, -13.5f}, math::Euler(0, 90, 0));
    auto* nav = p->FindInChildren<NavMeshAgent>();
    show(TrafficMode::Go);
    Frames(2);
    nav->SetDestination({9, 0.15f, -13.5f});
    for (TrafficMode mode : {TrafficMode::Go, TrafficMode::Wait}) {
        show(mode);
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            EXPECT_LT(p->transform().position().x, -7.0f) << "stepped off the kerb at frame " << i;
        }
    }
    // Red for the cars: over the zebra and up the dropped kerb onto the far sidewalk.
    show(TrafficMode::Stop);
    float farthest = -10;
    for (int i = 0; i < 400; ++i) {
        Frames(1);
        farthest = std::max(farthest, p->transform().position().x);
    }
    EXPECT_GT(farthest, 8.0f);

    // A light that never turns red for the cars is waited out, then crossed all the same.
    world.DestroyNow(p);
    show(TrafficMode::Go);
    p = world.Spawn(*look, Vec3{-9, 0.15f, -13.5f}, math::Euler(0, 90, 0));
    nav = p->FindInChildren<NavMeshAgent>();
    Frames(2);
    nav->SetDestination({9, 0.15f, -13.5f});
    farthest = -10;
    for (int i = 0; i < 1400; ++i) {
        Frames(1);
        if (i < 600) {
            EXPECT_LT(p->transform().position().x, -7.0f) << "gave up waiting at frame " << i;
        }
        farthest = std::max(farthest, p->transform().position().x);
    }
    EXPECT_GT(farthest, 8.0f);
}
