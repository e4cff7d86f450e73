#pragma once
// Reflection, the heavy half: the field and operation lists of a type, the builder a Reflect
// function fills them with and the JSON codecs behind them. Include it in the .cpp files that
// write a Reflect body or register types; headers include the light TypeRegistry.h.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/object/Component.h"
#include "engine/object/Object.h"
#include "engine/reflect/Context.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

using json = nlohmann::json;

class SceneObject;
struct TypeInfo;

struct FieldInfo {
    std::string name;
    uint32_t flags = kDesigner;
    std::function<void(const json&, void*, ReadContext&)> read;
    std::function<json(const void*, WriteContext&)> write;
    std::function<void(const void*, void*, RemapContext&)> copy;
    std::function<void(void*, RemapContext&)> remap;
};

// The one constant argument of an operation called by name (designer events, buttons).
using ArgValue = std::variant<std::monostate, int, float, bool, std::string, ObjectHandle>;
enum class ArgKind { None, Int, Float, Bool, String, Object };
const char* ArgKindName(ArgKind k);

struct MethodInfo {
    std::string name;
    ArgKind kind = ArgKind::None;
    // For object arguments: the component type wanted, or null for a game object.
    const TypeInfo* objectType = nullptr;
    std::function<void(void*, const ArgValue&)> call;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    bool isComponent = false;
    // Hooks the type overrides (FrameHook bits); every hook for non-component types.
    uint8_t frameHooks = kAllHooks;
    std::function<std::unique_ptr<Component>()> create;  // null for abstract or record types
    // Pointer to this type's part of a component (for calling fields and methods of this type).
    std::function<void*(Component*)> fromComponent;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // Designer values this type refuses when it runs, for the scene checker: appends one text per
    // fault of the object (this type's part of it). Null when the type has nothing to check.
    std::function<void(const void*, std::vector<std::string>&)> check;

    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
    bool IsA(const TypeInfo& other) const;
    // Fields of the base types first, then this type's, each with the type that owns it.
    void ForEachField(const std::function<void(const TypeInfo&, const FieldInfo&)>& fn) const;
};

}  // namespace hc

#include "engine/reflect/Codecs.h"

namespace hc {

// The members of TypeBuilder (declared in TypeRegistry.h).

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
    info_.base = TypeRegistry::Get().Of<B>();
    return *this;
}

template <class T>
template <class F>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string name, F T::*member, uint32_t flags) {
    FieldInfo f;
    f.name = std::move(name);
    f.flags = flags;
    f.read = [member](const json& j, void* o, ReadContext& c) {
        Codec<F>::Read(j, static_cast<T*>(o)->*member, c);
    };
    f.write = [member](const void* o, WriteContext& c) {
        return Codec<F>::Write(static_cast<const T*>(o)->*member, c);
    };
    f.copy = [member](const void* src, void* dst, RemapContext& c) {
        F& d = static_cast<T*>(dst)->*member;
        d = static_cast<const T*>(src)->*member;
        Codec<F>::Remap(d, c);
    };
    f.remap = [member](void* o, RemapContext& c) {
        Codec<F>::Remap(static_cast<T*>(o)->*member, c);
    };
    info_.fields.push_back(std::move(f));
    return *this;
}

template <class T>
template <class F>
TypeBuilder<T>& TypeBuilder<T>::State(std::string name, F T::*member) {
    return Field(std::move(name), member, kState);
}

template <class T>
template <class F, class S>
requires std::is_same_v<std::remove_cvref_t<S>, F> TypeBuilder<T>
&TypeBuilder<T>::Property(std::string name, F (T::*getter)() const, void (T::*setter)(S),
                          uint32_t flags) {
    FieldInfo f;
    f.name = std::move(name);
    f.flags = flags;
    f.read = [setter](const json& j, void* o, ReadContext& c) {
        F v{};
        Codec<F>::Read(j, v, c);
        (static_cast<T*>(o)->*setter)(v);
    };
    f.write = [getter](const void* o, WriteContext& c) {
        return Codec<F>::Write((static_cast<const T*>(o)->*getter)(), c);
    };
    f.copy = [getter, setter](const void* src, void* dst, RemapContext&) {
        (static_cast<T*>(dst)->*setter)((static_cast<const T*>(src)->*getter)());
    };
    f.remap = [](void*, RemapContext&) {};
    info_.fields.push_back(std::move(f));
    return *this;
}

template <class T>
template <class Fn>
TypeBuilder<T>& TypeBuilder<T>::Check(Fn fn) {
    info_.check = [fn](const void* o, std::vector<std::string>& faults) {
        fn(*static_cast<const T*>(o), faults);
    };
    return *this;
}

template <class T>
TypeBuilder<T>& TypeBuilder<T>::Method(std::string name, void (T::*fn)()) {
    MethodInfo m;
    m.name = std::move(name);
    m.kind = ArgKind::None;
    m.call = [fn](void* o, const ArgValue&) { (static_cast<T*>(o)->*fn)(); };
    info_.methods.push_back(std::move(m));
    return *this;
}

template <class T>
template <class A>
TypeBuilder<T>& TypeBuilder<T>::Method(std::string name, void (T::*fn)(A)) {
    using D = std::remove_cvref_t<A>;
    MethodInfo m;
    m.name = std::move(name);
    if constexpr (std::is_same_v<D, bool>) {
        m.kind = ArgKind::Bool;
        m.call = [fn](void* o, const ArgValue& a) {
            (static_cast<T*>(o)->*fn)(std::holds_alternative<bool>(a) ? std::get<bool>(a) : false);
        };
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        m.kind = ArgKind::Int;
        m.call = [fn](void* o, const ArgValue& a) {
            int v = std::holds_alternative<int>(a) ? std::get<int>(a) : 0;
            (static_cast<T*>(o)->*fn)(static_cast<D>(v));
        };
    } else if constexpr (std::is_floating_point_v<D>) {
        m.kind = ArgKind::Float;
        m.call = [fn](void* o, const ArgValue& a) {
            float v = std::holds_alternative<float>(a) ? std::get<float>(a)
                      : std::holds_alternative<int>(a) ? static_cast<float>(std::get<int>(a))
                                                       : 0.0f;
            (static_cast<T*>(o)->*fn)(static_cast<D>(v));
        };
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
        m.kind = ArgKind::String;
        m.call = [fn](void* o, const ArgValue& a) {
            static const std::string empty;
            const std::string& s =
                std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : empty;
            (static_cast<T*>(o)->*fn)(s);
        };
    } else if constexpr (std::is_pointer_v<D>) {
        using P = std::remove_cv_t<std::remove_pointer_t<D>>;
        m.kind = ArgKind::Object;
        if constexpr (!std::is_same_v<P, SceneObject>) m.objectType = TypeRegistry::Get().Of<P>();
        m.call = [fn](void* o, const ArgValue& a) {
            P* p = nullptr;
            if (std::holds_alternative<ObjectHandle>(a))
                p = dynamic_cast<P*>(ObjectTable::Get().Resolve(std::get<ObjectHandle>(a)));
            (static_cast<T*>(o)->*fn)(p);
        };
    } else {
        static_assert(sizeof(D) == 0, "unsupported operation argument type");
    }
    info_.methods.push_back(std::move(m));
    return *this;
}

}  // namespace hc
