/*
 * Reads the current input once per frame, merges the HUD stick into the platform axes and pushes
 * the results into the powers through their setters. Route first fills this component's own fields
 * and then passes those same values on, so the reflected state shows what the powers were given.
 * The setters run every frame, also with false or zero, which is how letting go of a button
 * reaches a power.
 */
#include "player/OtherInputs.h"

#include "engine/input/InputSystem.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/ui/Joystick.h"
#include "missions/GameplayUIHandler.h"
#include "player/GlidingSystem.h"
#include "player/GrappleSystem.h"
#include "player/LaserAttack.h"
#include "player/MeleeCombatSystem.h"
#include "player/WallCrawlingSystem.h"
#include "weapons/WeaponManager.h"

namespace hc {

void OtherInputs::Reflect(TypeBuilder<OtherInputs>& b) {
    b.Base<Component>()
        .State("glide", &OtherInputs::glide)
        .State("grapple", &OtherInputs::grapple)
        .State("cancleWithJumpButton", &OtherInputs::cancleWithJumpButton)
        .State("wallCrawlMove", &OtherInputs::wallCrawlMove)
        .State("switchWeapon", &OtherInputs::switchWeapon)
        .State("startLaser", &OtherInputs::startLaser)
        .State("meleeAttack", &OtherInputs::meleeAttack)
        .State("grappleSystem", &OtherInputs::grappleSystem)
        .State("wallCrawling", &OtherInputs::wallCrawling)
        .State("glidingSystem", &OtherInputs::glidingSystem)
        .State("laserAttack", &OtherInputs::laserAttack)
        .State("meleeCombatSystem", &OtherInputs::meleeCombatSystem)
        .State("weaponManager", &OtherInputs::weaponManager);
}

void OtherInputs::Start() {
    glidingSystem = Get<GlidingSystem>();
    grappleSystem = Get<GrappleSystem>();
    wallCrawling = Get<WallCrawlingSystem>();
    laserAttack = Get<LaserAttack>();
    meleeCombatSystem = Get<MeleeCombatSystem>();
    weaponManager = Get<WeaponManager>();
}

void OtherInputs::Update() {
    Route(InputSystem::Current());
}

void OtherInputs::Route(const Input& in) {
    // A scene without the HUD or its stick still routes the platform axes.
    float jx = 0, jy = 0;
    if (GameplayUIHandler* hud = GameplayUIHandler::Instance())
        if (const Joystick* stick = hud->playerJoystick.get()) {
            jx = stick->Horizontal();
            jy = stick->Vertical();
        }
    // Not clamped: keyboard and stick together may reach 2.
    const float h = in.Axis("Horizontal") + jx;
    const float v = in.Axis("Vertical") + jy;
    // Read once so that grapple and crawl get the same cancel in one frame.
    const bool jump = in.VirtualPressed("Jump");

    // Opposite inputs cancel out: a key at 1 and the stick at -1 sum to 0 and ask for no glide.
    glide = v != 0 || h != 0;
    grapple = in.VirtualPressed("Fire1");
    cancleWithJumpButton = jump;
    // May be longer than 1; SetCrawlInput normalises it, so (2, 0, 0) ends up as (1, 0, 0).
    wallCrawlMove = Vec3(h, 0, v);
    // Held, not pressed: laser and punches stay requested for as long as the button is down, while
    // grapple and jump are requested on the press alone.
    startLaser = in.VirtualHeld("Fire2");
    meleeAttack = in.VirtualHeld("Fire3");
    switchWeapon = in.VirtualAxis("Mouse ScrollWheel");

    // A hero without one of these powers simply does not have it.
    if (GrappleSystem* g = grappleSystem.get()) g->SetGrappleInput(grapple, jump);
    if (WallCrawlingSystem* w = wallCrawling.get()) w->SetCrawlInput(wallCrawlMove, jump);
    if (GlidingSystem* g = glidingSystem.get()) g->SetGlideInput(glide);
    if (LaserAttack* l = laserAttack.get()) l->SetLaserInput(startLaser);
    if (MeleeCombatSystem* m = meleeCombatSystem.get()) m->SetMeleeAttackInput(meleeAttack);
    if (WeaponManager* w = weaponManager.get()) w->SetSwitchInput(switchWeapon);
}

}  // namespace hc
