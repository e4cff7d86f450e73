#pragma once
// Paces the fixed game tick against real time when the window refreshes faster than the tick:
// each display frame runs the ticks that are due and draws between the last two of them.
#include <algorithm>

namespace hc {

class FrameClock {
  public:
    // `tick`: seconds of one game tick; `maxCatchUp`: the most real time one display frame may
    // make up for (after a stall the game slows down instead of running many ticks at once).
    explicit FrameClock(float tick, float maxCatchUp = 0.25f)
        : tick_(std::max(tick, 1e-4f)), maxCatchUp_(std::max(maxCatchUp, tick_)) {}

    // Adds `seconds` of real time since the last call; returns how many ticks are due.
    int Advance(float seconds) {
        owed_ += std::clamp(seconds, 0.0f, maxCatchUp_);
        int ticks = 0;
        while (owed_ + 1e-6f >= tick_) {
            owed_ -= tick_;
            ++ticks;
        }
        return ticks;
    }
    // Where the display stands between the tick before last (0) and the last tick (1).
    float Blend() const { return std::clamp(owed_ / tick_, 0.0f, 1.0f); }

  private:
    float tick_, maxCatchUp_;
    float owed_ = 0;
};

}  // namespace hc
