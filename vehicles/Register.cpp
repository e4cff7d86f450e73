#include "vehicles/Register.h"

#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidModel.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "vehicles/GameControl.h"
#include "vehicles/PlayerCamera.h"
#include "vehicles/ThirdPersonCharacter.h"
#include "vehicles/ThirdPersonUserControl.h"
#include "vehicles/VehicleCamera.h"

namespace hc {

void RegisterVehicleComponents() {
    auto& r = TypeRegistry::Get();
    // The engine parts a walking body and its cameras are built from.
    r.Of<RigidBody>();
    r.Of<CapsuleCollider>();
    r.Of<Animator>();
    r.Of<HumanoidModel>();
    r.Of<AudioSource>();
    r.Of<Camera>();
    r.Of<Light>();
    r.Of<SceneLighting>();

    r.Of<GameControl>();
    r.Of<ThirdPersonCharacter>();
    r.Of<ThirdPersonUserControl>();
    r.Of<PlayerCamera>();
    r.Of<VehicleCamera>();
}

}  // namespace hc
