/*
 * Alternates the glow of two lamps by swapping their emissive colours. Start finds the lamps and
 * remembers their colours, Update flips lit_ whenever the interval has passed, and Show writes the
 * result to the materials.
 */
#include "city/SirenLights.h"

#include "content/VehicleModel.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/world/World.h"

namespace hc {

void SirenLights::Reflect(TypeBuilder<SirenLights>& b) {
    b.Base<Component>().Field("interval", &SirenLights::interval);
}

void SirenLights::Start() {
    const auto* model = Get<VehicleModel>();
    const char* names[] = {"SirenRed", "SirenBlue"};
    for (size_t i = 0; i < lamps_.size(); ++i) {
        Transform* part = model ? model->Part(names[i]) : nullptr;
        auto* lamp = part ? part->sceneObject().Get<MeshRenderer>() : nullptr;
        if (!lamp) {
            Log::Warning("{}: SirenLights finds no \"{}\" (a police car's VehicleModel has them)",
                         sceneObject().path(), names[i]);
            continue;
        }
        lamps_[i] = lamp;
        // Must be read before the first Show, which blackens the unlit lamp and would lose its
        // colour.
        glow_[i] = lamp->material.emissive;
    }
    Show();
}

void SirenLights::Update() {
    clock_ += world().time().frameTime;
    // An interval of zero or less stops the alternation and leaves the current lamp lit.
    if (interval <= 0 || clock_ < interval) return;
    clock_ = 0;
    lit_ = 1 - lit_;
    Show();
}

void SirenLights::Show() {
    for (size_t i = 0; i < lamps_.size(); ++i)
        if (MeshRenderer* lamp = lamps_[i].get())
            lamp->material.emissive = static_cast<int>(i) == lit_ ? glow_[i] : Color::Black();
}

}  // namespace hc
