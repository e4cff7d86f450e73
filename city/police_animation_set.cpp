/*
 * Starts the animator state named by m_animation when the component starts; a missing Animator is
 * reported by the reflection check and again in Start.
 */
#include "city/police_animation_set.h"

#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"

namespace hc {

void police_animation_set::Reflect(TypeBuilder<police_animation_set>& b) {
    b.Check([](const police_animation_set& p, std::vector<std::string>& faults) {
        if (!p.Get<Animator>()) faults.push_back("needs an Animator on the same object");
    });
    b.Base<Component>().Field("m_animation", &police_animation_set::m_animation);
}

void police_animation_set::Start() {
    Animator* animator = Get<Animator>();
    if (!animator) {
        Log::Warning("{}: police_animation_set needs an Animator on the same object",
                     sceneObject().path());
        // With nothing to play on, Start ends here after the warning, before animator is
        // dereferenced.
        return;
    }
    animator->Play(m_animation);
}

}  // namespace hc
