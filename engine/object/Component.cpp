#include "engine/object/Component.h"

#include "engine/object/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/world/World.h"

namespace hc {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }
const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

void Behaviour::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    GameObject& g = gameObject();
    if (g.scene() && !g.scene()->dormant) world().RefreshComponent(*this);
}

RoutineHandle Behaviour::StartRoutine(Routine r) { return world().StartRoutine(this, std::move(r)); }
void Behaviour::StopRoutine(RoutineHandle h) { world().StopRoutine(h); }
void Behaviour::StopAllRoutines() { world().StopAllRoutines(this); }

}  // namespace hc

#include "engine/reflect/TypeRegistry.h"

namespace hc {
void Behaviour::Reflect(TypeBuilder<Behaviour>& b) {
    b.Base<Component>().Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled);
}
}  // namespace hc
