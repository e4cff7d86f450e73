#pragma once
// The game's only source of randomness, seeded (--seed) so that runs repeat exactly.
#include <cstdint>

#include "engine/math/Math.h"

namespace hc {

class RandomGenerator {
  public:
    explicit RandomGenerator(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t NextU64();
    // [0, 1)
    float Value();
    // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Float in [min, max].
    float Range(float min, float max);
    Vec3 PointInSphere();
    Vec3 PointOnSphere();
    Vec2 PointInCircle();
    // A generator of its own, made from this one's state and `salt` without drawing from it: a
    // subsystem that takes its numbers from a fork leaves this sequence as it would be without
    // it, and the same state and salt always give the same fork.
    RandomGenerator Fork(uint64_t salt) const;

  private:
    uint64_t s_[4];
};

// Facade over the current world's generator.
class Random {
  public:
    static float value();
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float min, float max);
    static Vec3 insideUnitSphere();
    static Vec3 onUnitSphere();
    static Vec2 insideUnitCircle();
    static void InitState(uint64_t seed);
};

}  // namespace hc
