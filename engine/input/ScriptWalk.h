#pragma once
// A scripted walk toward points on the ground, steered the way a person steers with a stick: each
// frame the two move axes are tilted toward the next point as the camera sees it, so a walker that
// is pushed off the way turns back to it by itself.
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace hc {

struct ScriptWalk {
    std::vector<Vec2> points;  // ground points (world x, z), in order
    float radius = 1;          // a point counts as reached this close, metres
    bool loop = false;         // after the last point the first comes again
    std::string sideAxis = "Horizontal";
    std::string forwardAxis = "Vertical";
};

// Where a walk is, and the axes it asks for.
class WalkSteering {
  public:
    // Starts `walk` from its first point, ending any walk under way; a walk without points only
    // ends the one under way.
    void Start(const ScriptWalk& walk);
    bool active() const { return active_; }
    const ScriptWalk& walk() const { return walk_; }
    int nextPoint() const { return next_; }
    // Times a looping walk came back to its first point.
    int laps() const { return laps_; }

    // One frame's stick for a walker at `walker` seen by a camera looking along `cameraForward`
    // with `cameraRight` to its side: x the side axis, y the forward axis, full tilt toward the
    // next point. Points reached on the way are passed first; the last point of a walk that does
    // not loop ends the walk with the stick let go (0, 0).
    Vec2 Steer(Vec3 walker, Vec3 cameraForward, Vec3 cameraRight);

  private:
    ScriptWalk walk_;
    bool active_ = false;
    int next_ = 0;
    int laps_ = 0;
};

}  // namespace hc
