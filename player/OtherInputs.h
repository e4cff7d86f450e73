#pragma once
// The hero's input router. The powers never read controls themselves: once per frame this
// component samples the on-screen and platform controls and writes each power's input on the same
// hero object, where the power's own frame or physics-step logic picks it up. Its own fields are a
// copy of what it routed last. Put it before the powers on the hero so that their Update sees the
// input of the same frame.
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class GlidingSystem;
class GrappleSystem;
class LaserAttack;
class MeleeCombatSystem;
class WeaponManager;
class Input;
class WallCrawlingSystem;

class OtherInputs : public Component {
    HC_TYPE(OtherInputs)
  public:
    bool glide = false;                 // glide request: any movement input this frame
    bool grapple = false;               // "Fire1" pressed this frame
    bool cancleWithJumpButton = false;  // "Jump" pressed this frame: cancels grapple and crawl
    Vec3 wallCrawlMove{0, 0, 0};        // raw crawl move (horizontal, 0, vertical)
    float switchWeapon = 0;             // "Mouse ScrollWheel" value
    bool startLaser = false;            // "Fire2" held
    bool meleeAttack = false;           // "Fire3" held

    static void Reflect(TypeBuilder<OtherInputs>& b);

    void Start() override;
    void Update() override;

    // Samples the controls into the copies above and writes them to the powers.
    void Route(const Input& in);

  private:
    // The powers on the same hero, looked up once at start.
    Ref<GlidingSystem> glidingSystem;
    Ref<GrappleSystem> grappleSystem;
    Ref<WallCrawlingSystem> wallCrawling;
    Ref<LaserAttack> laserAttack;
    Ref<MeleeCombatSystem> meleeCombatSystem;
    Ref<WeaponManager> weaponManager;
};

}  // namespace hc
