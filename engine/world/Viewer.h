#pragma once
// Where the world is looked at from this frame: the object tagged "MainCamera". Work whose only
// result is what a body looks like or how smoothly it steers (bone poses, a lone walker's
// steering) may be done less often for bodies the camera cannot see.
#include <cstdint>

#include "engine/math/Math.h"

namespace hc {

class World;

struct Viewer {
    static constexpr float kNear = 10.0f;         // metres: seen all around within this
    static constexpr float kCosHalfAngle = 0.5f;  // cos 60 deg, wider than the lenses in use

    bool present = false;  // false (no camera): everything counts as seen
    Vec3 position{0};
    Vec3 forward{0, 0, 1};

    static Viewer Of(const World& world);
    // Whether a body at `at` may show on screen (or is close enough to cast a shadow into view).
    bool MaySee(const Vec3& at) const;
};

}  // namespace hc
