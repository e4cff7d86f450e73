// The city feelers workload written as the game writes it: objects with colliders and bodies,
// components moving themselves and calling Physics::CastRay / OverlapSphere.
#include <chrono>

#include "bench/physics/CityScene.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"

namespace hc::bench {
namespace {

// Builds a World of ground tiles, buildings, cars and walkers, runs it for kFrames frames and
// returns the seconds those took. RunComponents points gTally at the caller's tally before the
// first frame, because Ray and BenchWalker::Update write through it without a null check. Cars
// move and cast wheel rays in PhysicsStep, then cast feelers in Update, while walkers move and
// query in Update alone. One frame runs before the tally is cleared and the clock starts, so
// counts and time cover the same frames.
QueryTally* gTally = nullptr;  // bench-only: the components count into the running tally

void Ray(const Vec3& o, const Vec3& d, float len, uint32_t mask) {
    ++gTally->rays;
    if (Physics::CastRay(o, d, len, LayerMask(mask), TriggerHits::Ignore)) ++gTally->rayHits;
}

Quat YawRot(float yaw) {
    return math::AngleAxis(yaw, math::kUp);
}

class BenchCar : public Component {
  public:
    Mover mover;
    float simTime = 0;
    void PhysicsStep() override {
        simTime += Time::stepTime();
        Vec3 p = mover.At(simTime);
        Quat r = YawRot(mover.Yaw());
        transform().SetPositionAndRotation(p, r);  // the kinematic body follows at the step
        // Cars ride at y = 1.0, so a wheel ray starts at 0.6 and ends at -0.3, crossing the ground
        // top at y = 0.
        for (const Vec3& w : kWheelRays) Ray(p + r * w, {0, -1, 0}, kWheelRayLength, kGroundMask);
    }
    void Update() override {
        Vec3 p = transform().position();
        Quat r = transform().rotation();
        for (const Vec3& d : kFeelers) Ray(p, r * d, glm::length(d), kFeelerMask);
    }
};

class BenchWalker : public Component {
  public:
    Mover mover;
    bool agent = false;
    float time = 0;
    void Update() override {
        time += Time::frameTime();
        const Vec3 p = mover.At(time);
        transform().SetPosition(p);
        // Runs from y = 0.1 down to -0.1, so it straddles the ground top whatever the height of p.
        Ray({p.x, 0.1f, p.z}, {0, -1, 0}, 0.2f, kGroundMask);
        ++gTally->overlaps;
        // Adds the number of results, not 1 per query, so overlapHits can exceed overlaps.
        gTally->overlapHits += static_cast<long>(
            Physics::OverlapSphere(p, 0.5f, LayerMask(kFeelerMask), TriggerHits::Ignore).size());
        if (!agent) return;
        for (int k = 0; k < 5; ++k)
            Ray(p, YawRot(mover.Yaw() + kAgentYaws[k]) * math::kForward, kAgentLengths[k],
                kFeelerMask);
    }
};

}  // namespace

double RunComponents(const CityScene& city, QueryTally& tally) {
    Log::SetConsoleLevel(LogLevel::Warning);
    World world;
    gTally = &tally;
    // Ground of 50 m tiles (short rays miss one huge box).
    const float tile = 50;
    // Tile centres run from -475 to 475, 20 per axis. A centre at y = -0.5 with thickness 1 puts
    // the top at y = 0.
    for (float x = -kCitySize / 2 + tile / 2; x < kCitySize / 2; x += tile)
        for (float z = -kCitySize / 2 + tile / 2; z < kCitySize / 2; z += tile) {
            SceneObject* g = world.CreateObject("Ground");
            g->layer = kGroundLayer;
            g->transform().SetPosition({x, -0.5f, z});
            g->Add<BoxCollider>()->SetSize({tile, 1, tile});
        }
    for (const Building& b : city.buildings) {
        SceneObject* g = world.CreateObject("Building");
        g->layer = kBuildingLayer;
        g->transform().SetPosition(b.center);
        g->Add<BoxCollider>()->SetSize(b.size);
    }
    for (const Mover& m : city.cars) {
        SceneObject* g = world.CreateObject("Car");
        g->layer = kCarLayer;
        g->transform().SetPositionAndRotation(m.At(0), YawRot(m.Yaw()));
        g->Add<BoxCollider>()->SetSize(kCarSize);
        g->Add<RigidBody>()->SetKinematic(true);
        auto* car = static_cast<BenchCar*>(g->Add(std::make_unique<BenchCar>(), nullptr));
        // Set after Add but before the first Frame, since PhysicsStep computes the position from
        // it.
        car->mover = m;
    }
    auto walkers = [&](const std::vector<Mover>& movers, bool agent) {
        for (const Mover& m : movers) {
            SceneObject* g = world.CreateObject("Walker");
            g->layer = kPedLayer;
            g->transform().SetPosition(m.At(0));
            auto* cap = g->Add<CapsuleCollider>();
            cap->SetRadius(kPedRadius);
            cap->SetHeight(kPedHeight);
            g->Add<RigidBody>()->SetKinematic(true);
            auto* w = static_cast<BenchWalker*>(g->Add(std::make_unique<BenchWalker>(), nullptr));
            w->mover = m;
            w->agent = agent;
        }
    };
    walkers(city.pedestrians, false);
    walkers(city.agents, true);
    world.time().stepTime = kStep;
    world.Frame(kFrame);  // Start
    // Drops what the first frame counted; gTally still points here, so counting goes on from zero.
    tally = {};
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) world.Frame(kFrame);
    gTally = nullptr;
    // The duration is computed before world is destroyed, so teardown is not timed.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace hc::bench
