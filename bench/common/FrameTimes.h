#pragma once
// Wall-clock cost of world frames: recorded one frame at a time, summed up as mean, median and
// worst milliseconds.
#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/world/World.h"

namespace hc::bench {

struct FrameSummary {
    double mean = 0, median = 0, worst = 0;
};

class FrameTimes {
  public:
    // Runs one frame of `dt` seconds and records how long it took.
    void Frame(World& world, float dt) {
        const auto start = std::chrono::steady_clock::now();
        world.Frame(dt);
        ms_.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    FrameSummary Summary() const {
        FrameSummary s;
        if (ms_.empty()) return s;
        std::vector<double> sorted = ms_;
        std::sort(sorted.begin(), sorted.end());
        for (double m : sorted) s.mean += m;
        s.mean /= static_cast<double>(sorted.size());
        s.median = sorted[sorted.size() / 2];
        s.worst = sorted.back();
        return s;
    }

  private:
    std::vector<double> ms_;
};

// Times `frames` world frames of `dt` seconds each.
inline FrameSummary TimeFrames(World& world, int frames, float dt) {
    FrameTimes times;
    for (int i = 0; i < frames; ++i) times.Frame(world, dt);
    return times.Summary();
}

}  // namespace hc::bench
