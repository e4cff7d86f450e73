/*
 * Adds the player component types to the shared TypeRegistry, where other code can find them by
 * name, and holds the reflection of FixedTouchField. It has to run before anything looks one of
 * these types up.
 */
#include "player/Register.h"

#include "engine/reflect/TypeBuilder.h"
#include "player/AimReticle.h"
#include "player/ButtonEventsAssign.h"
#include "player/FixedTouchField.h"
#include "player/GlidingSystem.h"
#include "player/GrappleSystem.h"
#include "player/GrapplingRope.h"
#include "player/LaserAttack.h"
#include "player/MeleeCombatSystem.h"
#include "player/OtherInputs.h"
#include "player/PlayerHealthManager.h"
#include "player/VirtualInputButton.h"
#include "player/WallCrawlingSystem.h"

namespace hc {

void RegisterPlayerComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<OtherInputs>();
    r.Of<GrappleSystem>();
    r.Of<GrapplingRope>();
    r.Of<WallCrawlingSystem>();
    r.Of<FixedTouchField>();
    r.Of<ButtonEventsAssign>();
    r.Of<VirtualInputButton>();
    // WallCrawlingSystem looks this type up by its name in Start; without the entry it has no
    // glider to switch off during a crawl.
    r.Of<GlidingSystem>();
    r.Of<PlayerEffects>();
    r.Of<IK>();
    r.Of<PlayerHealthManager>();
    r.Of<MeleeCombatSystem>();
    r.Of<LaserAttack>();
    r.Of<AimReticle>();
}

void FixedTouchField::Reflect(TypeBuilder<FixedTouchField>& b) {
    b.Base<Component>()
        .State("TouchDist", &FixedTouchField::TouchDist)
        .State("PointerOld", &FixedTouchField::PointerOld)
        .State("PointerId", &FixedTouchField::PointerId)
        .State("Pressed", &FixedTouchField::Pressed);
}

}  // namespace hc
