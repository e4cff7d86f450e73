/*
 * Enters the engine's types in the one shared registry, where code such as core/VehicleDriving.cpp
 * can look them up by name. Most are listed here directly, while navigation and UI types are
 * entered by their own functions, called from the same list. A component type added to the engine
 * needs a line here or in one of those two functions.
 */
#include "engine/Register.h"

#include "engine/anim/Animator.h"
#include "engine/anim/RagdollController.h"
#include "engine/audio/AudioSource.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/Collider.h"
#include "engine/physics/FallLimit.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/MeshRenderer.h"
#include "engine/sdk/HouseAdPanel.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/ui/Widgets.h"

namespace hc {

void RegisterEngineComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<SceneObject>();
    r.Of<Transform>();
    r.Of<AudioSource>();
    r.Of<BoxCollider>();
    r.Of<SphereCollider>();
    r.Of<CapsuleCollider>();
    r.Of<MeshCollider>();
    r.Of<MeshRenderer>();
    r.Of<BlobShadow>();
    r.Of<Camera>();
    r.Of<Light>();
    r.Of<SceneLighting>();
    r.Of<ParticleSystem>();
    r.Of<LineRenderer>();
    r.Of<BeamEffect>();
    r.Of<RigidBody>();
    r.Of<PhysicsWheel>();
    r.Of<FallLimit>();
    r.Of<Animator>();
    r.Of<RagdollController>();
    RegisterNavComponents();
    r.Of<TimelinePlayer>();
    RegisterUiComponents();
    r.Of<HouseAdPanel>();
}

}  // namespace hc
