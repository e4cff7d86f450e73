#pragma once
// The benchmark city, shared by the PhysicsWorld and the bare-Bullet runs so both do the same
// work: buildings, street paths for cars, inner-block paths for pedestrians and agents.
#include <cmath>
#include <random>
#include <vector>

#include "engine/math/Math.h"

namespace hc::bench {

inline constexpr int kBlocks = 20;
inline constexpr float kBlockPitch = 50.0f;
inline constexpr float kCitySize = kBlocks * kBlockPitch;  // 1000 m
inline constexpr int kCars = 100, kPedestrians = 200, kAgents = 30;
inline constexpr float kFrame = 0.05f, kStep = 0.02f;
inline constexpr int kFrames = 2000;
inline const Vec3 kCarSize{2.0f, 1.5f, 4.5f};  // width, height, length
inline constexpr float kPedRadius = 0.3f, kPedHeight = 1.8f;

// Layers
inline constexpr int kGroundLayer = 0, kBuildingLayer = 1, kCarLayer = 2, kPedLayer = 3;
inline constexpr uint32_t kFeelerMask = 1u << kBuildingLayer | 1u << kCarLayer | 1u << kPedLayer;
inline constexpr uint32_t kGroundMask = 1u << kGroundLayer;

struct Building {
    Vec3 center, size;
};

// Something that moves along a straight line at constant speed and wraps at the city edge.
struct Mover {
    Vec3 start;
    Vec3 dir;
    float speed;
    Vec3 At(float t) const {
        Vec3 p = start + dir * (speed * t);
        const float half = kCitySize * 0.5f;
        auto wrap = [&](float v) { return v - kCitySize * std::floor((v + half) / kCitySize); };
        p.x = wrap(p.x);
        p.z = wrap(p.z);
        return p;
    }
    float Yaw() const { return math::Yaw(dir); }
};

struct CityScene {
    std::vector<Building> buildings;
    std::vector<Mover> cars, pedestrians, agents;
};

inline CityScene MakeCity(uint32_t seed = 42) {
    CityScene s;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> foot(15.0f, 20.0f), height(10.0f, 60.0f),
        along(-500.0f, 500.0f), unit(0.0f, 1.0f);
    const float first = -kCitySize * 0.5f + kBlockPitch * 0.5f;
    for (int i = 0; i < kBlocks; ++i)
        for (int k = 0; k < kBlocks; ++k) {
            const Vec3 c(first + kBlockPitch * i, 0, first + kBlockPitch * k);
            for (int q = 0; q < 4; ++q) {
                const float sx = q & 1 ? 1.0f : -1.0f, sz = q & 2 ? 1.0f : -1.0f;
                const Vec3 size(foot(rng), height(rng), foot(rng));
                // Inner edges 1 m from the block centre lines, leaving a walkway.
                s.buildings.push_back(
                    {c + Vec3(sx * (1 + size.x * 0.5f), size.y * 0.5f, sz * (1 + size.z * 0.5f)),
                     size});
            }
        }
    // Streets run on the block boundaries; cars keep to a lane 2 m off the centre line.
    for (int i = 0; i < kCars; ++i) {
        const int street = i % kBlocks;
        const float line = -kCitySize * 0.5f + kBlockPitch * street + (i % 2 ? 2.0f : -2.0f);
        const float sign = i % 2 ? 1.0f : -1.0f;
        Mover m;
        m.speed = 10.0f;
        if ((i / kBlocks) % 2 == 0) {
            m.start = Vec3(line, 1.0f, along(rng));
            m.dir = Vec3(0, 0, sign);
        } else {
            m.start = Vec3(along(rng), 1.0f, line);
            m.dir = Vec3(sign, 0, 0);
        }
        s.cars.push_back(m);
    }
    // Pedestrians and agents walk the gaps through the middle of the blocks.
    auto walker = [&](int i, float speed) {
        const float line = first + kBlockPitch * (i % kBlocks) + (unit(rng) - 0.5f);
        const float sign = unit(rng) < 0.5f ? 1.0f : -1.0f;
        Mover m;
        m.speed = speed;
        if (unit(rng) < 0.5f) {
            m.start = Vec3(line, kPedHeight * 0.5f, along(rng));
            m.dir = Vec3(0, 0, sign);
        } else {
            m.start = Vec3(along(rng), kPedHeight * 0.5f, line);
            m.dir = Vec3(sign, 0, 0);
        }
        return m;
    };
    for (int i = 0; i < kPedestrians; ++i) s.pedestrians.push_back(walker(i, 1.5f));
    for (int i = 0; i < kAgents; ++i) s.agents.push_back(walker(i * 7, 4.0f));
    return s;
}

// Feeler directions in the car's frame; each ray is as long as its vector.
inline const Vec3 kFeelers[6] = {{-1, 0, 7}, {0, 0, 10}, {1, 0, 7},
                                 {-3, 0, 6}, {3, 0, 6},  {0, 0, -1}};
// Wheel ray origins in the car's frame, cast 0.9 m down.
inline const Vec3 kWheelRays[4] = {
    {0.8f, -0.4f, 1.5f}, {-0.8f, -0.4f, 1.5f}, {0.8f, -0.4f, -1.5f}, {-0.8f, -0.4f, -1.5f}};
inline constexpr float kWheelRayLength = 0.9f;
// Agent look-ahead: yaw offsets in degrees and lengths.
inline const float kAgentYaws[5] = {0, 15, -15, 30, -30};
inline const float kAgentLengths[5] = {5.2f, 4, 4, 4, 4};

// Counters that both runs fill, so that a broken run shows.
struct QueryTally {
    long rays = 0, rayHits = 0, overlaps = 0, overlapHits = 0;
};

// The same workload as game objects and behaviours; returns seconds for kFrames frames.
double RunComponents(const CityScene& city, QueryTally& tally);

}  // namespace hc::bench
