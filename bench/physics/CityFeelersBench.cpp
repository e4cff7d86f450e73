// City feelers: the query load of a busy street scene, through game objects and components,
// through PhysicsWorld and on bare Bullet, plus the cost of one step with many wheel cars and
// capsule bodies. Prints figures.
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/physics/CityScene.h"
#include "engine/physics/PhysicsWorld.h"

namespace hc::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

Vec3 Along(float yawDeg, const Vec3& local) {
    return math::AngleAxis(yawDeg, math::kUp) * local;
}

struct RunResult {
    double seconds = 0;
    QueryTally tally;
};

// ---- PhysicsWorld ----

RunResult RunOurs(const CityScene& city) {
    PhysicsWorld world;
    world.AddTiledGround({0, 0, 0}, kCitySize, kCitySize, 50, 1, kGroundLayer);
    for (const Building& b : city.buildings) {
        ColliderDesc d;
        d.center = b.center;
        d.size = b.size;
        d.layer = kBuildingLayer;
        world.AddCollider(kNoId, d);
    }
    auto makeMovers = [&](const std::vector<Mover>& movers, const ColliderDesc& shape) {
        std::vector<BodyId> ids;
        for (const Mover& m : movers) {
            BodyDesc bd;
            bd.isKinematic = true;
            bd.pose = Pose{m.At(0), math::AngleAxis(m.Yaw(), math::kUp)};
            const BodyId id = world.CreateBody(bd);
            world.AddCollider(id, shape);
            ids.push_back(id);
        }
        return ids;
    };
    ColliderDesc carShape;
    carShape.size = kCarSize;
    carShape.layer = kCarLayer;
    ColliderDesc pedShape;
    pedShape.shape = ColliderShape::Capsule;
    pedShape.radius = kPedRadius;
    pedShape.height = kPedHeight;
    pedShape.layer = kPedLayer;
    const auto cars = makeMovers(city.cars, carShape);
    const auto peds = makeMovers(city.pedestrians, pedShape);
    const auto agents = makeMovers(city.agents, pedShape);

    RunResult r;
    QueryTally& t = r.tally;
    auto ray = [&](const Vec3& o, const Vec3& d, float len, uint32_t mask, BodyId self) {
        ++t.rays;
        if (world.CastRay(o, d, len, nullptr, mask, QueryTriggers::Ignore, self)) ++t.rayHits;
    };
    auto walkerQueries = [&](const std::vector<Mover>& movers, const std::vector<BodyId>& ids,
                             bool agent, float time) {
        for (size_t i = 0; i < movers.size(); ++i) {
            const Vec3 p = movers[i].At(time);
            const Vec3 feet(p.x, 0.1f, p.z);
            ray(feet, {0, -1, 0}, 0.2f, kGroundMask, ids[i]);
            ++t.overlaps;
            t.overlapHits += static_cast<long>(
                world.OverlapSphere(p, 0.5f, kFeelerMask, QueryTriggers::Ignore).size());
            if (!agent) continue;
            for (int k = 0; k < 5; ++k)
                ray(p, Along(movers[i].Yaw() + kAgentYaws[k], math::kForward), kAgentLengths[k],
                    kFeelerMask, ids[i]);
        }
    };

    const auto start = Clock::now();
    float acc = 0, simTime = 0, frameTime = 0;
    for (int f = 0; f < kFrames; ++f) {
        frameTime += kFrame;
        acc += kFrame;
        for (size_t i = 0; i < peds.size(); ++i)
            world.MoveKinematic(peds[i], city.pedestrians[i].At(frameTime));
        for (size_t i = 0; i < agents.size(); ++i)
            world.MoveKinematic(agents[i], city.agents[i].At(frameTime));
        while (acc >= kStep - 1e-5f) {
            acc -= kStep;
            simTime += kStep;
            for (size_t i = 0; i < cars.size(); ++i) {
                const Mover& m = city.cars[i];
                const Pose pose{m.At(simTime), math::AngleAxis(m.Yaw(), math::kUp)};
                world.MovePose(cars[i], pose);
                for (const Vec3& w : kWheelRays)
                    ray(pose.position + pose.rotation * w, {0, -1, 0}, kWheelRayLength, kGroundMask,
                        cars[i]);
            }
            world.Step(kStep);
        }
        for (size_t i = 0; i < cars.size(); ++i) {
            const Pose pose = world.GetPose(cars[i]);
            for (const Vec3& d : kFeelers)
                ray(pose.position, pose.rotation * d, glm::length(d), kFeelerMask, cars[i]);
        }
        walkerQueries(city.pedestrians, peds, false, frameTime);
        walkerQueries(city.agents, agents, true, frameTime);
    }
    r.seconds = Seconds(start, Clock::now());
    return r;
}

// ---- Bare Bullet ----

struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    ~BareWorld() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
    void AddStaticBox(const Vec3& c, const Vec3& size, int layer) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shapes.back().get());
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
        // Static geometry only answers queries: no pair with anything.
        world.addCollisionObject(o.get(), 1 << layer, 0);
        objects.push_back(std::move(o));
    }
    btRigidBody* AddKinematic(btCollisionShape* shape, const btTransform& t, int layer) {
        auto b = std::make_unique<btRigidBody>(0, nullptr, shape);
        b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        b->setActivationState(DISABLE_DEACTIVATION);
        b->setWorldTransform(t);
        world.addRigidBody(b.get(), 1 << layer, 0);
        btRigidBody* raw = b.get();
        objects.push_back(std::move(b));
        return raw;
    }
};

// Closest hit against a layer mask, skipping the caster's own body.
struct BareRay : btCollisionWorld::ClosestRayResultCallback {
    BareRay(const btVector3& a, const btVector3& b, uint32_t mask, const btCollisionObject* self)
        : ClosestRayResultCallback(a, b), mask(mask), self(self) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return (static_cast<uint32_t>(p->m_collisionFilterGroup) & mask) &&
               p->m_clientObject != self;
    }
    uint32_t mask;
    const btCollisionObject* self;
};

struct BareOverlap : btCollisionWorld::ContactResultCallback {
    explicit BareOverlap(uint32_t mask) : mask(mask) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return static_cast<uint32_t>(p->m_collisionFilterGroup) & mask;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() <= 0 && w1->getCollisionObject() != last) {
            last = w1->getCollisionObject();
            ++hits;
        }
        return 0;
    }
    uint32_t mask;
    const btCollisionObject* last = nullptr;
    long hits = 0;
};

btVector3 Bt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
btTransform BtPose(const Vec3& p, float yaw) {
    const Quat q = math::AngleAxis(yaw, math::kUp);
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(p));
}

RunResult RunBare(const CityScene& city) {
    BareWorld w;
    const int tiles = static_cast<int>(kCitySize / 50);
    for (int i = 0; i < tiles; ++i)
        for (int k = 0; k < tiles; ++k)
            w.AddStaticBox(
                {-kCitySize * 0.5f + 50 * (i + 0.5f), -0.5f, -kCitySize * 0.5f + 50 * (k + 0.5f)},
                {50, 1, 50}, kGroundLayer);
    for (const Building& b : city.buildings) w.AddStaticBox(b.center, b.size, kBuildingLayer);
    btBoxShape carShape(Bt(kCarSize * 0.5f));
    btCapsuleShape pedShape(kPedRadius, kPedHeight - 2 * kPedRadius);
    std::vector<btRigidBody*> cars, peds, agents;
    for (const Mover& m : city.cars)
        cars.push_back(w.AddKinematic(&carShape, BtPose(m.At(0), m.Yaw()), kCarLayer));
    for (const Mover& m : city.pedestrians)
        peds.push_back(w.AddKinematic(&pedShape, BtPose(m.At(0), m.Yaw()), kPedLayer));
    for (const Mover& m : city.agents)
        agents.push_back(w.AddKinematic(&pedShape, BtPose(m.At(0), m.Yaw()), kPedLayer));

    RunResult r;
    QueryTally& t = r.tally;
    auto ray = [&](const Vec3& o, const Vec3& d, float len, uint32_t mask,
                   const btCollisionObject* self) {
        const btVector3 a = Bt(o), b = Bt(o + math::Normalize(d) * len);
        BareRay cb(a, b, mask, self);
        w.world.rayTest(a, b, cb);
        ++t.rays;
        if (cb.hasHit()) ++t.rayHits;
    };
    btSphereShape probeShape(0.5f);
    btCollisionObject probe;
    probe.setCollisionShape(&probeShape);
    auto walkerQueries = [&](const std::vector<Mover>& movers,
                             const std::vector<btRigidBody*>& bodies, bool agent, float time) {
        for (size_t i = 0; i < movers.size(); ++i) {
            const Vec3 p = movers[i].At(time);
            ray({p.x, 0.1f, p.z}, {0, -1, 0}, 0.2f, kGroundMask, bodies[i]);
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(p)));
            BareOverlap cb(kFeelerMask);
            w.world.contactTest(&probe, cb);
            ++t.overlaps;
            t.overlapHits += cb.hits;
            if (!agent) continue;
            for (int k = 0; k < 5; ++k)
                ray(p, Along(movers[i].Yaw() + kAgentYaws[k], math::kForward), kAgentLengths[k],
                    kFeelerMask, bodies[i]);
        }
    };

    const auto start = Clock::now();
    float acc = 0, simTime = 0, frameTime = 0;
    for (int f = 0; f < kFrames; ++f) {
        frameTime += kFrame;
        acc += kFrame;
        for (size_t i = 0; i < peds.size(); ++i)
            peds[i]->setWorldTransform(BtPose(city.pedestrians[i].At(frameTime), 0));
        for (size_t i = 0; i < agents.size(); ++i)
            agents[i]->setWorldTransform(BtPose(city.agents[i].At(frameTime), 0));
        while (acc >= kStep - 1e-5f) {
            acc -= kStep;
            simTime += kStep;
            for (size_t i = 0; i < cars.size(); ++i) {
                const Mover& m = city.cars[i];
                const btTransform pose = BtPose(m.At(simTime), m.Yaw());
                cars[i]->setWorldTransform(pose);
                for (const Vec3& wr : kWheelRays) {
                    const btVector3 o = pose * Bt(wr);
                    ray({o.x(), o.y(), o.z()}, {0, -1, 0}, kWheelRayLength, kGroundMask, cars[i]);
                }
            }
            w.world.stepSimulation(kStep, 0, kStep);
        }
        for (size_t i = 0; i < cars.size(); ++i) {
            const btTransform& pose = cars[i]->getWorldTransform();
            const btVector3 o = pose.getOrigin();
            for (const Vec3& d : kFeelers) {
                const btVector3 dir = pose.getBasis() * Bt(d);
                ray({o.x(), o.y(), o.z()}, {dir.x(), dir.y(), dir.z()}, glm::length(d), kFeelerMask,
                    cars[i]);
            }
        }
        walkerQueries(city.pedestrians, peds, false, frameTime);
        walkerQueries(city.agents, agents, true, frameTime);
    }
    r.seconds = Seconds(start, Clock::now());
    return r;
}

// ---- One step with 100 wheel cars and 300 capsule bodies ----

constexpr int kStepCars = 100, kStepCapsules = 300, kSettle = 50, kTimed = 200;

double StepOurs() {
    PhysicsWorld world;
    world.AddTiledGround({0, 0, 0}, 400, 400);
    for (int i = 0; i < kStepCars; ++i) {
        BodyDesc bd;
        bd.mass = 1500;
        bd.pose.position = Vec3(-150 + 30.0f * (i % 10), 1.0f, -150 + 30.0f * (i / 10));
        const BodyId car = world.CreateBody(bd);
        ColliderDesc box;
        box.size = {1.8f, 0.8f, 4.4f};
        world.AddCollider(car, box);
        for (const Vec3& m : kWheelRays) {
            WheelDesc wd;
            wd.center = m + Vec3(0, 0.1f, 0);
            wd.radius = 0.35f;
            wd.spring = 50000;
            wd.damper = 5000;
            WheelModel* wheel = world.Wheel(world.AddWheel(car, wd));
            wheel->motorTorque = m.z < 0 ? 200.0f : 0.0f;
        }
    }
    for (int i = 0; i < kStepCapsules; ++i) {
        BodyDesc bd;
        bd.mass = 70;
        bd.pose.position = Vec3(-140 + 15.0f * (i % 20), 1.0f, -140 + 18.0f * (i / 20));
        const BodyId b = world.CreateBody(bd);
        ColliderDesc cap;
        cap.shape = ColliderShape::Capsule;
        cap.radius = kPedRadius;
        cap.height = kPedHeight;
        world.AddCollider(b, cap);
    }
    for (int i = 0; i < kSettle; ++i) world.Step(kStep);
    const auto start = Clock::now();
    for (int i = 0; i < kTimed; ++i) world.Step(kStep);
    return Seconds(start, Clock::now()) / kTimed;
}

// The bare version does the same rays and spring pushes by hand (no tyre model).
double StepBare() {
    BareWorld w;
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 8; ++k)
            w.AddStaticBox({-200 + 50 * (i + 0.5f), -0.5f, -200 + 50 * (k + 0.5f)}, {50, 1, 50},
                           kGroundLayer);
    // Re-admit the ground to pairs with dynamic bodies.
    for (auto& o : w.objects) o->getBroadphaseHandle()->m_collisionFilterMask = -1;
    btBoxShape carShape(btVector3(0.9f, 0.4f, 2.2f));
    btCapsuleShape capShape(kPedRadius, kPedHeight - 2 * kPedRadius);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> cars;
    auto add = [&](btCollisionShape* s, float mass, const Vec3& p) {
        btVector3 inertia;
        s->calculateLocalInertia(mass, inertia);
        auto b = std::make_unique<btRigidBody>(mass, nullptr, s, inertia);
        b->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(p)));
        w.world.addRigidBody(b.get());
        bodies.push_back(std::move(b));
        return bodies.back().get();
    };
    for (int i = 0; i < kStepCars; ++i)
        cars.push_back(
            add(&carShape, 1500, Vec3(-150 + 30.0f * (i % 10), 1.0f, -150 + 30.0f * (i / 10))));
    for (int i = 0; i < kStepCapsules; ++i)
        add(&capShape, 70, Vec3(-140 + 15.0f * (i % 20), 1.0f, -140 + 18.0f * (i / 20)));
    auto step = [&] {
        for (btRigidBody* car : cars) {
            const btTransform& t = car->getWorldTransform();
            for (const Vec3& m : kWheelRays) {
                const btVector3 o = t * Bt(m + Vec3(0, 0.1f, 0));
                const btVector3 to = o - t.getBasis().getColumn(1) * 0.65f;
                BareRay cb(o, to, kGroundMask, car);
                w.world.rayTest(o, to, cb);
                if (!cb.hasHit()) continue;
                const float compression = (1 - cb.m_closestHitFraction) * 0.65f;
                const btVector3 rel = cb.m_hitPointWorld - car->getCenterOfMassPosition();
                const float speed = car->getVelocityInLocalPoint(rel).y();
                car->applyForce(btVector3(0, std::max(0.0f, 50000 * compression - 5000 * speed), 0),
                                rel);
            }
        }
        w.world.stepSimulation(kStep, 0, kStep);
    };
    for (int i = 0; i < kSettle; ++i) step();
    const auto start = Clock::now();
    for (int i = 0; i < kTimed; ++i) step();
    const double s = Seconds(start, Clock::now()) / kTimed;
    for (auto& b : bodies) w.world.removeRigidBody(b.get());
    return s;
}

}  // namespace
}  // namespace hc::bench

int main() {
    using namespace hc::bench;
    const CityScene city = MakeCity();
    std::printf(
        "city feelers: %zu buildings, %d cars, %d pedestrians, %d agents, %d frames of %.2f s\n",
        city.buildings.size(), kCars, kPedestrians, kAgents, kFrames, kFrame);
    const RunResult bare = RunBare(city);
    const RunResult ours = RunOurs(city);
    const double simSeconds = kFrames * kFrame;
    auto line = [&](const char* name, const RunResult& r) {
        std::printf(
            "  %-12s %8.1f frames/s  %6.1fx real time  %.3f ms/frame  rays %ld (hits %ld)  "
            "overlaps %ld (found %ld)\n",
            name, kFrames / r.seconds, simSeconds / r.seconds, 1000 * r.seconds / kFrames,
            r.tally.rays, r.tally.rayHits, r.tally.overlaps, r.tally.overlapHits);
    };
    RunResult comps;
    comps.seconds = RunComponents(city, comps.tally);
    line("components", comps);
    line("PhysicsWorld", ours);
    line("bare Bullet", bare);
    std::printf("  ratio components/bare frame rate: %.2f\n", bare.seconds / comps.seconds);
    std::printf("  ratio PhysicsWorld/bare frame rate: %.2f\n", bare.seconds / ours.seconds);

    const double stepBare = StepBare();
    const double stepOurs = StepOurs();
    std::printf("one step, %d wheel cars + %d capsule bodies:\n", kStepCars, kStepCapsules);
    std::printf("  %-12s %8.3f ms/step (tyre model, 4 wheels each)\n", "PhysicsWorld",
                1000 * stepOurs);
    std::printf("  %-12s %8.3f ms/step (4 rays + spring push each)\n", "bare Bullet",
                1000 * stepBare);
    return 0;
}
