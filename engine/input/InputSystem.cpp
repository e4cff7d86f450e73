#include "engine/input/InputSystem.h"

#include "engine/object/SceneObject.h"

namespace hc {

void InputSystem::BeginFrame(World& w) {
    if (script_) script_->ApplyFrame(static_cast<int>(w.time().frame), input_, &walking_);
    if (walking_.active()) SteerWalk(w);
    input_.BeginFrame(w.time().realFrameTime);
}

void InputSystem::SteerWalk(World& w) {
    const SceneObject* hero = w.FindTagged("Player");
    if (!hero) return;  // nobody to walk yet: the walk waits
    // Without a camera the axes are the world's own: forward is +Z, right is +X.
    Vec3 forward = math::kForward, right = math::kRight;
    if (const SceneObject* cam = w.FindTagged("MainCamera")) {
        forward = cam->transform().forward();
        right = cam->transform().right();
    }
    const ScriptWalk& walk = walking_.walk();
    const Vec2 stick = walking_.Steer(hero->transform().position(), forward, right);
    if (!walking_.active()) {  // the last point is reached: the stick is let go
        input_.ClearAxis(walk.sideAxis);
        input_.ClearAxis(walk.forwardAxis);
        return;
    }
    input_.SetAxis(walk.sideAxis, stick.x);
    input_.SetAxis(walk.forwardAxis, stick.y);
}

Input& InputSystem::Current() {
    static Input none;  // no world: an input that never reports anything
    World* w = World::Current();
    return w ? Of(*w) : none;
}

}  // namespace hc
