// The floor scene on the engine's components: the same LCG city, movers, query points and
// lengths as the bare-Bullet floor program (shared/floor), with the caster left out of its own
// queries, but written as game code writes it: scene objects with kinematic bodies and colliders,
// components moving themselves in PhysicsStep and asking Physics::CastRay / OverlapSphere with
// layer masks, driven by the world's frame loop. Takes the floor program's key=value arguments
// and prints its figures in the same form, so that both runs can be compared line by line.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/physics/Physics.h"

namespace hc::bench {
namespace {

using Params = std::map<std::string, double>;

// Builds a city of boxes with cars, pedestrians and agents, steps it through warm-up and measured
// frames, and prints counts and timings. main overlays the arguments on these defaults and passes
// them to Run, which looks up its parameters by key, so each key it reads must have an entry here.
// The movers derive from Prober and add to one Tally that Run owns, resets after the warm-up and
// reports. StepCounter advances the step count from which the agents work out their moving target.
// The city depends on the order of the random draws, so adding, dropping or swapping one changes
// everything placed after it.
Params Defaults() {
    return {{"grid", 20},       {"spacing", 50},    {"half_city", 500}, {"seed", 12345},
            {"cars", 100},      {"peds", 200},      {"agents", 30},     {"car_speed", 10},
            {"ped_speed", 1.5}, {"agent_speed", 4}, {"frame_dt", 0.05}, {"step_dt", 0.02},
            {"frames", 2000},   {"warmup", 50},     {"ground_tiles", 1}};
}

// The floor's 31-bit LCG, so that both programs build the same city.
struct Lcg {
    uint64_t state;
    // Returns a value in [0, 1): the mask keeps state below 2^31, which is also the divisor. From
    // seed 12345 the first state is 1406932606, giving about 0.655. Callers rely on 1 being
    // excluded when they scale the result to an index.
    double Next() {
        state = (state * 1103515245ULL + 12345ULL) & 0x7fffffffULL;
        return static_cast<double>(state) / 2147483648.0;
    }
};

constexpr double kPi = 3.14159265358979323846;
constexpr double kLane = 2.25, kSidewalk = 21.0, kEdge = 490.0, kCarY = 1.05;
constexpr double kCapRadius = 0.3, kCapHeight = 1.8, kCapY = 0.9, kHeadY = 1.6, kChestY = 1.0;
// The target circles at 300 m * 0.01 rad/s = 3 m/s, slower than the default agent speed of 4, so
// agents can catch up with it.
constexpr double kTargetRadius = 300.0, kTargetTurn = 0.01, kRingRadius = 8.0;
const Vec3 kCarHalf{1.0f, 0.75f, 2.25f};
const Vec3 kFeelers[6] = {{-1, 0, 7}, {0, 0, 10}, {1, 0, 7}, {-3, 0, 6}, {3, 0, 6}, {0, 0, -1}};
const Vec3 kWheels[4] = {
    {-0.8f, -0.45f, 1.4f}, {0.8f, -0.45f, 1.4f}, {-0.8f, -0.45f, -1.4f}, {0.8f, -0.45f, -1.4f}};
constexpr float kWheelRay = 0.9f;
constexpr double kObstacleDeg[5] = {0, -30, 30, -15, 15};

constexpr int kGroundLayer = 1, kBuildingLayer = 2, kCarLayer = 3, kPedLayer = 4, kAgentLayer = 5;
constexpr LayerMask kGroundMask{1u << kGroundLayer};
// Leaves the ground out, so feelers, obstacle rays and head spheres report only buildings and
// movers.
constexpr LayerMask kSolidMask{1u << kBuildingLayer | 1u << kCarLayer | 1u << kPedLayer |
                               1u << kAgentLayer};

// kRayKinds is the number of kinds and sizes Tally::hitsByKind, so a new kind goes before it and
// also needs its own figure in the report.
enum RayKind { kWheel, kFeeler, kGround, kObstacle, kRayKinds };

struct Tally {
    long rays = 0, rayHits = 0, overlaps = 0, overlapHits = 0;
    long hitsByKind[kRayKinds] = {};
    long steps = 0;  // since the start, for the agents' moving target
};

// The queries every mover makes, counted; the caster's own body is left out.
class Prober : public Component {
  public:
    // AddMover sets both pointers right after attaching the component; Ray uses tally unchecked,
    // so they must be set before the first frame.
    Tally* tally = nullptr;
    RigidBody* self = nullptr;

    // The reach comes from length, not from the size of along, so callers may pass a direction
    // that is not a unit vector.
    void Ray(RayKind kind, const Vec3& from, const Vec3& along, float length, LayerMask mask) {
        ++tally->rays;
        if (Physics::CastRay(from, along, length, mask, TriggerHits::Ignore, self)) {
            ++tally->rayHits;
            ++tally->hitsByKind[kind];
        }
    }
    // For pedestrians and agents, whose centre is at y = 0.9: the feet come out at 0, so the
    // ground ray runs from 0.1 to -0.1. The sphere spans heights 1.1 to 2.1, and its results are
    // added up, so one query can count several hits.
    void GroundAndHead() {
        const Vec3 p = transform().position();
        const Vec3 feet(p.x, p.y - static_cast<float>(kCapY), p.z);
        Ray(kGround, feet + Vec3(0, 0.1f, 0), {0, -1, 0}, 0.2f, kGroundMask);
        ++tally->overlaps;
        tally->overlapHits += static_cast<long>(
            Physics::OverlapSphere({p.x, kHeadY, p.z}, 0.5f, kSolidMask, TriggerHits::Ignore, self)
                .size());
    }
};

// Created before the movers, so that it counts each step before they move.
class StepCounter : public Component {
  public:
    Tally* tally = nullptr;
    void PhysicsStep() override { ++tally->steps; }
};

// Takes radians, as the movers keep them, and converts to the degrees that AngleAxis is given
// here.
Quat Yawed(double yawRad) {
    return math::AngleAxis(static_cast<float>(yawRad * 180.0 / kPi), math::kUp);
}

class FloorCar : public Prober {
  public:
    // Axis 0 drives along x and axis 1 along z; dir is +1 or -1 on that axis.
    int axis = 0, dir = 1;
    // street is the fixed coordinate of the street's centre line, along the position on the
    // driving axis.
    double street = 0, along = 0, speed = 10;

    // The lane offset carries the sign of dir, so opposite directions use opposite sides of the
    // street. With axis 0, street -450 and dir 1 the car sits at z = -447.75 and faces +x. Needs
    // axis, street, along and dir to be set.
    void Place() {
        const double lat = dir * kLane;
        if (axis == 0)
            transform().SetPositionAndRotation(Vec3(along, kCarY, street + lat),
                                               Yawed(dir > 0 ? kPi / 2 : -kPi / 2));
        else
            transform().SetPositionAndRotation(Vec3(street + lat, kCarY, along),
                                               Yawed(dir > 0 ? 0.0 : kPi));
    }
    void PhysicsStep() override {
        along += dir * speed * Time::stepTime();
        // Testing dir as well makes the car turn once per edge: if it is still beyond kEdge after
        // the next step, it does not flip back. At 10 m/s and 0.02 s it moves 0.2 m a step. The
        // turn also shifts it 4.5 m across to the other lane.
        if (along > kEdge && dir > 0)
            dir = -1;
        else if (along < -kEdge && dir < 0)
            dir = 1;
        // Must come before the wheel rays, which take their origins from the updated transform.
        Place();
        const Transform& t = transform();
        for (const Vec3& w : kWheels)
            Ray(kWheel, t.LocalToWorldPoint(w), {0, -1, 0}, kWheelRay, kGroundMask);
    }
    void Update() override {
        const Transform& t = transform();
        // Centre of the front face. The backward feeler {0, 0, -1} runs from here into the car's
        // own box, which is why the queries leave out self.
        const Vec3 front = t.LocalToWorldPoint({0, 0, kCarHalf.z});
        for (const Vec3& v : kFeelers)
            Ray(kFeeler, front, t.LocalToWorldDir(v), glm::length(v), kSolidMask);
    }
};

class FloorPedestrian : public Prober {
  public:
    // cx and cz are the block centre; u is the distance walked round a square of side 42 m, in [0,
    // 168).
    double cx = 0, cz = 0, u = 0, speed = 1.5;
    int dir = 1;

    // Splits u into a side k and an offset s from that side's middle, -21 to 21. For u = 50, k is
    // 1 and s is -13, giving (cx + 21, cz - 13). Each side ends where the next begins, so the path
    // has no jumps at the corners.
    Vec3 At() const {
        const double side = 2 * kSidewalk;
        const int k = static_cast<int>(u / side);
        const double s = u - k * side - kSidewalk;
        switch (k) {
            case 0:
                return Vec3(cx + s, kCapY, cz - kSidewalk);
            case 1:
                return Vec3(cx + kSidewalk, kCapY, cz + s);
            case 2:
                return Vec3(cx - s, kCapY, cz + kSidewalk);
            default:
                return Vec3(cx - kSidewalk, kCapY, cz - s);
        }
    }
    void PhysicsStep() override {
        const double loop = 8 * kSidewalk;
        // Adding loop first keeps the argument positive, since fmod keeps the sign of its
        // dividend. Walking backwards from u = 0.01 by 0.03 gives 167.98 instead of -0.02. This
        // holds while one step is shorter than a loop.
        u = std::fmod(u + dir * speed * Time::stepTime() + loop, loop);
        transform().SetPosition(At());
    }
    void Update() override { GroundAndHead(); }
};

class FloorAgent : public Prober {
  public:
    // Position and yaw (radians) are kept here in double and copied to the transform; ox and oz
    // are this agent's own offset from the shared target.
    double x = 0, z = 0, yaw = 0, ox = 0, oz = 0, speed = 4;

    void PhysicsStep() override {
        const double dt = Time::stepTime();
        // Game time from the shared step count, so agents moved in the same step chase the same
        // target point.
        const double gt = static_cast<double>(tally->steps) * dt;
        const double tx = kTargetRadius * std::cos(kTargetTurn * gt);
        const double tz = kTargetRadius * std::sin(kTargetTurn * gt);
        const double dx = tx + ox - x, dz = tz + oz - z, dist = std::sqrt(dx * dx + dz * dz);
        const double step = speed * dt;
        // At the goal there is no direction to take: this avoids dividing by zero and keeps the
        // last yaw.
        if (dist > 1e-6) {
            yaw = std::atan2(dx, dz);
            // Within one step of the goal (0.08 m at the defaults) the agent lands on it rather
            // than overshooting and swinging back.
            if (dist <= step) {
                x += dx;
                z += dz;
            } else {
                x += dx / dist * step;
                z += dz / dist * step;
            }
        }
        transform().SetPositionAndRotation(Vec3(x, kCapY, z), Yawed(yaw));
    }
    void Update() override {
        GroundAndHead();
        const Vec3 p = transform().position();
        const Vec3 chest(p.x, kChestY, p.z);
        for (double deg : kObstacleDeg) {
            // Same convention as the atan2(dx, dz) in PhysicsStep: yaw 0 points along +z, and sine
            // and cosine give a unit direction.
            const double y = yaw + deg * kPi / 180;
            Ray(kObstacle, chest, Vec3(std::sin(y), 0, std::cos(y)), deg == 0 ? 5.2f : 4.0f,
                kSolidMask);
        }
    }
};

// Despite the name it adds no RigidBody: ground and buildings get only a collider, while movers
// get their body from AddMover.
SceneObject* Body(World& world, const char* name, int layer, const Vec3& at) {
    SceneObject* o = world.CreateObject(name);
    o->layer = layer;
    o->transform().SetPosition(at);
    return o;
}

// Takes full edge lengths, so callers holding half extents double them, as the cars do with
// kCarHalf.
void AddBox(SceneObject& o, const Vec3& size) {
    o.Add<BoxCollider>()->SetSize(size);
}

// T must derive from Prober, which holds tally and self. The body is kinematic because the
// components set the transform themselves. The pointers are filled in only after Add returns, so
// code that runs during Add can't use them.
template <class T>
T* AddMover(SceneObject& o, Tally& tally) {
    auto* rb = o.Add<RigidBody>();
    rb->SetKinematic(true);
    auto* m = static_cast<T*>(o.Add(std::make_unique<T>(), nullptr));
    m->tally = &tally;
    m->self = rb;
    return m;
}

void AddCapsule(SceneObject& o) {
    auto* cap = o.Add<CapsuleCollider>();
    cap->SetRadius(static_cast<float>(kCapRadius));
    cap->SetHeight(static_cast<float>(kCapHeight));
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Returns 2 when a parameter is out of range and 0 after a full run; nothing is built until the
// checks pass.
int Run(const Params& prm) {
    auto P = [&](const char* k) { return prm.at(k); };
    const int grid = static_cast<int>(P("grid")), nCars = static_cast<int>(P("cars"));
    const int nPeds = static_cast<int>(P("peds")), nAgents = static_cast<int>(P("agents"));
    const int frames = static_cast<int>(P("frames")), warmup = static_cast<int>(P("warmup"));
    const int tiles = static_cast<int>(P("ground_tiles"));
    const double spacing = P("spacing"), half = P("half_city");
    // Counts are checked after truncation to int, so frames=0.5 becomes 0 and is refused. Warm-up
    // may be 0, in which case measuring starts with the first frame.
    if (grid < 1 || tiles < 1 || frames < 1 || warmup < 0 || nCars < 0 || nPeds < 0 ||
        nAgents < 0 || !(P("step_dt") > 0) || !(P("frame_dt") > 0)) {
        std::fprintf(stderr,
                     "floor_components_bench: arguments: counts, sizes and times must be "
                     "positive (grid, ground_tiles, frames, step_dt, frame_dt)\n");
        return 2;
    }
    Lcg rng{static_cast<uint64_t>(P("seed"))};
    Log::SetConsoleLevel(LogLevel::Warning);
    World world;
    world.time().stepTime = static_cast<float>(P("step_dt"));
    Tally tally;
    SceneObject* clock = world.CreateObject("StepCounter");
    static_cast<StepCounter*>(clock->Add(std::make_unique<StepCounter>(), nullptr))->tally = &tally;

    int nStatic = 0;
    // Half a tile's edge. With half = 500, one tile is a 1000 m box at the origin; 4 per side
    // gives th = 125 and centres at -375, -125, 125 and 375.
    const double th = half / tiles;
    for (int i = 0; i < tiles; ++i)
        for (int j = 0; j < tiles; ++j, ++nStatic)
            AddBox(*Body(world, "Ground", kGroundLayer,
                         Vec3(-half + th * (2 * i + 1), -0.5, -half + th * (2 * j + 1))),
                   Vec3(2 * th, 1, 2 * th));
    for (int bi = 0; bi < grid; ++bi)
        for (int bj = 0; bj < grid; ++bj) {
            const double cx = -half + spacing * (bi + 0.5), cz = -half + spacing * (bj + 0.5);
            for (int q = 0; q < 4; ++q, ++nStatic) {
                // Centres lie 10 m off the block centre and widths are 15 to 20 m, so walls end at
                // most 20 m out, clear of the pedestrians' loop at 21 m.
                const double ox = (q & 1) ? 10 : -10, oz = (q & 2) ? 10 : -10;
                // Separate initialisers fix the draw order as w, d, h; as arguments of one call
                // their order would be unspecified.
                const double w = 15 + 5 * rng.Next(), d = 15 + 5 * rng.Next();
                const double h = 10 + 50 * rng.Next();
                AddBox(*Body(world, "Building", kBuildingLayer, Vec3(cx + ox, h / 2, cz + oz)),
                       Vec3(w, h, d));
            }
        }

    for (int i = 0; i < nCars; ++i) {
        SceneObject* o = Body(world, "Car", kCarLayer, Vec3(0));
        AddBox(*o, kCarHalf * 2.0f);
        auto* c = AddMover<FloorCar>(*o, tally);
        c->axis = i % 2;
        // Gives 1 to grid - 1, so for the default grid cars use the inner streets, from -450 to
        // 450, and not the city's edge.
        const int k = 1 + static_cast<int>(rng.Next() * (grid - 1));
        c->street = -half + spacing * k;
        c->dir = rng.Next() < 0.5 ? -1 : 1;
        c->along = -480 + 960 * rng.Next();
        c->speed = P("car_speed");
        // Moves the car from the origin to its start, once the fields that Place reads are set.
        c->Place();
    }
    for (int i = 0; i < nPeds; ++i) {
        SceneObject* o = Body(world, "Pedestrian", kPedLayer, Vec3(0));
        AddCapsule(*o);
        auto* p = AddMover<FloorPedestrian>(*o, tally);
        // Next() stays below 1, so the index stays within 0 to grid - 1.
        const int bi = static_cast<int>(rng.Next() * grid);
        const int bj = static_cast<int>(rng.Next() * grid);
        p->cx = -half + spacing * (bi + 0.5);
        p->cz = -half + spacing * (bj + 0.5);
        p->u = rng.Next() * 8 * kSidewalk;
        p->dir = rng.Next() < 0.5 ? -1 : 1;
        p->speed = P("ped_speed");
        o->transform().SetPosition(p->At());
    }
    for (int i = 0; i < nAgents; ++i) {
        SceneObject* o = Body(world, "Agent", kAgentLayer, Vec3(0));
        AddCapsule(*o);
        auto* a = AddMover<FloorAgent>(*o, tally);
        a->x = -450 + 900 * rng.Next();
        a->z = -450 + 900 * rng.Next();
        // Spreads the agents evenly on a ring around the target, 12 degrees apart for 30, so that
        // they don't all head for one point. With no agents the loop body, and its division, never
        // runs.
        const double ang = 2 * kPi * i / nAgents;
        a->ox = kRingRadius * std::cos(ang);
        a->oz = kRingRadius * std::sin(ang);
        a->speed = P("agent_speed");
        o->transform().SetPosition(Vec3(a->x, kCapY, a->z));
    }

    const auto frameDt = static_cast<float>(P("frame_dt"));
    double t0 = Now();
    long stepsAtStart = 0;
    for (int f = 0; f < warmup + frames; ++f) {
        if (f == warmup) {
            // steps is remembered rather than cleared: the agents' target is computed from it and
            // would jump back to its starting angle.
            stepsAtStart = tally.steps;
            tally.rays = tally.rayHits = tally.overlaps = tally.overlapHits = 0;
            for (long& h : tally.hitsByKind) h = 0;
            t0 = Now();
        }
        world.Frame(frameDt);
    }
    // Taken before any printing, so it covers the measured frames alone.
    const double wall = Now() - t0;
    const double game = frames * P("frame_dt");
    std::printf("program: floor-components (engine components on Bullet, ground_tiles=%d)\n",
                tiles);
    std::printf("bodies: static=%d cars=%d peds=%d agents=%d\n", nStatic, nCars, nPeds, nAgents);
    std::printf("frames=%d physics_steps=%ld game_s=%.3f\n", frames, tally.steps - stepsAtStart,
                game);
    std::printf("wall_s=%.4f fps=%.1f rtf=%.2f\n", wall, frames / wall, game / wall);
    std::printf("rays=%ld ray_hits=%ld overlaps=%ld overlap_hits=%ld\n", tally.rays, tally.rayHits,
                tally.overlaps, tally.overlapHits);
    std::printf("ray_hits_by_kind: wheel=%ld feeler=%ld ground=%ld obstacle=%ld\n",
                tally.hitsByKind[kWheel], tally.hitsByKind[kFeeler], tally.hitsByKind[kGround],
                tally.hitsByKind[kObstacle]);
    // Without movers there are no rays to divide by. Both figures spread the whole frame time,
    // movement and stepping included, over the queries.
    if (tally.rays)
        std::printf("us_per_ray_allin=%.3f us_per_query_allin=%.3f\n", wall * 1e6 / tally.rays,
                    wall * 1e6 / static_cast<double>(tally.rays + tally.overlaps));
    return 0;
}

}  // namespace
}  // namespace hc::bench

int main(int argc, char** argv) {
    hc::bench::Params prm = hc::bench::Defaults();
    for (int i = 1; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        const std::string key = eq ? std::string(argv[i], static_cast<size_t>(eq - argv[i])) : "";
        char* end = nullptr;
        const double v = eq ? std::strtod(eq + 1, &end) : 0;
        // The order matters: without '=' end stays null, and the first test stops before it is
        // read. An empty key, an empty value, trailing text as in cars=10x, and infinity or NaN
        // are all refused.
        if (!eq || !prm.count(key) || end == eq + 1 || *end != '\0' || !std::isfinite(v)) {
            std::fprintf(stderr,
                         "floor_components_bench: argument %d '%s': expected key=number with a "
                         "key of the floor program (grid, cars, frames, ground_tiles, ...)\n",
                         i, argv[i]);
            return 2;
        }
        // A key given twice keeps its last value.
        prm[key] = v;
    }
    return hc::bench::Run(prm);
}
