#pragma once
// The world's animation step: runs every live Animator once per frame (step 6, after Update and
// the routines) with the scaled frame time, so a time scale of 0 pauses animation.
//
// Bodies the camera cannot see still run their state machines and root motion every frame, but
// their bones are posed only every few frames: nothing shows the pose there, and a body coming
// into view is posed in that same frame.
#include <cstdint>
#include <vector>

#include "engine/object/Object.h"
#include "engine/world/World.h"

namespace hc {

class Animator;

class AnimatorSystem : public WorldSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Animation;
    static constexpr int kUnseenPosePeriod = 4;  // frames between poses of an unseen body

    // Advances each live animator, in the order they were enabled, by `dt` scaled seconds.
    void Animate(World& world, float dt) override;

  private:
    std::vector<Ref<Animator>> animators_;  // this step's, kept so that a step allocates nothing
};

}  // namespace hc
