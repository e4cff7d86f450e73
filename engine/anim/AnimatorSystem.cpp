#include "engine/anim/AnimatorSystem.h"

#include "engine/anim/Animator.h"
#include "engine/world/Viewer.h"

namespace hc {

void AnimatorSystem::Animate(World& world, float dt) {
    // Held weakly and checked again before each step: an animator's callbacks may switch off or
    // destroy other animators, or enable new ones (those start next frame).
    animators_.clear();
    for (Animator* a : world.Live<Animator>()) animators_.emplace_back(a);
    const Viewer viewer = Viewer::Of(world);
    const auto frame = static_cast<std::uint64_t>(world.time().frame);
    for (const Ref<Animator>& r : animators_)
        if (Animator* a = r.get(); a && a->isLive()) {
            // Unseen bodies take their turns spread over the frames, not all at once.
            const bool pose = viewer.MaySee(a->transform().position()) ||
                              (frame + a->sceneObject().id()) % kUnseenPosePeriod == 0;
            a->Animate(dt, pose);
        }
}

}  // namespace hc
