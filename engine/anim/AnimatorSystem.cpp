#include "engine/anim/AnimatorSystem.h"

#include "engine/anim/Animator.h"

namespace hc {

void AnimatorSystem::Animate(World& world, float dt) {
    // Held weakly and checked again before each step: an animator's callbacks may switch off or
    // destroy other animators, or enable new ones (those start next frame).
    animators_.clear();
    for (Animator* a : world.Live<Animator>()) animators_.emplace_back(a);
    for (const Ref<Animator>& r : animators_)
        if (Animator* a = r.get(); a && a->isLive()) a->Animate(dt);
}

}  // namespace hc
