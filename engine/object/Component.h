#pragma once
// Components live on scene objects. Each one can be switched off (`enabled`) and gets the hooks the
// frame loop calls: created, switched on, Start, physics step, Update, after update, switched off,
// removed, trigger and contact callbacks, animator hooks and the immediate-mode overlay.
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/object/Object.h"
#include "engine/reflect/TypeName.h"
#include "engine/routine/Routine.h"

namespace hc {

class SceneObject;
class Transform;
class World;
struct TypeInfo;
class Collider;
struct Contact;

template <class T>
class TypeBuilder;

class Component : public Object {
    HC_TYPE(Component)
  public:
    ~Component() override;

    SceneObject& sceneObject() const { return *sceneObject_; }
    Transform& transform() const;
    World& world() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool HasTag(std::string_view t) const;

    // Reflection type of the concrete class (set when created through the registry or Add).
    const TypeInfo* type() const { return type_; }
    // OnCreate has run (the object has been active in the hierarchy at least once).
    bool created() const { return created_; }

    template <class T>
    T* Get() const;

    // Lifecycle hooks; all empty by default.
    virtual void OnCreate() {}
    virtual void OnSwitchOn() {}
    virtual void Start() {}
    virtual void PhysicsStep() {}
    virtual void Update() {}
    virtual void AfterUpdate() {}
    virtual void OnSwitchOff() {}
    virtual void OnRemove() {}
    virtual void OnTriggerBegin(Collider&) {}
    virtual void OnTriggerInside(Collider&) {}
    virtual void OnTriggerEnd(Collider&) {}
    virtual void OnContactBegin(const Contact&) {}
    virtual void OnContactStay(const Contact&) {}
    virtual void OnContactEnd(const Contact&) {}
    virtual void OnRootMotion() {}
    // A component that moves the body itself from the animator's root motion returns true; the
    // animator then leaves the transform alone and only calls OnRootMotion.
    virtual bool HandlesRootMotion() const { return false; }
    virtual void OnSolveIK(int /*layer*/) {}
    // A component that overrides OnSolveIK returns true; an animator whose object has none
    // skips the IK calls.
    virtual bool SolvesIK() const { return false; }
    virtual void DrawOverlay() {}

    static void Reflect(TypeBuilder<Component>& b);
    // Whether this component takes part in the lifecycle when its object is active.
    bool enabledSelf() const { return enabled_; }
    bool enabled() const { return enabled_; }
    // Switching a component on or off calls OnSwitchOn / OnSwitchOff when its object is active.
    void SetEnabled(bool e);
    void set_enabled(bool e) { SetEnabled(e); }

    // Starts a routine owned by this component; it runs at once up to its first wait. It ends when
    // this component's object is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine r);
    void StopRoutine(RoutineHandle h);
    void StopAllRoutines();
    // Active object and enabled component.
    bool isLive() const { return live_; }

  protected:
    Component() = default;

  private:
    friend class SceneObject;
    friend class World;
    SceneObject* sceneObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool created_ = false;
    bool started_ = false;
    bool live_ = false;  // OnSwitchOn delivered, OnSwitchOff not yet
    bool startQueued_ = false;
    uint64_t liveOrder_ = 0;  // when it last went live (the world's live lists are in this order)
    uint64_t addOrder_ = 0;   // when it was added to its object (0: not yet)
    bool enabled_ = true;
};

// The per-frame hooks a component type overrides. The frame calls a hook only on the live
// components whose type overrides it, so a component with no per-frame work costs nothing per
// frame. The trigger and contact callbacks are told apart the same way, the ongoing ones (told
// every step) apart from the beginnings and ends, so that the touches of resting bodies cost
// nothing where nobody listens to them going on.
enum FrameHook : uint8_t {
    kHookPhysicsStep = 1,
    kHookUpdate = 2,
    kHookAfterUpdate = 4,
    kHookDrawOverlay = 8,
    kAllFrameHooks = 15,
    kHookTriggers = 16,  // OnTriggerBegin, OnTriggerEnd
    kHookContacts = 32,  // OnContactBegin, OnContactEnd
    kHookTriggerInside = 64,
    kHookContactStay = 128,
    kAllHooks = 255,
};

template <class T>
constexpr uint8_t FrameHooksOf() {
    using Plain = void (Component::*)();
    uint8_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::PhysicsStep), Plain>) m |= kHookPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&T::Update), Plain>) m |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::AfterUpdate), Plain>) m |= kHookAfterUpdate;
    if constexpr (!std::is_same_v<decltype(&T::DrawOverlay), Plain>) m |= kHookDrawOverlay;
    using OnTrigger = void (Component::*)(Collider&);
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerBegin), OnTrigger> ||
                  !std::is_same_v<decltype(&T::OnTriggerEnd), OnTrigger>)
        m |= kHookTriggers;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerInside), OnTrigger>)
        m |= kHookTriggerInside;
    using OnContact = void (Component::*)(const Contact&);
    if constexpr (!std::is_same_v<decltype(&T::OnContactBegin), OnContact> ||
                  !std::is_same_v<decltype(&T::OnContactEnd), OnContact>)
        m |= kHookContacts;
    if constexpr (!std::is_same_v<decltype(&T::OnContactStay), OnContact>) m |= kHookContactStay;
    return m;
}

}  // namespace hc
