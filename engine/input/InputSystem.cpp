#include "engine/input/InputSystem.h"

namespace hc {

void InputSystem::BeginFrame(World& w) {
    if (script_) script_->ApplyFrame(static_cast<int>(w.time().frame), input_);
    input_.BeginFrame(w.time().realFrameTime);
}

Input& InputSystem::Current() {
    static Input none;  // no world: an input that never reports anything
    World* w = World::Current();
    return w ? Of(*w) : none;
}

}  // namespace hc
