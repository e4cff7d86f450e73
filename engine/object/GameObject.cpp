/*
 * Owns a game object's components and passes active state down the transform tree. SetActive and a
 * parent's change both end in UpdateActiveInHierarchy, which stores the combined state and has the
 * world refresh the components where it changed. Objects in a dormant scene, or in none, keep
 * their flags current without a refresh.
 */
#include "engine/object/GameObject.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/world/World.h"

namespace hc {

// The transform goes straight into slot 0 without AddComponent, so no refresh runs for it here;
// transform_ is a plain pointer to that entry.
GameObject::GameObject(World& world, Scene* scene, std::string n)
    : name(std::move(n)), world_(&world), scene_(scene) {
    auto t = std::unique_ptr<Transform>(new Transform());
    t->gameObject_ = this;
    t->type_ = TypeRegistry::Get().Of<Transform>();
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Components go before the transform they may look at.
    while (components_.size() > 1) components_.pop_back();
    components_.clear();
}

GameObject* GameObject::Create(const std::string& name) { return World::Current()->CreateObject(name); }

GameObject* GameObject::FindWithTag(std::string_view tag) {
    World* w = World::Current();
    return w ? w->FindWithTag(tag) : nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    World* w = World::Current();
    return w ? w->FindGameObjectsWithTag(tag) : std::vector<GameObject*>{};
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    World* w = World::Current();
    return w ? w->Find(nameOrPath) : nullptr;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_->parent();
    // A root counts as having an active parent. Under an inactive parent, SetActive(true) only
    // records the flag, since the combined state stays false.
    UpdateActiveInHierarchy(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    bool changed = now != activeInHierarchy_;
    activeInHierarchy_ = now;
    // Index and size are read afresh on each pass, so the loop stays valid if a refresh adds
    // components.
    if (changed && scene_ && !scene_->dormant)
        for (size_t i = 0; i < components_.size(); ++i) world_->RefreshComponent(*components_[i]);
    for (size_t i = 0; i < transform_->children().size(); ++i)
        transform_->children()[i]->gameObject().UpdateActiveInHierarchy(now);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create) {
        Log::Error("Cannot add component '{}' to '{}': not a creatable component type", type.name, name);
        return nullptr;
    }
    return AddComponent(type.create(), &type);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c, const TypeInfo* type) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    raw->type_ = type;
    components_.push_back(std::move(c));
    // Owner and type are set before this call, because hooks run by a refresh may use them.
    if (scene_ && !scene_->dormant) world_->RefreshComponent(*raw);
    return raw;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    // Components added without a type are passed over; the first match in list order wins.
    for (auto& c : components_)
        if (c->type() && c->type()->IsA(type)) return c.get();
    return nullptr;
}

void GameObject::RemoveComponentNow(Component* c) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    if (it != components_.end()) components_.erase(it);
}

std::string GameObject::path() const {
    std::vector<const GameObject*> chain;
    // For C under B under A the chain holds C, B, A; walking it backwards gives "/A/B/C".
    for (const Transform* t = transform_; t; t = t->parent()) chain.push_back(&t->gameObject());
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        out += '/';
        out += (*it)->name;
    }
    return out;
}

}  // namespace hc

namespace hc {
void GameObject::Reflect(TypeBuilder<GameObject>& b) { b.Method("SetActive", &GameObject::SetActive); }
}  // namespace hc
