/*
 * Runs operations by name on scene objects and components, either at once through CallOperation or
 * stored in an event and run on each Invoke. Resolve looks the name up along the target's type
 * chain, and Perform then calls the method or writes the field through type-erased pointers.
 * AddCall resolves the name once, when the call is added, while Invoke looks up the target's
 * handle each time, so a target that is gone is skipped.
 */
#include "engine/reflect/Event.h"

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

static void Perform(Object* obj, const TypeInfo* owner, const MethodInfo* m, const FieldInfo* f,
                    const ArgValue& arg) {
    // The stored callables cast this void pointer straight back to the type that declared them, so
    // it must point at exactly that part of the object; for a component, the owner's fromComponent
    // gives it.
    void* self = nullptr;
    if (auto* g = dynamic_cast<SceneObject*>(obj)) self = g;
    if (auto* c = dynamic_cast<Component*>(obj)) {
        if (!owner) return;
        self = owner->fromComponent(c);
    }
    if (m) {
        m->call(self, arg);
        return;
    }
    if (f) {
        // The argument goes through the field's own JSON reader, so an int 5 is read as the JSON
        // number 5; with no argument the reader gets a JSON null.
        json j;
        if (std::holds_alternative<int>(arg))
            j = std::get<int>(arg);
        else if (std::holds_alternative<float>(arg))
            j = std::get<float>(arg);
        else if (std::holds_alternative<bool>(arg))
            j = std::get<bool>(arg);
        else if (std::holds_alternative<std::string>(arg))
            j = std::get<std::string>(arg);
        ReadContext ctx("event");
        f->read(j, self, ctx);
        for (auto& e : ctx.errors()) Log::Warning("{}", e);
    }
}

void Event::Invoke() const {
    // A call may change this event (or destroy its owner at the end of the frame): work on a copy.
    std::vector<EventCall> copy = calls;
    for (const auto& c : copy) {
        Object* obj = ObjectTable::Get().Resolve(c.target);
        if (!obj) continue;  // the target is gone
        Perform(obj, c.ownerType, c.operation, c.field, c.arg);
    }
    // Copied only after the scene calls have run, so a listener added by one of them runs in this
    // same Invoke. A listener removed by an earlier listener still runs, from the copy.
    std::vector<Listener> ls = listeners_;
    for (auto& l : ls) l.fn();
}

int Event::Listen(std::function<void()> fn) {
    int id = nextId_++;
    listeners_.push_back({id, std::move(fn)});
    return id;
}

void Event::Unlisten(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Event::ClearListeners() {
    listeners_.clear();
}

static bool Resolve(Object* target, std::string_view method, const TypeInfo*& owner,
                    const MethodInfo*& m, const FieldInfo*& f) {
    const TypeInfo* type = nullptr;
    if (auto* c = dynamic_cast<Component*>(target))
        type = c->type();
    else if (dynamic_cast<SceneObject*>(target))
        type = TypeRegistry::Get().Of<SceneObject>();
    // Methods of the whole chain are tried before any field, so a base type's method wins over a
    // derived type's field of the same name.
    for (const TypeInfo* t = type; t; t = t->base)
        for (const auto& mm : t->methods)
            if (mm.name == method) {
                owner = t;
                m = &mm;
                return true;
            }
    for (const TypeInfo* t = type; t; t = t->base)
        for (const auto& ff : t->fields)
            if (ff.name == method) {
                owner = t;
                f = &ff;
                return true;
            }
    return false;
}

void Event::AddCall(Object* target, std::string_view method) {
    EventCall c;
    c.method = std::string(method);
    if (target) {
        c.target = target->handle();
        Resolve(target, method, c.ownerType, c.operation, c.field);
        if (auto* comp = dynamic_cast<Component*>(target)) {
            c.component = comp->type() ? comp->type()->name : "";
            c.targetPath = comp->sceneObject().path();
        } else if (auto* g = dynamic_cast<SceneObject*>(target)) {
            c.targetPath = g->path();
            c.ownerType = nullptr;
        }
        if (!c.operation && !c.field)
            Log::Warning("event call to unknown operation '{}' on '{}'", method, c.targetPath);
    }
    // Appended even when nothing was resolved, because the overload with an argument stores it in
    // calls.back().
    calls.push_back(std::move(c));
}

bool CallOperation(Object* target, std::string_view method, const ArgValue& arg) {
    if (!target) return false;
    const TypeInfo* owner = nullptr;
    const MethodInfo* m = nullptr;
    const FieldInfo* f = nullptr;
    if (!Resolve(target, method, owner, m, f)) {
        Log::Warning("no operation '{}' on '{}'", method, detail::PathOf(target));
        return false;
    }
    if (dynamic_cast<SceneObject*>(target)) owner = nullptr;
    Perform(target, owner, m, f, arg);
    return true;
}

}  // namespace hc
