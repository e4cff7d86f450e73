/*
 * Forwards a component's queries and routine requests to its owning scene object and, through
 * that, to the world. The accessors dereference the owner pointer unchecked, so they work only
 * once a scene object has taken the component in.
 */
#include "engine/object/Component.h"

#include "engine/object/SceneObject.h"
#include "engine/scene/Scene.h"
#include "engine/world/World.h"

namespace hc {

Component::~Component() {
    // A component never added to an object has no owner, and so no world to tell.
    if (sceneObject_) world().NoteRemoved(*this);
}

Transform& Component::transform() const {
    return sceneObject_->transform();
}
World& Component::world() const {
    return sceneObject_->world();
}
const std::string& Component::name() const {
    return sceneObject_->name;
}
const std::string& Component::tag() const {
    return sceneObject_->tag();
}
bool Component::HasTag(std::string_view t) const {
    return sceneObject_->HasTag(t);
}

void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    SceneObject& g = sceneObject();
    // In a dormant scene only the flag changes; no refresh is requested.
    if (g.scene() && !g.scene()->dormant) world().RefreshComponent(*this);
}

RoutineHandle Component::StartRoutine(Routine r) {
    return world().StartRoutine(this, std::move(r));
}
void Component::StopRoutine(RoutineHandle h) {
    world().StopRoutine(h);
}
void Component::StopAllRoutines() {
    world().StopAllRoutines(this);
}

}  // namespace hc

#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {
void Component::Reflect(TypeBuilder<Component>& b) {
    b.Property("enabled", &Component::enabled, &Component::SetEnabled);
}
}  // namespace hc
