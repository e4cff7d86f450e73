#pragma once
#include <cstdint>

#include "engine/math/Math.h"

namespace hc {

// Where something drawn stood at the last two game ticks; the window draws between them when the
// display runs faster than the tick (see RenderSystem::SetInterpolation). Run-time state only.
struct TickPose {
    Mat4 previous{1}, current{1};
    std::int64_t tick = -1;  // the tick `current` was taken at; -1: never
    // Records `now` as taken at `tick`; a pose not seen at the tick before starts unmoved.
    void Record(const Mat4& now, std::int64_t t) {
        previous = tick == t - 1 ? current : now;
        current = now;
        tick = t;
    }
};

}  // namespace hc
