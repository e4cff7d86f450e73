#include "app/Runner.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/WheelCollider.h"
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

namespace hc {

void RegisterAllComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<GameObject>();
    r.Of<Transform>();
    r.Of<AudioSource>();
    r.Of<BoxCollider>();
    r.Of<SphereCollider>();
    r.Of<CapsuleCollider>();
    r.Of<MeshCollider>();
    r.Of<MeshRenderer>();
    r.Of<Camera>();
    r.Of<Light>();
    r.Of<RenderSettings>();
    r.Of<ParticleSystem>();
    r.Of<LineRenderer>();
    r.Of<BeamEffect>();
    r.Of<Rigidbody>();
    r.Of<WheelCollider>();
    RegisterUiComponents();
#if HC_HAS_CORE
    RegisterCoreComponents();
#endif
#if HC_HAS_MISSIONS
    RegisterMissionComponents();
#endif
#if HC_HAS_FRONTEND
    RegisterFrontendComponents();
#endif
}

}  // namespace hc
