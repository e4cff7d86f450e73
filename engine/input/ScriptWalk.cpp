#include "engine/input/ScriptWalk.h"

#include <cmath>

namespace hc {

void WalkSteering::Start(const ScriptWalk& walk) {
    walk_ = walk;
    active_ = !walk_.points.empty();
    next_ = 0;
    laps_ = 0;
}

Vec2 WalkSteering::Steer(Vec3 walker, Vec3 cameraForward, Vec3 cameraRight) {
    if (!active_) return {0, 0};
    const Vec2 at{walker.x, walker.z};
    // Every point passes at most once a frame, so a loop whose points all lie within the radius
    // cannot spin.
    const int count = static_cast<int>(walk_.points.size());
    for (int passed = 0; passed < count; ++passed) {
        if (glm::length(walk_.points[static_cast<size_t>(next_)] - at) > walk_.radius) break;
        if (next_ + 1 < count) {
            ++next_;
        } else if (walk_.loop) {
            next_ = 0;
            ++laps_;
        } else {
            active_ = false;
            return {0, 0};
        }
    }
    const Vec2 to = walk_.points[static_cast<size_t>(next_)] - at;
    const float length = glm::length(to);
    if (!(length > 0)) return {0, 0};
    // The controls move the walker along the camera's forward laid flat and its right: the stick
    // is the wanted direction in those two.
    Vec2 forward{cameraForward.x, cameraForward.z};
    Vec2 right{cameraRight.x, cameraRight.z};
    if (!(glm::length(forward) > 1e-4f)) forward = Vec2{-right.y, right.x};
    if (!(glm::length(right) > 1e-4f)) right = Vec2{forward.y, -forward.x};
    if (!(glm::length(forward) > 1e-4f)) return {0, 0};
    forward = glm::normalize(forward);
    right = glm::normalize(right);
    const Vec2 want = to / length;
    Vec2 stick{glm::dot(want, right), glm::dot(want, forward)};
    const float tilt = glm::length(stick);
    return tilt > 0 ? stick / tilt : Vec2{0, 0};
}

}  // namespace hc
