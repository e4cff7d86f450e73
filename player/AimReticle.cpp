#include "player/AimReticle.h"

#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/ui/Widgets.h"
#include "engine/world/World.h"
#include "player/GrappleSystem.h"

namespace hc {

void AimReticle::Reflect(TypeBuilder<AimReticle>& b) {
    b.Base<Component>()
        .Field("grappleSystem", &AimReticle::grappleSystem)
        .Field("readyColor", &AimReticle::readyColor)
        .Field("idleColor", &AimReticle::idleColor)
        .State("onTarget", &AimReticle::onTarget);
}

// After the camera has moved this frame, so the mark tells about the view the player sees.
void AimReticle::AfterUpdate() {
    if (!grappleSystem)
        if (SceneObject* hero = world().FindTagged("Player"))
            grappleSystem = hero->Get<GrappleSystem>();
    RayHit hit;
    GrappleSystem* grapple = grappleSystem.get();
    onTarget = grapple && grapple->isLive() && grapple->AimHit(hit);
    for (Image* img : sceneObject().FindAllInChildren<Image>())
        img->color = onTarget ? readyColor : idleColor;
}

}  // namespace hc
