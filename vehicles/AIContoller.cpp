#include "vehicles/AIContoller.h"

#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"
#include "vehicles/PlayerCamera.h"
#include "vehicles/VehicleCamera.h"

namespace hc {

Ref<AIContoller> AIContoller::manager_;

void AIContoller::Reflect(TypeBuilder<AIContoller>& b) {
    b.Base<Component>()
        .Field("vehicleCamera", &AIContoller::vehicleCamera)
        .Field("playerCamera", &AIContoller::playerCamera)
        .State("player", &AIContoller::player);
}

AIContoller* AIContoller::manager() {
    return FindSingleton(manager_);
}

void AIContoller::OnCreate() {
    manager_ = this;
    if (PlayerCamera* cam = playerCamera.get()) player = &cam->transform();
}

}  // namespace hc
