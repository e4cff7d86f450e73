/*
 * Registers the engine's component types with the TypeRegistry, then calls the registration
 * function of each game module that is built in. The same HC_HAS_ macro guards a module's include
 * and its call, so a build without the module needs neither its header nor its function.
 */
#include "app/Runner.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidModel.h"
#include "engine/anim/RagdollController.h"
#include "engine/nav/NavComponents.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Widgets.h"

#if HC_HAS_CORE
#include "core/Register.h"
#endif
#if HC_HAS_MISSIONS
#include "missions/Register.h"
#endif
#if HC_HAS_FRONTEND
#include "frontend/Register.h"
#endif
#if HC_HAS_CITY
#include "city/Register.h"
#endif
#if HC_HAS_VEHICLES
#include "vehicles/Register.h"
#endif
#if HC_HAS_PLAYER
#include "player/Register.h"
#endif
#if HC_HAS_WEAPONS
#include "weapons/Register.h"
#endif
#if HC_HAS_ADS
#include "ads/Register.h"
#endif

namespace hc {

// A new engine component needs its own line here unless one of the grouped functions covers it; a
// new module needs two guarded blocks, the include above and the call below.
void RegisterAllComponents() {
    // Bound by reference so that the types go into the shared registry and not into a local copy.
    auto& r = TypeRegistry::Get();
    r.Of<SceneObject>();
    r.Of<Transform>();
    r.Of<AudioSource>();
    r.Of<BoxCollider>();
    r.Of<SphereCollider>();
    r.Of<CapsuleCollider>();
    r.Of<MeshCollider>();
    r.Of<MeshRenderer>();
    r.Of<Camera>();
    r.Of<Light>();
    r.Of<SceneLighting>();
    r.Of<ParticleSystem>();
    r.Of<LineRenderer>();
    r.Of<BeamEffect>();
    r.Of<RigidBody>();
    r.Of<PhysicsWheel>();
    r.Of<Animator>();
    r.Of<HumanoidModel>();
    r.Of<RagdollController>();
    // The navigation types, like the UI types below, are registered by a function of their own and
    // so are not listed one by one.
    RegisterNavComponents();
    r.Of<TimelinePlayer>();
    RegisterUiComponents();
#if HC_HAS_CORE
    // An undefined macro counts as 0 in #if, so a module whose macro is not set drops out without
    // a build error.
    RegisterCoreComponents();
#endif
#if HC_HAS_MISSIONS
    RegisterMissionComponents();
#endif
#if HC_HAS_FRONTEND
    RegisterFrontendComponents();
#endif
#if HC_HAS_CITY
    RegisterCityComponents();
#endif
#if HC_HAS_VEHICLES
    RegisterVehicleComponents();
#endif
#if HC_HAS_PLAYER
    RegisterPlayerComponents();
#endif
#if HC_HAS_WEAPONS
    RegisterWeaponComponents();
#endif
#if HC_HAS_ADS
    RegisterAdsComponents();
#endif
}

}  // namespace hc
