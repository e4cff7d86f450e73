#pragma once
// Designer event: an ordered list of calls (target object or component, operation name, one
// constant argument) set in a scene, plus listeners added at run time (button clicks).
// Invoking it performs the calls synchronously, in list order, then the listeners.
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/object/Object.h"

namespace hc {

struct TypeInfo;
struct MethodInfo;
struct FieldInfo;

struct EventCall {
    // What the scene said, kept for dumps and messages.
    std::string targetPath, component, method;
    // Resolved at load: the component (or game object) and what to call on it.
    ObjectHandle target;
    const TypeInfo* ownerType = nullptr;    // type that declares the operation (null: SceneObject)
    const MethodInfo* operation = nullptr;  // or
    const FieldInfo* field = nullptr;       // a field set to the argument
    std::variant<std::monostate, int, float, bool, std::string, ObjectHandle> arg;
};

class Event {
  public:
    void Invoke() const;
    // Adds a run-time listener; returns its id.
    int Listen(std::function<void()> fn);
    void Unlisten(int id);
    void ClearListeners();
    bool empty() const { return calls.empty() && listeners_.empty(); }
    // Number of scene calls plus listeners.
    size_t size() const { return calls.size() + listeners_.size(); }
    // Appends a call to a component operation (for building events in code and tests).
    void AddCall(Object* target, std::string_view method);
    template <class A>
    void AddCall(Object* target, std::string_view method, A arg) {
        AddCall(target, method);
        calls.back().arg = arg;
    }

    std::vector<EventCall> calls;

  private:
    struct Listener {
        int id;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

// Calls one operation by name on a component or game object; false (and a warning) when the
// object has no such operation.
bool CallOperation(
    Object* target, std::string_view method,
    const std::variant<std::monostate, int, float, bool, std::string, ObjectHandle>& arg);

}  // namespace hc
