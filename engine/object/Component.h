#pragma once
// Components live on game objects. Behaviours add the enabled switch and the lifecycle hooks the
// frame loop calls: Awake, OnEnable, Start, FixedUpdate, Update, LateUpdate, OnDisable, OnDestroy,
// trigger and collision callbacks, animator hooks and OnGUI.
#include <string>

#include "engine/object/Object.h"
#include "engine/reflect/TypeName.h"
#include "engine/routine/Routine.h"

namespace hc {

class GameObject;
class Transform;
class World;
struct TypeInfo;
class Collider;
struct Collision;

template <class T>
class TypeBuilder;

class Component : public Object {
    HC_TYPE(Component)
public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    World& world() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    // Reflection type of the concrete class (set when created through the registry or AddComponent).
    const TypeInfo* type() const { return type_; }
    // Awake has run (the object has been active in the hierarchy at least once).
    bool awoken() const { return awoken_; }

    template <class T>
    T* GetComponent() const;

    // Lifecycle hooks; all empty by default.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnAnimatorMove() {}
    // A component that moves the body itself from the animator's root motion returns true; the
    // animator then leaves the transform alone and only calls OnAnimatorMove.
    virtual bool HandlesAnimatorMove() const { return false; }
    virtual void OnAnimatorIK(int /*layer*/) {}
    virtual void OnGUI() {}

    // Whether this component takes part in the lifecycle when its object is active. Only
    // behaviours can be switched off; plain components are always enabled.
    virtual bool enabledSelf() const { return true; }
    // Active object and enabled component.
    bool isActiveAndEnabled() const { return live_; }

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable delivered, OnDisable not yet
    bool startQueued_ = false;
    size_t liveIndex_ = 0;  // slot in the world's live list while live
};

class Behaviour : public Component {
    HC_TYPE(Behaviour)
public:
    static void Reflect(TypeBuilder<Behaviour>& b);
    bool enabledSelf() const override { return enabled_; }
    bool enabled() const { return enabled_; }
    // Switching a behaviour on or off calls OnEnable / OnDisable when its object is active.
    void SetEnabled(bool e);
    void set_enabled(bool e) { SetEnabled(e); }

    // Starts a routine owned by this behaviour; it runs at once up to its first wait. It ends when
    // this behaviour's object is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine r);
    void StopRoutine(RoutineHandle h);
    void StopAllRoutines();

private:
    friend class World;
    bool enabled_ = true;
};

}  // namespace hc
