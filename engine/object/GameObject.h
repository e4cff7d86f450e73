#pragma once
// A named thing in a scene: one Transform plus any number of components, a tag and a layer.
// Create game objects through World::CreateObject (or GameObject::Create for the current world).
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Transform.h"

namespace hc {

class Scene;
class World;
struct TypeInfo;

class GameObject final : public Object {
    HC_TYPE(GameObject)
public:
    static void Reflect(TypeBuilder<GameObject>& b);
    ~GameObject() override;

    // New active root object in the current world's active scene.
    static GameObject* Create(const std::string& name = "GameObject");
    // First object with the tag among active objects of the loaded scenes; null when none.
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    // Active object by name, or by path "/A/B" from a scene root.
    static GameObject* Find(std::string_view nameOrPath);

    std::string name;
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer = 0;

    Transform& transform() const { return *transform_; }
    World& world() const { return *world_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Switches the object (and so its children) on or off; calls OnEnable/OnDisable (and Awake the
    // first time) on the components concerned.
    void SetActive(bool active);
    // Sets the flag without any lifecycle; only for objects that are not live yet (copies).
    void SetActiveSelfSilently(bool a) { activeSelf_ = a; }

    // Adds a component of a registered type; Awake/OnEnable run at once when the object is active.
    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(std::make_unique<T>(), TypeOf<T>()));
    }
    Component* AddComponent(const TypeInfo& type);
    Component* AddComponent(std::unique_ptr<Component> c, const TypeInfo* type);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
        return out;
    }
    // Depth first, this object first; inactive objects only when includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitTree(includeInactive, [&](const GameObject& g) {
            if (!found) found = g.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitTree(includeInactive, [&](const GameObject& g) {
            for (auto* c : g.GetComponents<T>()) out.push_back(c);
            return true;
        });
        return out;
    }
    // This object, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->parent())
            if (auto* p = t->gameObject().GetComponent<T>()) return p;
        return nullptr;
    }
    Component* GetComponent(const TypeInfo& type) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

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
    GameObject(World& world, Scene* scene, std::string name);
    void UpdateActiveInHierarchy(bool parentActive);
    void RemoveComponentNow(Component* c);

    std::string tag_ = "Untagged";
    World* world_ = nullptr;
    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    size_t worldIndex_ = 0;  // slot in the world's object list
};

template <class Fn>
bool GameObject::VisitTree(bool includeInactive, Fn&& fn) const {
    if (!includeInactive && !activeInHierarchy_) return true;
    if (!fn(*this)) return false;
    for (Transform* c : transform_->children())
        if (!c->gameObject().VisitTree(includeInactive, fn)) return false;
    return true;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

}  // namespace hc

#include "engine/reflect/TypeRegistry.h"

namespace hc {
template <class T>
const TypeInfo* GameObject::TypeOf() {
    return TypeRegistry::Get().Of<T>();
}
}  // namespace hc
