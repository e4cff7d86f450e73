// Street traffic on small fixture scenes: the manager, the street driver on a short road with a
// junction, the spawner's ring and view test, and the remover's counts.
#include <gtest/gtest.h>

#include <set>

#include "city/CopVehicleAI.h"
#include "city/WantedLevelManager.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/ui/UiSystem.h"
#include "tests/vehicles/CharacterWorld.h"
#include "vehicles/AIContoller.h"
#include "vehicles/AIVehicle.h"
#include "vehicles/CityWatch.h"
#include "vehicles/CreateAI.h"
#include "vehicles/DestroyEntity.h"
#include "vehicles/JunctionCounter.h"
#include "vehicles/Node.h"
#include "vehicles/VehicleControl.h"
#include "vehicles/VehiclePath.h"
#include "vehicles/WaysControl.h"

namespace hc::test {
namespace {

class TrafficWorld : public CharacterWorld {
  protected:
    // Flat ground from `z0` to `z1` along Z, 40 m wide, in 20 m tiles.
    void Strip(float z0, float z1, float halfWidth = 20) {
        for (float z = z0; z < z1; z += 20)
            for (float x = -halfWidth; x < halfWidth; x += 20)
                Box("Ground", {x + 10, -0.5f, z + 10}, {20, 1, 20}, Layer("Ground"));
    }
    AIContoller* Manager(int cars, int people) {
        SceneObject* g = world.CreateObject("TrafficManager");
        g->SetActive(false);
        wanted = g->Add<WantedLevelManager>();
        // Two levels that take long to cool down, so that a level set by a test holds.
        wanted->maxWantedLevel = 2;
        wanted->wantedLevelData.resize(2);
        for (WantedLevelData& d : wanted->wantedLevelData) d.coolDownTime = 1000;
        auto* m = g->Add<AIContoller>();
        m->maxCars = cars;
        m->maxPeople = people;
        g->SetActive(true);
        return m;
    }
    SceneObject* Template(const std::string& file) {
        std::string err;
        SceneObject* t = world.scenes().LoadTemplate(file, err);
        EXPECT_TRUE(t) << err;
        return t;
    }

    // A straight two-way road along +Z: junctions at z = 0, 100 and 200, a path of lane nodes
    // every 10 m between each pair. The middle junction joins the two paths (exit 1: the first
    // path's last node "2", exit 2: the second path's first node "1").
    struct Road {
        std::vector<Node*> a, b;
        WaysControl* middle = nullptr;
        Node* approach() const { return a.back(); }  // governs traffic into the middle junction
    };
    Road StraightRoad() {
        Strip(-20, 240);
        SceneObject* root = world.CreateObject("Road");
        root->SetActive(false);
        auto junction = [&](float z) {
            SceneObject* j = world.CreateObject("J" + std::to_string(int(z)), &root->transform());
            j->layer = Layer("Node");
            j->transform().SetPosition({0, 0.5f, z});
            return j->Add<WaysControl>();
        };
        WaysControl* j0 = junction(0);
        Road road;
        road.middle = junction(105);
        WaysControl* j2 = junction(210);
        auto path = [&](const char* name, float z0, WaysControl* from, WaysControl* to) {
            SceneObject* p = world.CreateObject(name, &root->transform());
            std::vector<Node*> nodes;
            for (int i = 0; i < 8; ++i) {
                std::string n = i == 0 ? "1" : i == 7 ? "2" : "Node " + std::to_string(i);
                SceneObject* g = world.CreateObject(n, &p->transform());
                g->layer = Layer("Node");
                g->transform().SetPosition({0, 0.5f, z0 + 10.0f * static_cast<float>(i)});
                g->Add<SphereCollider>()->SetTrigger(true);
                auto* node = g->Add<Node>();
                node->widthDistance = 4;
                node->parentPath = name;
                nodes.push_back(node);
            }
            for (size_t i = 0; i < nodes.size(); ++i) {
                nodes[i]->previousNode = i ? &nodes[i - 1]->transform() : &from->transform();
                nodes[i]->nextNode =
                    i + 1 < nodes.size() ? &nodes[i + 1]->transform() : &to->transform();
            }
            p->Add<VehiclePath>();
            return nodes;
        };
        road.a = path("A", 15, j0, road.middle);
        road.b = path("B", 125, road.middle, j2);
        j0->way1 = &road.a.front()->transform();
        j0->way1Mode = 1;
        road.middle->way1 = &road.a.back()->transform();
        road.middle->way2 = &road.b.front()->transform();
        road.middle->way1Mode = road.middle->way2Mode = 1;
        road.middle->ways = 2;
        j2->way1 = &road.b.back()->transform();
        j2->way1Mode = 1;
        root->SetActive(true);
        return road;
    }
    // A street car from the shipped template on path A at `z`, driving toward the middle.
    AIVehicle* CarOnA(const Road& road, float z, size_t node = 0) {
        SceneObject* tpl = Template("templates/traffic_car.json");
        if (!tpl) return nullptr;
        SceneObject* car = world.Spawn(*tpl, {4, 0.5f, z}, math::kIdentity);
        auto* ai = car->Get<AIVehicle>();
        ai->wayMove = WayMove::Right;
        ai->myStatue = kPreviousPoint;
        ai->currentNode = &road.a[node]->transform();
        ai->nextNode = &road.a[node + 1]->transform();
        return ai;
    }
    static float Front(const AIVehicle* v) { return v->raycastPoint->position().z; }
    // Past the middle junction: driving the second path.
    static bool OnPathB(const Road& road, const AIVehicle* v) {
        return std::any_of(road.b.begin(), road.b.end(),
                           [v](const Node* n) { return &n->transform() == v->currentNode.get(); });
    }

    WantedLevelManager* wanted = nullptr;
};

TEST_F(TrafficWorld, TheManagerHoldsItsMaximaAtZeroWhileWantedAndShowsItsStatus) {
    AIContoller* m = Manager(12, 30);
    EXPECT_EQ(AIContoller::manager(), m);
    EXPECT_EQ(m->maxVehicles, 12);
    EXPECT_EQ(m->maxHumans, 30);
    m->currentVehicles = 3;
    wanted->SetWantedLevel(2);
    Frames(40);
    EXPECT_EQ(m->maxVehicles, 0);
    EXPECT_EQ(m->maxHumans, 0);
    EXPECT_NEAR(m->fps, 20, 0.5f);  // 20 frames of game time per second
    auto* ui = world.GetSystem<UiSystem>();
    ASSERT_TRUE(ui);
    std::vector<std::string> texts;
    for (const OverlayItem& it : ui->overlay()) {
        texts.push_back(it.text);
        EXPECT_EQ(it.color, Color::Black());
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Max Vehicles: 3/0", "Max Humans: 0/0", "FPS: 20.0"}));
    wanted->currentWantedLevel = 0;
    m->showStatus = false;
    const int counted = m->frameCount;
    Frames(2);
    EXPECT_EQ(m->maxVehicles, 12);
    EXPECT_EQ(m->maxHumans, 30);
    EXPECT_EQ(m->frameCount, counted);
    EXPECT_TRUE(ui->overlay().empty());
}

// A junction with four exits named "1", "2", "3" and "1" (mode numbers 0, 1, 0, 1) for the exit
// draw, and a bare driver that came in through exit 2.
TEST_F(TrafficWorld, AJunctionNeverSendsACarBackWhereItCameFrom) {
    SceneObject* root = world.CreateObject("Graph");
    root->SetActive(false);
    SceneObject* j = world.CreateObject("J", &root->transform());
    auto* wc = j->Add<WaysControl>();
    const char* names[] = {"1", "2", "3", "1"};
    Ref<Transform>* slots[] = {&wc->way1, &wc->way2, &wc->way3, &wc->way4};
    std::vector<Node*> exits;
    for (int k = 0; k < 4; ++k) {
        SceneObject* n = world.CreateObject(names[k], &root->transform());
        auto* node = n->Add<Node>();
        node->previousNode = &j->transform();
        // Exits 1 and 4 lead on to a lane node, exits 2 and 3 straight back to the junction.
        node->nextNode = k == 0 || k == 3 ? &root->transform() : &j->transform();
        *slots[k] = &n->transform();
        exits.push_back(node);
    }
    wc->ways = 4;
    wc->way1Mode = 0;
    wc->way2Mode = 1;
    wc->way3Mode = 0;
    wc->way4Mode = 1;
    auto* driver = world.CreateObject("Car", &root->transform())->Add<AIVehicle>();
    root->SetActive(true);
    Frames(1);
    driver->lastNode = &exits[1]->transform();
    std::set<int> drawn;
    for (int i = 0; i < 200; ++i) {
        Transform* exit = driver->RandomWay(&j->transform(), 4);
        ASSERT_NE(exit, &exits[1]->transform());
        const int k = driver->randomWays;
        ASSERT_EQ(exit, wc->Way(k));
        drawn.insert(k);
        EXPECT_EQ(driver->wayMove, k == 3 ? WayMove::Left : WayMove::Right) << k;
        EXPECT_EQ(driver->oneWay, k != 4) << k;
        EXPECT_EQ(driver->myStatue, exits[static_cast<size_t>(k - 1)]->nodeState) << k;
    }
    EXPECT_EQ(drawn, (std::set<int>{1, 3, 4}));
    // One exit: the car keeps aiming at the junction. No way out but back: the same, and the
    // draw ends.
    EXPECT_EQ(driver->RandomWay(&j->transform(), 1), &j->transform());
    EXPECT_EQ(driver->randomWays, 1);
    wc->way1 = nullptr;
    wc->way3 = nullptr;
    EXPECT_EQ(driver->RandomWay(&j->transform(), 3), &j->transform());
}

// A police car takes only the nodes of its route and empties the list as it goes.
TEST_F(TrafficWorld, APoliceCarFollowsItsRouteAndShortensIt) {
    SceneObject* root = world.CreateObject("Graph");
    root->SetActive(false);
    auto make = [&](const char* name, Vec3 at) {
        SceneObject* g = world.CreateObject(name, &root->transform());
        g->transform().SetPosition(at);
        return g;
    };
    SceneObject* j = make("J", {0, 0, 0});
    auto* wc = j->Add<WaysControl>();
    std::vector<Node*> lane;  // a lane from the junction out along +Z
    for (int i = 0; i < 3; ++i) lane.push_back(make("n", {0, 0, 20.0f + 20 * i})->Add<Node>());
    for (size_t i = 0; i < lane.size(); ++i) {
        lane[i]->previousNode = i ? &lane[i - 1]->transform() : &j->transform();
        lane[i]->nextNode = i + 1 < lane.size() ? &lane[i + 1]->transform() : &root->transform();
    }
    SceneObject* other = make("2", {20, 0, 0});
    other->Add<Node>()->nextNode = &j->transform();
    SceneObject* third = make("1", {-20, 0, 0});
    third->Add<Node>()->nextNode = &j->transform();
    wc->way1 = &lane[0]->transform();
    wc->way2 = &other->transform();
    wc->way3 = &third->transform();
    wc->ways = 3;
    SceneObject* car = make("Police", {0, 0, 40});
    auto* driver = car->Add<AIVehicle>();
    driver->vehicleStatus = VehicleStatus::AI;
    auto* cop = car->Add<CopVehicleAI>();
    // Only the driver's side of the route is under test: the car's own start (a route from the
    // hero, which this road has none of) stays out.
    cop->SetEnabled(false);
    root->SetActive(true);
    Frames(1);
    ASSERT_EQ(driver->copAI.get(), cop);

    // At the middle node, the route goes back toward the junction.
    driver->currentNode = &lane[1]->transform();
    cop->nodes = {&lane[0]->transform(), &third->transform()};
    driver->AIControl();
    EXPECT_EQ(driver->nextNode.get(), &lane[0]->transform());
    EXPECT_EQ(driver->lastNode.get(), &lane[1]->transform());
    ASSERT_EQ(cop->nodes.size(), 1u);
    // At the junction, the exit on the route.
    car->transform().SetPosition({0, 0, 2});
    driver->nextNode = &j->transform();
    driver->AIControl();
    EXPECT_EQ(driver->currentNode.get(), &j->transform());
    EXPECT_EQ(driver->nextNode.get(), &third->transform());
    EXPECT_TRUE(cop->nodes.empty());
    // A node with neither neighbour on the route keeps the target.
    driver->currentNode = &lane[2]->transform();
    driver->nextNode = &other->transform();
    car->transform().SetPosition({0, 0, 60});
    driver->AIControl();
    EXPECT_EQ(driver->nextNode.get(), &other->transform());
}

// Lane offsets: a two-way lane keeps 3..w right of the node line, a one-way lane -w..w, and a
// band beyond 20 m does not draw a new offset every frame.
TEST_F(TrafficWorld, TheLaneOffsetStaysInItsBandAndIsDrawnOnlyWhenTheBandChanges) {
    SceneObject* g = world.CreateObject("N");
    auto* node = g->Add<Node>();
    auto* driver = world.CreateObject("Car")->Add<AIVehicle>();
    Frames(1);
    struct Case {
        bool oneWay;
        float w, lo, hi;
    };
    for (const Case& c : {Case{false, 6, 3, 6}, Case{true, 6, -6, 6}, Case{false, 1, 3, 3},
                          Case{false, 30, 3, 20}}) {
        SCOPED_TRACE(c.w);
        node->widthDistance = c.w;
        driver->oneWay = c.oneWay;
        driver->maxWidthDistance = -1;
        driver->widthDistanceRefrash(node);
        const float first = driver->widthDistance;
        EXPECT_GE(first, c.lo);
        EXPECT_LE(first, c.hi);
        for (int i = 0; i < 5; ++i) driver->widthDistanceRefrash(node);
        EXPECT_EQ(driver->widthDistance, first);
    }
    driver->widthDistanceRefrash(nullptr);  // a missing node changes nothing
}

TEST_F(TrafficWorld, ForceBrakeAndTheNearbyTrafficCentreHoldTheVehicle) {
    Ground(2);
    AIContoller* m = Manager(0, 0);
    SceneObject* cam = MainCamera({0, 2, -30}, {0, 0, 0}, false);
    m->player = &cam->transform();
    SceneObject* car = world.CreateObject("Car");
    car->SetActive(false);
    auto* driver = car->Add<AIVehicle>();
    driver->vehicleStatus = VehicleStatus::AI;
    driver->forwardSpeed = 20;
    car->SetActive(true);
    Frames(2);
    EXPECT_FALSE(driver->AIBrake);
    EXPECT_FLOAT_EQ(driver->AIAccel, 0.4f);
    driver->forceBrake = true;
    Frames(30);
    EXPECT_TRUE(driver->AIBrake);
    EXPECT_EQ(driver->AIAccel, 0);
    EXPECT_NEAR(driver->AISteer, driver->randomDir * driver->randomAngle / 60.0f, 1e-3f);
    EXPECT_TRUE(driver->randomDir == 1 || driver->randomDir == -1);
    EXPECT_GE(driver->randomAngle, 10);
    EXPECT_LE(driver->randomAngle, 29);
    driver->forceBrake = false;
    cam->transform().SetPosition({0, 2, 3});
    Frames(1);
    EXPECT_TRUE(driver->AIBrake);
}

class SpawnWorld : public TrafficWorld {
  protected:
    // The main camera at the origin looking along +Z, with the spawner on it, and a manager
    // that spawns street cars.
    void SetUp() override {
        TrafficWorld::SetUp();
        camera = MainCamera({0, 1, 0}, {0, 0, 0}, false);
        camera->Get<Camera>()->farClipPlane = 500;
        manager = Manager(10, 10);
        manager->player = &camera->transform();
        spawner = camera->Add<CreateAI>();
        spawner->InstantiateTime = 2;
        spawner->createHumans = false;
        spawner->createVehicles = false;  // each test starts it when its scene is ready
        if (SceneObject* t = Template("templates/traffic_car.json"))
            manager->vehiclesPrefabs.push_back(t);
    }
    // A lane node with ground below it; `size` > 0 gives it a box of that size as its bounds.
    Node* NodeAt(Vec3 at, float size = 0) {
        Box("Ground", at + Vec3{0, -1.5f, 0}, {12, 1, 12}, Layer("Ground"));
        SceneObject* g = world.CreateObject("Node");
        g->SetActive(false);
        g->layer = Layer("Node");
        g->transform().SetPosition(at);
        if (size > 0) {
            auto* box = g->Add<BoxCollider>();
            box->SetSize(Vec3{size});
            box->SetTrigger(true);
        } else {
            g->Add<SphereCollider>()->SetTrigger(true);
        }
        auto* n = g->Add<Node>();
        SceneObject* ahead = world.CreateObject("Ahead");
        ahead->transform().SetPosition(at + Vec3{0, 0, 10});
        SceneObject* behind = world.CreateObject("Behind");
        behind->transform().SetPosition(at + Vec3{0, 0, -10});
        n->nextNode = &ahead->transform();
        n->previousNode = &behind->transform();
        g->SetActive(true);
        return n;
    }
    std::vector<SceneObject*> Spawned() const {
        std::vector<SceneObject*> out;
        for (auto& g : world.objects())
            if (g && g->name == "AIVehicle" && g->activeInScene()) out.push_back(g.get());
        return out;
    }
    // Spawned cars within 15 m of `at`.
    int SpawnedNear(Vec3 at) const {
        int n = 0;
        for (SceneObject* g : Spawned()) n += math::Distance(g->transform().position(), at) < 15;
        return n;
    }
    SceneObject* camera = nullptr;
    AIContoller* manager = nullptr;
    CreateAI* spawner = nullptr;
};

TEST_F(SpawnWorld, NodesTheCameraSeesNeverSpawnNotEvenThroughABoundsCorner) {
    // The view is 60 degrees high, about 46 degrees either side at the game's screen shape.
    auto around = [](float degrees, float d) {
        const float r = degrees * math::kDeg2Rad;
        return Vec3{std::sin(r) * d, 0.5f, std::cos(r) * d};
    };
    const Vec3 ahead = around(0, 225), edge = around(46.5f, 225), aside = around(58, 225),
               behind = around(180, 225), tooNear = around(180, 190), tooFar = around(180, 260);
    NodeAt(ahead);
    NodeAt(edge, 6);  // its centre is out of view, a corner of its box is in
    NodeAt(aside, 6);
    NodeAt(behind);
    NodeAt(tooNear);
    NodeAt(tooFar);
    spawner->createVehicles = true;
    Frames(1);
    EXPECT_EQ(SpawnedNear(ahead), 0);
    EXPECT_EQ(SpawnedNear(edge), 0);
    EXPECT_EQ(SpawnedNear(aside), 1);
    EXPECT_EQ(SpawnedNear(behind), 1);  // two nodes spawned in the same frame
    EXPECT_EQ(SpawnedNear(tooNear), 0);
    EXPECT_EQ(SpawnedNear(tooFar), 0);
    EXPECT_EQ(manager->currentVehicles, 2);
    EXPECT_FLOAT_EQ(spawner->vehicleTimer, 2);
    // Turned away from them, the camera lets the nodes ahead spawn at the next search.
    camera->transform().SetEuler({0, 180, 0});
    spawner->vehicleTimer = 0;
    Frames(1);
    EXPECT_EQ(SpawnedNear(ahead), 1);
    EXPECT_EQ(SpawnedNear(edge), 1);
    EXPECT_EQ(manager->currentVehicles, 4);
}

TEST_F(SpawnWorld, ATakenSpotTheCountAndTheWantedLevelStopSpawning) {
    const Vec3 a{-100, 0.5f, -200}, b{a.x + 12, 0.5f, a.z}, c{100, 0.5f, -200};
    NodeAt(a);
    NodeAt(b);  // 12 m from a: whichever spawns first takes the spot of the other
    NodeAt(c);
    wanted->SetWantedLevel(1);
    spawner->createVehicles = true;
    Frames(60);
    EXPECT_TRUE(Spawned().empty());
    EXPECT_EQ(manager->currentVehicles, 0);
    wanted->currentWantedLevel = 0;
    spawner->vehicleTimer = 0;
    Frames(2);
    EXPECT_EQ(SpawnedNear((a + b) * 0.5f), 1);
    EXPECT_EQ(SpawnedNear(c), 1);
    EXPECT_EQ(manager->currentVehicles, 2);
    // At the maximum nothing more comes, free spots or not.
    manager->maxCars = 2;
    for (SceneObject* g : Spawned()) g->transform().SetPosition({0, -50, 0});
    Frames(80);
    EXPECT_EQ(manager->currentVehicles, 2);
    EXPECT_EQ(Spawned().size(), 2u);
}

TEST_F(SpawnWorld, ASpawnedCarFacesAlongItsLaneRightOfTheNodeLine) {
    Node* two = NodeAt({0, 0.5f, -220});
    two->mode = kLaneTwoWay;
    two->widthDistance = 4;
    Node* one = NodeAt({80, 0.5f, -220});
    one->widthDistance = 4;
    int forward = 0, backward = 0;
    for (int i = 0; i < 40; ++i) {
        for (Node* n : {two, one}) {
            spawner->InstantiateVehicle(*n);
            SceneObject* car = spawner->AiVehicleCreated.get();
            ASSERT_TRUE(car);
            const auto* ai = car->Get<AIVehicle>();
            const Transform& t = car->transform();
            EXPECT_EQ(ai->currentNode.get(), &n->transform());
            const Transform* target = ai->nextNode.get();
            ASSERT_TRUE(target);
            EXPECT_GT(glm::dot(t.forward(), target->position() - t.position()), 0);
            const float side = glm::dot(t.position() - n->transform().position(), t.right());
            if (n == two) {
                EXPECT_NEAR(side, 4, 1e-3f);
                const bool back = target == n->previousNode.get();
                EXPECT_EQ(ai->wayMove, back ? WayMove::Left : WayMove::Right);
                EXPECT_EQ(ai->myStatue, back ? "NextPoint" : "PreviousPoint");
                (back ? backward : forward) += 1;
            } else {
                EXPECT_EQ(target, n->nextNode.get());
                EXPECT_EQ(ai->wayMove, WayMove::Right);
                EXPECT_LE(std::fabs(side), 2 + 1e-3f);
            }
            EXPECT_NEAR(t.position().y, 0.5f - 1 + 0.5f, 1e-3f);  // 0.5 m over the ground
            world.DestroyNow(car);
            manager->currentVehicles = 0;
        }
    }
    EXPECT_GT(forward, 5);
    EXPECT_GT(backward, 5);
}

TEST_F(SpawnWorld, PeopleAppearOnTheNavigationMeshClearOfOtherPeople) {
    SceneObject* person = Template("templates/traffic_person.json");
    ASSERT_TRUE(person);
    // No mesh yet: nothing, and no fault.
    spawner->CeateAIHuman(*person);
    EXPECT_EQ(manager->currentHumans, 0);
    // A 16 m square of ground: any two points on it are closer than 25 m.
    SceneObject* g = Box("Square", {0, -0.5f, 0}, {16, 1, 16}, Layer("Ground"));
    auto* builder = g->Add<NavMeshBuilder>();
    builder->useCache = false;
    builder->buildAt = NavBuildTime::Manual;
    ASSERT_TRUE(builder->Build());
    camera->transform().SetPosition({0, 1, 0});
    int tries = 0;
    while (manager->currentHumans == 0 && tries++ < 50) spawner->CeateAIHuman(*person);
    ASSERT_EQ(manager->currentHumans, 1);
    SceneObject* first = nullptr;
    for (auto& o : world.objects())
        if (o && o->name == "Person" && o->activeInScene()) first = o.get();
    ASSERT_TRUE(first);
    const Vec3 p = first->transform().position();
    EXPECT_NEAR(p.y, 0, 0.3f);
    EXPECT_LE(std::fabs(p.x), 8.0f);
    EXPECT_LE(std::fabs(p.z), 8.0f);
    Frames(1);
    for (int i = 0; i < 30; ++i) spawner->CeateAIHuman(*person);
    EXPECT_EQ(manager->currentHumans, 1);
}

TEST_F(TrafficWorld, TheRemoverCountsOutWhatItRemovesOnce) {
    struct Case {
        bool human, vehicle, cop;
        int humans, vehicles, copNpcs, copCars;  // counts after removal, from 5 each
    };
    const Case cases[] = {
        {true, false, false, 4, 5, 5, 5},  {false, true, false, 5, 4, 5, 5},
        {true, false, true, 5, 5, 4, 5},   {false, true, true, 5, 5, 5, 4},
        {false, false, false, 5, 5, 5, 5},
    };
    AIContoller* m = Manager(0, 0);
    SceneObject* centre = world.CreateObject("Centre");
    m->player = &centre->transform();
    for (const Case& c : cases) {
        m->currentHumans = m->currentVehicles = 5;
        wanted->currentNumberOfCopNpcsInScene = wanted->currentNumberOfCopVehiclesInScene = 5;
        SceneObject* near = world.CreateObject("Near");
        SceneObject* far = world.CreateObject("Far");
        near->transform().SetPosition({0, 0, 290});
        far->transform().SetPosition({0, 0, 310});
        for (SceneObject* g : {near, far}) {
            auto* r = g->Add<DestroyEntity>();
            r->clearDistance = 300;
            r->human = c.human;
            r->vehicle = c.vehicle;
            r->cop = c.cop;
        }
        Frames(3);
        EXPECT_TRUE(near->activeInScene());
        EXPECT_EQ(m->currentHumans, c.humans);
        EXPECT_EQ(m->currentVehicles, c.vehicles);
        EXPECT_EQ(wanted->currentNumberOfCopNpcsInScene, c.copNpcs);
        EXPECT_EQ(wanted->currentNumberOfCopVehiclesInScene, c.copCars);
        // Counting out again (the damage code on a dead body) changes nothing more.
        auto* r = near->Get<DestroyEntity>();
        r->CountOut();
        r->CountOut();
        Ref<SceneObject> gone = near;
        near->transform().SetPosition({0, 0, 400});
        Frames(1);
        EXPECT_FALSE(gone);
        EXPECT_EQ(m->currentHumans + m->currentVehicles + wanted->currentNumberOfCopNpcsInScene +
                      wanted->currentNumberOfCopVehiclesInScene,
                  c.humans + c.vehicles + c.copNpcs + c.copCars - (c.human || c.vehicle ? 1 : 0));
    }
    // A civilian killed on the street leaves the count at once and only once, also when its
    // body is taken away far off later.
    m->currentHumans = 5;
    SceneObject* victim = world.CreateObject("Victim");
    victim->Add<DestroyEntity>()->human = true;
    wanted->PersonKilled(*victim);
    EXPECT_EQ(m->currentHumans, 4);
    victim->transform().SetPosition({0, 0, 1000});
    Frames(2);
    EXPECT_EQ(m->currentHumans, 4);
    // Without a traffic centre nothing is removed.
    m->player = nullptr;
    SceneObject* far = world.CreateObject("Far");
    far->transform().SetPosition({0, 0, 1000});
    far->Add<DestroyEntity>()->vehicle = true;
    Frames(2);
    EXPECT_TRUE(far->activeInScene());
    // Removed some other way (fallen out of the world): counted out all the same, once.
    m->currentVehicles = 5;
    world.DestroyNow(far);
    EXPECT_EQ(m->currentVehicles, 4);
}

// Once the manager is gone (a scene unloaded, a world torn down) what counts itself out finds
// another live manager, never a switched-off one, or none, and the counts land there.
TEST_F(TrafficWorld, WhatIsCountedOutAfterTheManagerWentFindsAnotherLiveOne) {
    AIContoller* first = Manager(0, 0);
    AIContoller* second = Manager(0, 0);
    SceneObject* spare = world.CreateObject("Spare");
    spare->SetActive(false);
    spare->Add<AIContoller>();
    Frames(1);
    ASSERT_EQ(AIContoller::manager(), second);
    world.DestroyNow(&second->sceneObject());
    first->currentVehicles = 3;
    SceneObject* car = world.CreateObject("Car");
    car->Add<DestroyEntity>()->vehicle = true;
    world.DestroyNow(car);
    EXPECT_EQ(AIContoller::manager(), first);
    EXPECT_EQ(first->currentVehicles, 2);
    world.DestroyNow(&first->sceneObject());
    EXPECT_EQ(AIContoller::manager(), nullptr);
    SceneObject* walker = world.CreateObject("Walker");
    walker->Add<DestroyEntity>()->human = true;
    world.DestroyNow(walker);  // nobody to count it: nothing happens
    EXPECT_EQ(AIContoller::manager(), nullptr);
}

// The middle junction lies at z = 105, its zebra from 7 to 10 m before it. A street car's feelers
// start 0.2 m behind its front bumper.
constexpr float kStopLine = 105 - 10;

TEST_F(TrafficWorld, ACarStopsAtRedBeforeTheCrossingAndGoesOnGreen) {
    Road road = StraightRoad();
    road.approach()->trafficMode = TrafficMode::Stop;
    // The road sensor of the scripted junction run, on the middle junction.
    auto* counter = world.CreateObject("Watch")->Add<JunctionCounter>();
    counter->junction = road.middle;
    AIVehicle* car = CarOnA(road, 16);
    ASSERT_TRUE(car);
    Frames(300);  // 15 s: there and standing
    EXPECT_LT(Front(car), kStopLine);
    EXPECT_GT(Front(car), kStopLine - 15);
    EXPECT_LT(car->vehicleSpeed, 0.5f);
    EXPECT_TRUE(car->trafficStop);
    EXPECT_TRUE(car->AIBrake);
    EXPECT_EQ(car->AIAccel, 0);
    EXPECT_EQ(car->currentNode.get(), &road.approach()->transform());
    // Yellow holds it as well.
    road.approach()->trafficMode = TrafficMode::Wait;
    Frames(40);
    EXPECT_LT(Front(car), kStopLine);
    road.approach()->trafficMode = TrafficMode::Go;
    int frames = 0;
    while (!OnPathB(road, car) && frames++ < 300) Frames(1);
    EXPECT_TRUE(OnPathB(road, car)) << "still at z " << car->transform().position().z;
    EXPECT_FALSE(car->trafficStop);
    // Seen standing at red once, then through from the south on green.
    EXPECT_EQ(counter->stoppedAtRed, 1);
    EXPECT_EQ(counter->fromSouth, 1);
    EXPECT_EQ(counter->fromNorth + counter->fromEast + counter->fromWest, 0);
    EXPECT_EQ(counter->onGreen, 1);
    EXPECT_EQ(counter->onYellow + counter->onRed, 0);
    // It keeps right of the node line all the way.
    EXPECT_GT(car->transform().position().x, 1.5f);
}

TEST_F(TrafficWorld, ABlockedCarHonksWaitsThenBacksOff) {
    Road road = StraightRoad();
    Box("Wall", {0, 1, 60}, {40, 2, 1});
    AIVehicle* car = CarOnA(road, 16);
    ASSERT_TRUE(car);
    AudioSource* horn = car->horn.get();
    ASSERT_TRUE(horn);
    int frame = 0;
    while (!car->RearGear && frame++ < 400) Frames(1);
    ASSERT_TRUE(car->RearGear);
    EXPECT_TRUE(horn->isPlaying());  // one honk
    EXPECT_GE(car->waitingTime, 1.9f);
    EXPECT_LE(car->waitingTime, 10.0f);
    EXPECT_LT(Front(car), 60);
    // Waiting: no throttle until the waiting time is over (only the pull back that brakes while
    // the car still rolls), then a second of braking.
    while (car->waitingTime > 0) {
        if (car->vehicleSpeed < 3) {
            EXPECT_EQ(car->AIAccel, 0);
        } else {
            EXPECT_LE(car->AIAccel, 0);
        }
        Frames(1);
    }
    int braking = 0;
    while (car->stopTimer < 1 && braking < 40) {
        Frames(1);
        ++braking;
        EXPECT_TRUE(car->AIBrake);
    }
    EXPECT_GE(braking, 19);
    EXPECT_LE(braking, 21);
    // Backing off: reverse throttle, mirrored steering, and the car moves away from the wall.
    const float before = car->transform().position().z;
    Frames(10);
    EXPECT_LT(car->AIAccel, 0);
    Frames(30);
    EXPECT_LT(car->transform().position().z, before - 0.5f);
}

// Boxed in between a wall ahead and one close behind: backing off ends when there is no more
// room behind (it does not stand braked against the rear wall for good), and once the way ahead
// clears the car drives on.
TEST_F(TrafficWorld, ACarBackedUpAgainstSomethingDrivesOnWhenTheWayClears) {
    Road road = StraightRoad();
    SceneObject* ahead = Box("Ahead", {0, 1, 27}, {40, 2, 1});
    Box("Behind", {0, 1, 9}, {40, 2, 1});
    AIVehicle* car = CarOnA(road, 16);
    ASSERT_TRUE(car);
    bool backedOff = false;
    for (int frame = 0; frame < 600; ++frame) {  // 30 s: waits, back-offs and tries ahead
        Frames(1);
        backedOff |= car->AIAccel < 0;
    }
    EXPECT_TRUE(backedOff);
    world.DestroyNow(ahead);
    int frames = 0;
    while (!OnPathB(road, car) && frames++ < 1200) Frames(1);
    EXPECT_TRUE(OnPathB(road, car))
        << "still at z " << car->transform().position().z << " backing off " << car->RearGear;
}

// Something turns up close in front of a car going at speed (a person stepping into the road):
// the car brakes hard while it waits, instead of rolling on into it at speed.
TEST_F(TrafficWorld, ACarThatComesUpOnSomethingAtSpeedBrakesWhileItWaits) {
    Road road = StraightRoad();
    AIVehicle* car = CarOnA(road, 16);
    ASSERT_TRUE(car);
    int frame = 0;
    while (car->vehicleSpeed < 25 && frame++ < 400) Frames(1);
    ASSERT_GE(car->vehicleSpeed, 25);
    const float cruising = car->vehicleSpeed;
    const float face = Front(car) + 4.5f;
    Box("Person", {4, 1, face + 0.25f}, {1, 2, 0.5f}, Layer("Human"));
    // The speed with which the bumper (0.2 m ahead of the feelers) comes within 0.8 m of it.
    float closing = -1;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        if (closing < 0 && face - Front(car) < 1) closing = car->vehicleSpeed;
        if (car->waitingTime > 0 && car->vehicleSpeed > 3) {
            EXPECT_LT(car->AIAccel, 0);  // pulling back: all four wheels brake
        }
    }
    // Rolling on it would still be going at nearly full speed there.
    EXPECT_LT(closing, 0.8f * cruising)
        << "closing in at speed " << closing << " from " << cruising;
}

// A wall ahead that the feelers see and, behind, something low that they miss (a kerb-high block
// on the ground's layer): the car backs into the block and can go no farther. The back-off ends
// there and the car tries ahead again, instead of standing in reverse for as long as the wall is in
// sight; once the wall is gone it drives on.
TEST_F(TrafficWorld, ABackOffThatGetsNowhereEndsAndTheCarTriesAheadAgain) {
    Road road = StraightRoad();
    SceneObject* ahead = Box("Ahead", {0, 1, 27}, {40, 2, 1});
    Box("Kerb", {0, 0.3f, 13.5f}, {40, 0.6f, 1}, Layer("Ground"));
    AIVehicle* car = CarOnA(road, 17);
    ASSERT_TRUE(car);
    int frame = 0;
    auto backing = [car] { return car->RearGear && car->stopTimer == 1; };
    while (!backing() && frame++ < 600) Frames(1);
    ASSERT_TRUE(backing()) << "never backed off";
    // Backing up to the kerb, then standing against it for no more than the stall time.
    int backed = 0;
    while (backing() && backed < 600) {
        Frames(1);
        ++backed;
    }
    EXPECT_LT(backed, 200) << "still backing at z " << car->transform().position().z;
    EXPECT_FALSE(backing());
    world.DestroyNow(ahead);
    int frames = 0;
    while (!OnPathB(road, car) && frames++ < 1200) Frames(1);
    EXPECT_TRUE(OnPathB(road, car))
        << "still at z " << car->transform().position().z << " backing off " << car->RearGear;
}

// Boxed in for good between two walls a little more than a car length apart: out of the camera's
// view the car is taken away after its stuck time and counted out, so that the spawner can bring a
// fresh one; in view, or held at a light, it stays.
TEST_F(TrafficWorld, AStreetCarStuckOutOfViewIsTakenAwayAndCountedOut) {
    const struct {
        const char* name;
        float cameraZ;  // the camera looks north from here: from behind the car it sees it
        bool redLight;  // the car stands at a red light instead of between walls
        bool removed;
    } cases[] = {
        {"boxed in out of view", 150, false, true},
        {"boxed in before the camera", -10, false, false},
        {"at a red light out of view", 150, true, false},
    };
    Road road = StraightRoad();
    AIContoller* m = Manager(1, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* camera = MainCamera({0, 5, c.cameraZ}, {0, 0, 0}, false);
        m->player = &camera->transform();
        road.approach()->trafficMode = c.redLight ? TrafficMode::Stop : TrafficMode::Go;
        std::vector<SceneObject*> walls;
        if (!c.redLight)
            walls = {Box("Ahead", {0, 1, 20.5f}, {40, 2, 1}),
                     Box("Behind", {0, 1, 13}, {40, 2, 1})};
        AIVehicle* car = c.redLight ? CarOnA(road, 60, 4) : CarOnA(road, 16);
        ASSERT_TRUE(car);
        auto* remover = car->sceneObject().Get<DestroyEntity>();
        ASSERT_TRUE(remover);
        remover->stuckTime = 20;
        m->currentVehicles = 1;
        Ref<SceneObject> left = &car->sceneObject();
        Frames(20 * 60);  // a minute
        EXPECT_EQ(!left, c.removed);
        EXPECT_EQ(m->currentVehicles, c.removed ? 0 : 1);
        if (left) world.DestroyNow(left.get());
        for (SceneObject* wall : walls) world.DestroyNow(wall);
        world.DestroyNow(camera);
    }
}

// A car waiting at a light right behind another holds only the cars behind it: the one ahead
// drives on.
TEST_F(TrafficWorld, ACarWaitingBehindDoesNotHoldTheOneAhead) {
    Road road = StraightRoad();
    Node* light = road.a[4];  // a light on the lane at z = 55
    light->nodeState = kNextPoint;
    light->trafficMode = TrafficMode::Stop;
    AIVehicle* ahead = CarOnA(road, 54, 5);
    AIVehicle* waiting = CarOnA(road, 48.5f, 3);
    ASSERT_TRUE(ahead && waiting);
    Frames(100);  // 5 s
    EXPECT_TRUE(waiting->trafficStop);
    EXPECT_LT(waiting->vehicleSpeed, 1);
    EXPECT_GT(ahead->transform().position().z, 70);
    EXPECT_FALSE(ahead->trafficStop);
}

// Something low across the lane that the feelers do not see (a kerb-high block on the ground's
// layer) holds the car with its throttle on: it backs off as from an obstacle seen.
TEST_F(TrafficWorld, ACarHeldByWhatItsFeelersMissBacksOff) {
    Road road = StraightRoad();
    Box("Block", {4, 0.3f, 40}, {8, 0.6f, 1}, Layer("Ground"));
    AIVehicle* car = CarOnA(road, 16);
    ASSERT_TRUE(car);
    float closest = 0;
    bool backedOff = false;
    for (int frame = 0; frame < 400 && !backedOff; ++frame) {  // 20 s
        Frames(1);
        closest = std::max(closest, car->transform().position().z);
        backedOff = car->AIAccel < 0 && car->transform().position().z < closest - 0.5f;
    }
    EXPECT_TRUE(backedOff) << "standing at z " << car->transform().position().z << " throttle "
                           << car->AIAccel;
}

// A car standing at red falls asleep and looks around less often, yet something put down at its
// side leaves it standing, and something that comes up right in front of it blocks it within a
// few frames.
TEST_F(TrafficWorld, ACarStandingAtRedSeesWhatComesUpInFront) {
    Road road = StraightRoad();
    road.approach()->trafficMode = TrafficMode::Stop;
    AIVehicle* car = CarOnA(road, 16);
    ASSERT_TRUE(car);
    Frames(300);  // standing at the line
    ASSERT_LT(car->vehicleSpeed, 0.5f);
    ASSERT_FALSE(car->RearGear);
    const RigidBody* body = car->sceneObject().FindInParents<RigidBody>();
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->IsSleeping());
    const Vec3 at = car->transform().position();
    Box("Beside", {at.x + 12, 1, Front(car)}, {2, 2, 1});
    Frames(20);
    EXPECT_FALSE(car->RearGear);
    EXPECT_TRUE(car->trafficStop);
    Box("InFront", {at.x, 1, Front(car) + 2.5f}, {2, 2, 1});
    int frames = 0;
    while (!car->RearGear && frames < 20) {
        Frames(1);
        ++frames;
    }
    EXPECT_TRUE(car->RearGear);
    EXPECT_LE(frames, 4);
}

// A car left standing with its engine on (its driver gone, or burning) sleeps like a parked one
// and a push still sets it moving.
TEST_F(TrafficWorld, ACarLeftStandingWithItsEngineOnSleepsUntilPushed) {
    Road road = StraightRoad();
    road.approach()->trafficMode = TrafficMode::Stop;
    AIVehicle* car = CarOnA(road, 16);
    ASSERT_TRUE(car);
    Frames(100);
    car->vehicleStatus = VehicleStatus::EmptyOn;
    RigidBody* body = car->sceneObject().FindInParents<RigidBody>();
    ASSERT_TRUE(body);
    Frames(200);
    EXPECT_TRUE(body->IsSleeping());
    const Vec3 at = car->transform().position();
    body->AddForce({0, 0, 8}, ForceKind::VelocityChange);
    Frames(20);
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_GT(car->transform().position().z - at.z, 1.0f);
}

TEST_F(TrafficWorld, CarsQueueBehindOneStandingAtRedAndAllGoOnGreen) {
    Road road = StraightRoad();
    road.approach()->trafficMode = TrafficMode::Stop;
    std::vector<AIVehicle*> cars;
    for (auto [z, node] : {std::pair{46.0f, size_t{3}}, {30.0f, size_t{1}}, {16.0f, size_t{0}}}) {
        cars.push_back(CarOnA(road, z, node));
        ASSERT_TRUE(cars.back());
    }
    Frames(400);  // 20 s
    for (size_t i = 0; i < cars.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(cars[i]->vehicleSpeed, 0.5f);
        EXPECT_TRUE(cars[i]->trafficStop);
        EXPECT_TRUE(cars[i]->AIBrake);
        EXPECT_FALSE(cars[i]->RearGear);  // queued, not blocked
        if (i) {
            // Behind the one ahead, with room between them.
            const float gap =
                cars[i - 1]->transform().position().z - 2.1f - (Front(cars[i]) + 0.2f);
            EXPECT_GT(gap, 0.2f);
        }
    }
    EXPECT_LT(Front(cars[0]), kStopLine);
    road.approach()->trafficMode = TrafficMode::Go;
    int frames = 0;
    std::set<const AIVehicle*> through;
    while (through.size() < cars.size() && frames++ < 800) {
        Frames(1);
        for (const AIVehicle* c : cars)
            if (OnPathB(road, c)) through.insert(c);
    }
    EXPECT_EQ(through.size(), cars.size());
}

// The long-run watcher: a car held still away from a light is timed, one standing at red is not;
// live counts that differ from the scene and a place that is not finite are found.
TEST_F(TrafficWorld, TheCityWatchTimesCarsStandingAwayFromALightAndFindsBadState) {
    Road road = StraightRoad();
    AIContoller* m = Manager(4, 4);
    road.approach()->trafficMode = TrafficMode::Stop;
    AIVehicle* atRed = CarOnA(road, 86, road.a.size() - 2);
    AIVehicle* held = CarOnA(road, 16);
    ASSERT_TRUE(atRed && held);
    held->forceBrake = true;
    m->currentVehicles = 2;  // as if the spawner had made them
    auto* watch = world.CreateObject("Watch")->Add<CityWatch>();
    watch->lookEvery = 1e6f;  // the test looks itself
    watch->wholeLookEvery = 0;
    Frames(100);  // both stand
    ASSERT_TRUE(atRed->trafficStop);
    for (int s = 0; s < 61; ++s) watch->Look(1);
    EXPECT_GE(watch->longestStand, 60);
    EXPECT_EQ(watch->longestStander, held->sceneObject().path());
    held->forceBrake = false;
    Frames(60);  // it drives off; the one at red still stands there
    const float before = watch->longestStand;
    for (int s = 0; s < 70; ++s) watch->Look(1);
    EXPECT_EQ(watch->longestStand, before);
    EXPECT_EQ(watch->countFaults, 0);
    m->currentVehicles = 3;  // one more than the scene holds
    watch->Look(1);
    EXPECT_EQ(watch->countFaults, 1);
    EXPECT_EQ(watch->nonFinite, 0);
    watch->LookAtWholeState();
    EXPECT_EQ(watch->nonFinite, 0);
    world.CreateObject("Lost")->transform().SetPosition({0, NAN, 0});
    watch->LookAtWholeState();
    EXPECT_EQ(watch->nonFinite, 1);
    EXPECT_NE(watch->firstNonFinite.find("position"), std::string::npos) << watch->firstNonFinite;
}

// Water restarts the scene for the hero's drive only: a street car that ends up in it does not.
TEST_F(TrafficWorld, AStreetCarInTheWaterDoesNotRestartTheScene) {
    Strip(-20, 40);
    SceneObject* water = Box("Water", {0, -1.5f, 60}, {40, 3, 40});
    water->SetTag("Water");
    water->Get<BoxCollider>()->SetTrigger(true);
    SceneObject* far = world.CreateObject("Beyond");
    far->transform().SetPosition({4, 0.5f, 200});
    SceneObject* tpl = Template("templates/traffic_car.json");
    ASSERT_TRUE(tpl);
    SceneObject* car = world.Spawn(*tpl, {4, 0.5f, 0}, math::kIdentity);
    car->Get<AIVehicle>()->nextNode = &far->transform();
    Log::Capture log;
    Frames(200);
    EXPECT_GT(car->transform().position().z, 40);  // it went in
    EXPECT_EQ(log.Count(LogLevel::Warning, "drove into water"), 0);
}

}  // namespace
}  // namespace hc::test
