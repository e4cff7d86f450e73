#include "vehicles/ThirdPersonUserControl.h"

#include "engine/ui/Joystick.h"
#include "missions/GameplayUIHandler.h"

#include "engine/anim/Animator.h"
#include "engine/input/InputSystem.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/Camera.h"
#include "engine/world/Time.h"
#include "vehicles/GameControl.h"
#include "vehicles/ThirdPersonCharacter.h"

namespace hc {

void ThirdPersonUserControl::Reflect(TypeBuilder<ThirdPersonUserControl>& b) {
    b.Base<Component>()
        .State("m_Character", &ThirdPersonUserControl::m_Character)
        .State("m_Cam", &ThirdPersonUserControl::m_Cam)
        .State("m_CamForward", &ThirdPersonUserControl::m_CamForward)
        .State("m_Move", &ThirdPersonUserControl::m_Move)
        .State("m_Jump", &ThirdPersonUserControl::m_Jump)
        .State("isSprinting", &ThirdPersonUserControl::isSprinting)
        .State("animator", &ThirdPersonUserControl::animator)
        .State("h", &ThirdPersonUserControl::h)
        .State("v", &ThirdPersonUserControl::v);
}

void ThirdPersonUserControl::Start() {
    animator = Get<Animator>();
    if (Camera* cam = Camera::Main()) {
        m_Cam = &cam->transform();
    } else {
        Log::Warning(
            "Warning: no main camera found. Third person character needs a Camera tagged "
            "\"MainCamera\", for camera-relative controls.");
    }
    m_Character = Get<ThirdPersonCharacter>();
}

namespace {

// The HUD's on-foot stick, counted twice as the touch controls want; zero without a HUD.
Vec2 HudStick() {
    GameplayUIHandler* hud = GameplayUIHandler::Instance();
    const Joystick* stick = hud ? hud->playerJoystick.get() : nullptr;
    return stick ? 2.0f * stick->Direction() : Vec2(0, 0);
}

}  // namespace

void ThirdPersonUserControl::Update() {
    // A press while the game is paused (say Enter or the pad's A on the pause panel) is not kept
    // for the first step after it.
    if (m_Jump || Time::timeScale() == 0) return;
    const Input& in = InputSystem::Current();
    switch (GameControl::CurrentMode()) {
        // Both modes take the on-screen JUMP as well as the platform's "Jump" (the virtual
        // button follows it): a mouse player can click it, a touch player tap it.
        case ControlMode::simple:
        case ControlMode::touch:
            m_Jump = in.VirtualPressed("Jump");
            break;
    }
}

void ThirdPersonUserControl::PhysicsStep() {
    const Input& in = InputSystem::Current();
    bool crouch = false;
    const Animator* anim = animator.get();
    // Sprinting with a weapon in hand is refused; the normal controls apply instead.
    isSprinting = in.VirtualHeld("Sprint") && !(anim && anim->GetBool("isHoldingWeapon"));
    if (isSprinting) {
        h = 0;
        v = 1;
    } else {
        switch (GameControl::CurrentMode()) {
            // Keys and pad, or the virtual joystick axes; the HUD's stick drives both (dragged
            // with the mouse or a finger).
            case ControlMode::simple:
                h = in.Axis("Horizontal") + HudStick().x;
                v = in.Axis("Vertical") + HudStick().y;
                break;
            case ControlMode::touch:
                h = in.VirtualAxis("HorizontalJoystick") + HudStick().x;
                v = in.VirtualAxis("VerticalJoystick") + HudStick().y;
                break;
        }
        crouch = in.KeyHeld("c");
    }

    if (const Transform* cam = m_Cam.get()) {
        m_CamForward = math::Normalize(Vec3{cam->forward().x, 0, cam->forward().z});
        m_Move = v * m_CamForward + h * cam->right();
    } else {
        m_Move = v * math::kForward + h * math::kRight;
    }

    if (ThirdPersonCharacter* character = m_Character.get(); character && character->enabled())
        character->Move(m_Move, crouch, m_Jump, isSprinting, true, false);
    m_Jump = false;
}

}  // namespace hc
