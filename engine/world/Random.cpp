/*
 * Turns a 64-bit seed into a repeatable stream of numbers and shapes that stream into floats,
 * ranges and points. Every shaped value is built on NextU64, so the order and number of calls
 * decide what comes next. The static facade at the end forwards to the current world's generator,
 * or to one shared fallback while there is no world.
 */
#include "engine/world/Random.h"

#include <cmath>

#include "engine/world/World.h"

namespace hc {

static uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void RandomGenerator::Seed(uint64_t seed) {
    for (auto& s : s_) s = SplitMix(seed);
}

static uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

uint64_t RandomGenerator::NextU64() {
    // xoshiro256**
    uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

// Chains the salt through all four state words, so the new seed depends on both, and only reads
// the state.
RandomGenerator RandomGenerator::Fork(uint64_t salt) const {
    uint64_t mix = salt;
    for (uint64_t s : s_) mix = SplitMix(mix) ^ s;
    return RandomGenerator(mix);
}

float RandomGenerator::Value() {
    // A float holds 24 bits exactly, so the largest result is (2^24 - 1) / 2^24, just under 1.
    return static_cast<float>(NextU64() >> 40) / static_cast<float>(1ull << 24);
}

int RandomGenerator::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    return lo + static_cast<int>(NextU64() % span);
}

float RandomGenerator::Range(float lo, float hi) {
    // Dividing by 2^24 - 1 lets the highest draw give exactly 1, so `hi` can be reached.
    float v = static_cast<float>(NextU64() >> 40) / static_cast<float>((1ull << 24) - 1);
    return lo + (hi - lo) * v;
}

// Draws from the cube until a point falls inside the sphere, which keeps the spread even but uses
// a varying number of draws.
Vec3 RandomGenerator::PointInSphere() {
    for (;;) {
        Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec3 RandomGenerator::PointOnSphere() {
    for (;;) {
        Vec3 p = PointInSphere();
        float m = glm::length(p);
        // Points very near the centre are drawn again, since dividing by a tiny length gives a
        // poor direction.
        if (m > 1e-3f) return p / m;
    }
}

Vec2 RandomGenerator::PointInCircle() {
    for (;;) {
        Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

static RandomGenerator& Gen() {
    static RandomGenerator fallback;
    World* w = World::Current();
    return w ? w->random() : fallback;
}

float Random::value() {
    return Gen().Value();
}
int Random::Range(int a, int b) {
    return Gen().Range(a, b);
}
float Random::Range(float a, float b) {
    return Gen().Range(a, b);
}
Vec3 Random::insideUnitSphere() {
    return Gen().PointInSphere();
}
Vec3 Random::onUnitSphere() {
    return Gen().PointOnSphere();
}
Vec2 Random::insideUnitCircle() {
    return Gen().PointInCircle();
}
void Random::InitState(uint64_t seed) {
    Gen().Seed(seed);
}

}  // namespace hc
