/*
 * Stores the descriptions of registered types, found by C++ type or by name, and answers queries
 * that walk from a type to its bases. AddType registers a bare entry first; its base, fields and
 * methods are filled in through the type builder. The registry owns the entries, while derived
 * types and event calls keep plain pointers to them.
 */
#include "engine/reflect/TypeRegistry.h"

#include "engine/reflect/TypeBuilder.h"

namespace hc {

const char* ArgKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Int:
            return "a whole number";
        case ArgKind::Float:
            return "a number";
        case ArgKind::Bool:
            return "true or false";
        case ArgKind::String:
            return "a string";
        case ArgKind::Object:
            return "an object reference";
    }
    return "?";
}

TypeRegistry::TypeRegistry() = default;
// Defined here because destroying the owned entries needs the complete TypeInfo from
// TypeBuilder.h.
TypeRegistry::~TypeRegistry() = default;

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::Known(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

TypeInfo* TypeRegistry::AddType(std::type_index type, Bare bare) {
    auto info = std::make_unique<TypeInfo>();
    // The entry lives on the heap, so this pointer stays valid when owned_ grows.
    TypeInfo* raw = info.get();
    raw->name = std::move(bare.name);
    raw->isComponent = bare.isComponent;
    raw->frameHooks = bare.frameHooks;
    if (bare.fromComponent) raw->fromComponent = bare.fromComponent;
    if (bare.create) raw->create = bare.create;
    // Known before its Reflect runs, so a type may name itself in its own fields.
    byType_[type] = raw;
    byName_[raw->name] = raw;
    owned_.push_back(std::move(info));
    return raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : byName_) out.push_back(t);
    return out;
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    // Starts at the type itself, so its own field hides a base field of the same name.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    // Compares addresses, not names, and starts at the type itself, so a type is also its own
    // kind.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

void TypeInfo::ForEachField(
    const std::function<void(const TypeInfo&, const FieldInfo&)>& fn) const {
    // Unlike FindField, nothing is hidden here: a name declared in both a base and a derived type
    // is visited twice.
    if (base) base->ForEachField(fn);
    for (const auto& f : fields) fn(*this, f);
}

}  // namespace hc
