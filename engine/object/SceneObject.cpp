/*
 * Builds scene objects, owns their components and tells the world about additions, tag changes and
 * layer changes. Add links a component to its object, reports it to the world and then asks for a
 * refresh, while SetActive recomputes the active state of the object and its subtree. Objects in a
 * dormant scene, or in none, keep their flags current but request no refresh.
 */
#include "engine/object/SceneObject.h"

#include <algorithm>
#include <utility>

#include "engine/log/Assert.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Scene.h"
#include "engine/world/World.h"

namespace hc {

// The transform enters slot 0 directly rather than through Add, so NoteAdded is not called for it
// and its hooks are not merged here.
SceneObject::SceneObject(World& world, Scene* scene, std::string n)
    : name(std::move(n)), world_(&world), scene_(scene) {
    auto t = std::unique_ptr<Transform>(new Transform());
    t->sceneObject_ = this;
    t->type_ = TypeRegistry::Get().Of<Transform>();
    transform_ = t.get();
    components_.push_back(std::move(t));
}

// The list is emptied in the body because ~Component reaches the world through this object, whose
// members must still be alive.
SceneObject::~SceneObject() {
    // Components go before the transform they may look at.
    while (components_.size() > 1) components_.pop_back();
    components_.clear();
}

void SceneObject::SetTag(std::string t) {
    if (t == tag_) return;
    // The world needs the former tag as well, and tag_ is overwritten before the call.
    std::string old = std::exchange(tag_, std::move(t));
    world_->NoteRetagged(*this, old);
}

SceneObject* SceneObject::Create(const std::string& name) {
    // Needs a current world; the lookups below return null or an empty list without one.
    return World::Current()->CreateObject(name);
}

SceneObject* SceneObject::FindTagged(std::string_view tag) {
    World* w = World::Current();
    return w ? w->FindTagged(tag) : nullptr;
}

std::vector<SceneObject*> SceneObject::FindAllTagged(std::string_view tag) {
    World* w = World::Current();
    return w ? w->FindAllTagged(tag) : std::vector<SceneObject*>{};
}

SceneObject* SceneObject::Find(std::string_view nameOrPath) {
    World* w = World::Current();
    return w ? w->Find(nameOrPath) : nullptr;
}

void SceneObject::SetActive(bool active) {
    if (switchedOn_ == active) return;
    switchedOn_ = active;
    Transform* p = transform_->parent();
    UpdateActiveInScene(p ? p->sceneObject().activeInScene() : true);
}

void SceneObject::UpdateActiveInScene(bool parentActive) {
    bool now = parentActive && switchedOn_;
    bool changed = now != activeInScene_;
    activeInScene_ = now;
    if (changed && scene_ && !scene_->dormant)
        for (size_t i = 0; i < components_.size(); ++i) world_->RefreshComponent(*components_[i]);
    // When this object is off, its descendants all become inactive, yet each keeps its own
    // switchedOn_ for when the parent returns.
    for (size_t i = 0; i < transform_->children().size(); ++i)
        transform_->children()[i]->sceneObject().UpdateActiveInScene(now);
}

Component* SceneObject::Add(const TypeInfo& type) {
    if (!type.create) {
        Log::Error("Cannot add component '{}' to '{}': not a creatable component type", type.name,
                   name);
        return nullptr;
    }
    return Add(type.create(), &type);
}

void ObjectLayer::Changed() {
    // Only objects that carry physics parts (or have them below) watch their transforms.
    if (owner_->transform().movesWatched()) owner_->world().NoteRelayered(*owner_);
}

Component* SceneObject::Add(std::unique_ptr<Component> c, const TypeInfo* type) {
    Component* raw = c.get();
    HC_ASSERT(raw && !raw->sceneObject_, "a component is added to exactly one object");
    raw->sceneObject_ = this;
    raw->type_ = type;
    // Without a type the overridden hooks are unknown, so all bits are set; a type with Update and
    // contact begin hooks adds 2 | 32 = 34.
    componentHooks_ |= type ? type->frameHooks : static_cast<uint8_t>(kAllHooks);
    components_.push_back(std::move(c));
    world_->NoteAdded(*raw);
    if (scene_ && !scene_->dormant) world_->RefreshComponent(*raw);
    return raw;
}

Component* SceneObject::Get(const TypeInfo& type) const {
    for (auto& c : components_)
        if (c->type() && c->type()->IsA(type)) return c.get();
    return nullptr;
}

void SceneObject::RemoveComponentNow(Component* c) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    // Erasing destroys the component, whose destructor then notifies the world; a pointer not in
    // the list is ignored.
    if (it != components_.end()) components_.erase(it);
}

std::string SceneObject::path() const {
    std::vector<const SceneObject*> chain;
    // Collected from this object up to the root, then read in reverse so the root comes first.
    for (const Transform* t = transform_; t; t = t->parent()) chain.push_back(&t->sceneObject());
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        out += '/';
        out += (*it)->name;
    }
    return out;
}

}  // namespace hc

namespace hc {
void SceneObject::Reflect(TypeBuilder<SceneObject>& b) {
    b.Method("SetActive", &SceneObject::SetActive);
}
}  // namespace hc
