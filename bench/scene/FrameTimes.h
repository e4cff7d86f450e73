#pragma once
// Wall-clock cost of world frames, collected one frame at a time, summed up as mean, median and
// worst milliseconds.
#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/world/World.h"

namespace hc::bench {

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
    double mean() const {
        double sum = 0;
        for (double m : ms_) sum += m;
        return ms_.empty() ? 0 : sum / static_cast<double>(ms_.size());
    }
    double median() const { return Sorted().empty() ? 0 : Sorted()[ms_.size() / 2]; }
    double worst() const { return ms_.empty() ? 0 : *std::max_element(ms_.begin(), ms_.end()); }

  private:
    std::vector<double> Sorted() const {
        std::vector<double> s = ms_;
        std::sort(s.begin(), s.end());
        return s;
    }
    std::vector<double> ms_;
};

}  // namespace hc::bench
