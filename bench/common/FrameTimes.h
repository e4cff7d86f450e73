#pragma once
// Times `frames` world frames of `dt` seconds each: mean, median and worst milliseconds.
#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/world/World.h"

namespace hc::bench {

struct FrameTimes {
    double mean = 0, median = 0, worst = 0;
};

inline FrameTimes TimeFrames(World& world, int frames, float dt) {
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        auto a = std::chrono::steady_clock::now();
        world.Frame(dt);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a)
                         .count());
    }
    FrameTimes t;
    if (ms.empty()) return t;
    for (double m : ms) t.mean += m;
    t.mean /= static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    t.median = ms[ms.size() / 2];
    t.worst = ms.back();
    return t;
}

}  // namespace hc::bench
