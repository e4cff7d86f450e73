#pragma once
// Reflection: each component (and each plain record used in component fields) describes its
// designer fields, run-time state and public operations once, in a static Reflect function
// declared in its header and written in its .cpp:
//
//   // Level.h (includes this light header: no JSON here)
//   class Level : public Component {
//       HC_TYPE(Level)
//     public:
//       static void Reflect(TypeBuilder<Level>& b);
//       int completionReward = 0;
//   };
//   // Level.cpp (includes "engine/reflect/TypeBuilder.h")
//   void Level::Reflect(TypeBuilder<Level>& b) {
//       b.Base<Component>().Field("completionReward", &Level::completionReward)
//        .Method("UpdateObjective", &Level::UpdateObjective);
//   }
//
// The registry then creates components by type name, reads and writes fields as JSON, copies them
// for templates and calls operations by name with one constant argument. This header is the
// light half (names, lookups, HC_TYPE, HC_ENUM_NAMES); the field builder and the JSON codecs are
// in TypeBuilder.h, for the .cpp files that write Reflect bodies.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/log/LogText.h"
#include "engine/math/Curve.h"
#include "engine/math/Math.h"
#include "engine/object/Component.h"
#include "engine/object/Layers.h"
#include "engine/object/Object.h"
#include "engine/reflect/EnumNames.h"
#include "engine/reflect/Event.h"
#include "engine/reflect/TypeName.h"

namespace hc {

class Component;
struct TypeInfo;

enum FieldFlags : uint32_t {
    kDesigner = 1,  // set in scenes, copied by Spawn, dumped
    kState = 2,  // run-time state: dumped (and settable from a scene for test fixtures), not copied
};

// What a Reflect function fills in. Its members are written in TypeBuilder.h, which the .cpp
// holding the Reflect body includes; here they are only named, so that registering a type (Of<T>,
// Add<T>) needs no JSON.
template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class B>
    TypeBuilder& Base();
    template <class F>
    TypeBuilder& Field(std::string name, F T::*member, uint32_t flags = kDesigner);
    template <class F>
    TypeBuilder& State(std::string name, F T::*member);
    // A field reached through a getter and a setter (e.g. `enabled`); the setter may take the
    // value or a const reference to it.
    template <class F, class S>
    requires std::is_same_v<std::remove_cvref_t<S>, F> TypeBuilder& Property(
        std::string name, F (T::*getter)() const, void (T::*setter)(S), uint32_t flags = kDesigner);
    // The designer values the type refuses at run time: `fn(const T&, std::vector<std::string>&)`
    // appends one text per fault ("heightScale 0 is not a positive size"). The component's own
    // run-time check should call the same function so the two never drift apart.
    template <class Fn>
    TypeBuilder& Check(Fn fn);
    TypeBuilder& Method(std::string name, void (T::*fn)());
    template <class A>
    TypeBuilder& Method(std::string name, void (T::*fn)(A));

  private:
    TypeInfo& info_;
};

// How an asset type is loaded from the assets folder; specialised next to the asset type (see
// TypeBuilder.h for the fields that hold assets).
template <class T>
struct AssetTraits;

template <class T>
concept HasReflect = requires(TypeBuilder<T>& b) {
    T::Reflect(b);
};

class TypeRegistry {
  public:
    // The process-wide registry (an engine singleton). Registration is idempotent.
    static TypeRegistry& Get();

    // Registers T the first time (running its Reflect, which its own .cpp holds).
    template <class T>
    const TypeInfo* Of();
    // The registered type of T, or null.
    template <class T>
    const TypeInfo* Known() const {
        return Known(std::type_index(typeid(T)));
    }
    const TypeInfo* Known(std::type_index type) const;
    const TypeInfo* Find(std::string_view name) const;
    std::vector<const TypeInfo*> All() const;

  private:
    TypeRegistry();
    ~TypeRegistry();
    // What a type gets without its Reflect: its name, and for components how to make one.
    struct Bare {
        std::string name;
        bool isComponent = false;
        uint8_t frameHooks = kAllHooks;
        void* (*fromComponent)(Component*) = nullptr;
        std::unique_ptr<Component> (*create)() = nullptr;
    };
    template <class T>
    TypeInfo* AddBare();
    TypeInfo* AddType(std::type_index type, Bare bare);

    // Every type ever registered stays alive: two types may share a name (test types in
    // unnamed namespaces of two files), and the first one's info is still pointed at.
    std::vector<std::unique_ptr<TypeInfo>> owned_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

template <class T>
TypeInfo* TypeRegistry::AddBare() {
    Bare bare;
    if constexpr (NamedItself<T>)
        bare.name = std::string(T::kTypeName);
    else
        bare.name = typeid(T).name();
    if constexpr (std::is_base_of_v<Component, T>) {
        bare.isComponent = true;
        bare.frameHooks = FrameHooksOf<T>();
        bare.fromComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            bare.create = [] { return std::unique_ptr<Component>(new T()); };
    }
    return AddType(std::type_index(typeid(T)), std::move(bare));
}

template <class T>
const TypeInfo* TypeRegistry::Of() {
    if (const TypeInfo* known = Known<T>()) return known;
    TypeInfo* info = AddBare<T>();
    if constexpr (HasReflect<T>) {
        TypeBuilder<T> b(*info);
        T::Reflect(b);
    }
    return info;
}

}  // namespace hc
