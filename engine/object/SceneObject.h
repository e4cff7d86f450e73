#pragma once
// A named thing in a scene: one Transform plus any number of components, a tag and a layer.
// Create game objects through World::CreateObject (or SceneObject::Create for the current world).
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Transform.h"

namespace hc {

class Scene;
class World;
struct TypeInfo;

// An object's layer (0..31, default 0). Reads and assigns as an int; a change is noted in the
// world, so that the physics world hears of it without looking at every object each step.
class ObjectLayer {
  public:
    operator int() const { return value_; }
    ObjectLayer& operator=(int v) {
        if (v != value_) {
            value_ = v;
            Changed();
        }
        return *this;
    }
    ObjectLayer& operator=(const ObjectLayer& o) { return *this = o.value_; }

  private:
    friend class SceneObject;
    explicit ObjectLayer(SceneObject& owner) : owner_(&owner) {}
    ObjectLayer(const ObjectLayer&) = delete;
    void Changed();
    SceneObject* owner_;
    int value_ = 0;
};

class SceneObject final : public Object {
    HC_TYPE(SceneObject)
  public:
    static void Reflect(TypeBuilder<SceneObject>& b);
    ~SceneObject() override;

    // New active root object in the current world's active scene.
    static SceneObject* Create(const std::string& name = "SceneObject");
    // First object with the tag among active objects of the loaded scenes; null when none.
    static SceneObject* FindTagged(std::string_view tag);
    static std::vector<SceneObject*> FindAllTagged(std::string_view tag);
    // Active object by name, or by path "/A/B" from a scene root.
    static SceneObject* Find(std::string_view nameOrPath);

    std::string name;
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t);
    bool HasTag(std::string_view t) const { return tag_ == t; }
    ObjectLayer layer{*this};

    Transform& transform() const { return *transform_; }
    World& world() const { return *world_; }
    Scene* scene() const { return scene_; }
    // Place in the world's object list: objects made earlier come first.
    size_t worldIndex() const { return worldIndex_; }

    bool switchedOn() const { return switchedOn_; }
    bool activeInScene() const { return activeInScene_; }
    // Switches the object (and so its children) on or off; calls OnSwitchOn/OnSwitchOff (and
    // OnCreate the first time) on the components concerned.
    void SetActive(bool active);
    // Sets the flag without any lifecycle; only for objects that are not live yet (copies).
    void SetSwitchedOnSilently(bool a) { switchedOn_ = a; }

    // Adds a component of a registered type; OnCreate/OnSwitchOn run at once when the object is
    // active.
    template <class T>
    T* Add() {
        return static_cast<T*>(Add(std::make_unique<T>(), TypeOf<T>()));
    }
    Component* Add(const TypeInfo& type);
    Component* Add(std::unique_ptr<Component> c, const TypeInfo* type);

    template <class T>
    T* Get() const {
        for (auto& c : components_)
            if (auto* p = As<T>(c.get())) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* p = As<T>(c.get())) out.push_back(p);
        return out;
    }
    // `c` as a T, or null. A type nothing derives from is told by its exact type alone, which is
    // far cheaper than a cast that searches the class tree of every component it passes.
    template <class T>
    static T* As(Component* c) {
        if constexpr (std::is_final_v<T>)
            return c && typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }
    // Depth first, this object first; inactive objects only when includeInactive.
    template <class T>
    T* FindInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitTree(includeInactive, [&](const SceneObject& g) {
            if (!found) found = g.Get<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindAllInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitTree(includeInactive, [&](const SceneObject& g) {
            for (auto* c : g.GetAll<T>()) out.push_back(c);
            return true;
        });
        return out;
    }
    // This object, then its ancestors.
    template <class T>
    T* FindInParents() const {
        for (const Transform* t = transform_; t; t = t->parent())
            if (auto* p = t->sceneObject().Get<T>()) return p;
        return nullptr;
    }
    Component* Get(const TypeInfo& type) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // FrameHook bits of every component this object has had: a caller that wants one hook
    // passes over an object without it at once (a removed component may leave its bits).
    uint8_t componentHooks() const { return componentHooks_; }

    // "/Root/Child/Leaf" from the scene root.
    std::string path() const;

    // Calls `fn` on this object and its descendants (depth first) while it returns true.
    template <class Fn>
    bool VisitTree(bool includeInactive, Fn&& fn) const;

    template <class T>
    static const TypeInfo* TypeOf();

  private:
    friend class World;
    friend class Scene;
    friend class SceneReader;
    friend class Transform;
    SceneObject(World& world, Scene* scene, std::string name);
    void UpdateActiveInScene(bool parentActive);
    void RemoveComponentNow(Component* c);

    std::string tag_;  // empty: no tag
    World* world_ = nullptr;
    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool switchedOn_ = true;
    bool activeInScene_ = false;
    size_t worldIndex_ = 0;  // slot in the world's object list
    uint8_t componentHooks_ = 0;
};

template <class Fn>
bool SceneObject::VisitTree(bool includeInactive, Fn&& fn) const {
    if (!includeInactive && !activeInScene_) return true;
    if (!fn(*this)) return false;
    for (Transform* c : transform_->children())
        if (!c->sceneObject().VisitTree(includeInactive, fn)) return false;
    return true;
}

template <class T>
T* Component::Get() const {
    return sceneObject_->Get<T>();
}

}  // namespace hc

#include "engine/reflect/TypeRegistry.h"

namespace hc {
template <class T>
const TypeInfo* SceneObject::TypeOf() {
    return TypeRegistry::Get().Of<T>();
}
}  // namespace hc
