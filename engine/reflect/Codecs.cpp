/*
 * Turns JSON into reflected field values, writes them back as JSON and repoints references after a
 * copy. Plain values are decoded on the spot, while object paths in references and event calls
 * become fix-ups left with the ReadContext, which fill in the handles once the target object is
 * known. Records tie this together: they go through a type's field table and call the read, write
 * or remap function of each field. Problems are reported to the context, and lists and records go
 * on after a bad entry so that one load can report several. The fields and the context must stay
 * at their addresses until the fix-ups have run.
 */
#include "engine/reflect/TypeRegistry.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"

namespace hc {
namespace detail {

std::string JsonTypeName(const json& j) {
    return JsonKindName(j);
}

// Builds the list with quotes and commas, so the names On and Off give: expected one of "On",
// "Off". The null result carries no information; the enum codec ignores it and leaves its field
// unchanged.
json ReadEnumError(ReadContext& c, const std::vector<std::pair<std::string, int>>& names) {
    std::string list;
    for (auto& [n, v] : names) list += (list.empty() ? "" : ", ") + ("\"" + n + "\"");
    c.Error("expected one of " + list);
    return nullptr;
}

// With no current World the path is taken relative to the working directory: "clips/a.wav" becomes
// "assets/clips/a.wav".
std::string ResolveAssetPath(const std::string& relative) {
    World* w = World::Current();
    return w ? w->scenes().ResolveAssetPath(relative) : "assets/" + relative;
}

// The fallback is static because the function returns a reference, which must outlive the call.
// With a World the reference points at that World's layers, so fetch it anew for each use instead
// of storing it.
const Layers& CurrentLayers() {
    static const Layers defaults;
    World* w = World::Current();
    return w ? w->layers() : defaults;
}

// A component yields the path of its object, so the component type is not part of the result.
// WriteEvent therefore writes the component name separately.
std::string PathOf(const Object* o) {
    if (!o) return "";
    if (auto* g = dynamic_cast<const SceneObject*>(o)) return g->path();
    if (auto* c = dynamic_cast<const Component*>(o)) return c->sceneObject().path();
    return "";
}

// A registered type that is not a component also gives null, so callers report it with the same
// "unknown component type" text as a misspelt name.
static const TypeInfo* FindComponentType(std::string_view name) {
    const TypeInfo* t = TypeRegistry::Get().Find(name);
    return t && t->isComponent ? t : nullptr;
}

// `out` is written only on success. Both the direct template path and the deferred path of
// ReadRefJson end here, so the two follow the same matching rules and produce the same error
// texts.
std::string PickReference(SceneObject* target, const std::string& component, RefKind kind,
                          const std::function<Object*(Component*)>& cast, const char* wantName,
                          ObjectHandle& out) {
    if (!target) return "reference names no object";
    switch (kind) {
        case RefKind::Object:
            if (!component.empty()) {
                const TypeInfo* t = FindComponentType(component);
                if (!t) return "unknown component type '" + component + "'";
                Component* c = target->Get(*t);
                if (!c) return "object '" + target->path() + "' has no " + component;
                out = c->handle();
                return "";
            }
            out = target->handle();
            return "";
        // Every object is asked for its transform directly, so a component name given with such a
        // reference plays no part.
        case RefKind::Transform:
            out = target->transform().handle();
            return "";
        case RefKind::Component: {
            const TypeInfo* want = component.empty() ? nullptr : FindComponentType(component);
            if (!component.empty() && !want) return "unknown component type '" + component + "'";
            // The components are tried in the object's own order and the first match wins. A named
            // type also matches types derived from it through IsA, and `cast` must still accept
            // the component, so a name that does not fit the field's type ends in the error below.
            for (auto& c : target->components()) {
                if (want && !(c->type() && c->type()->IsA(*want))) continue;
                if (Object* o = cast(c.get())) {
                    out = o->handle();
                    return "";
                }
            }
            return "expected object '" + target->path() + "' to have a " +
                   (component.empty() ? std::string(wantName) : component);
        }
    }
    return "bad reference";
}

// Accepts null, a path string, { "ref" } or { "template" }. Null and templates are settled during
// this call, because a template's root comes straight from the loader; paths wait for a fix-up. On
// an error `set` is not called, so the field keeps its value.
void ReadRefJson(const json& j, ReadContext& c, RefKind kind,
                 std::function<Object*(Component*)> cast, const char* wantName,
                 std::function<void(ObjectHandle)> set) {
    if (j.is_null()) {
        set({});
        return;
    }
    std::string ref, component;
    if (j.is_string()) {
        ref = j.get<std::string>();
    } else if (j.is_object() && j.contains("template")) {
        if (!j["template"].is_string()) return c.Error("expected a template file path");
        c.WarnUnknownMembers(j, {"template", "component"}, "a template reference");
        // The loader is an optional callback of the context; calling an empty std::function would
        // throw, hence the test first.
        if (!c.templateLoader) return c.Error("templates cannot be referenced here");
        std::string err;
        SceneObject* root = c.templateLoader(j["template"].get<std::string>(), err);
        if (!root) return c.Error(err);
        std::string comp = j.contains("component") && j["component"].is_string()
                               ? j["component"].get<std::string>()
                               : "";
        ObjectHandle h;
        std::string e = PickReference(root, comp, kind, cast, wantName, h);
        if (!e.empty()) return c.Error(e);
        set(h);
        return;
    } else if (j.is_object() && j.contains("ref") && j["ref"].is_string()) {
        ref = j["ref"].get<std::string>();
        c.WarnUnknownMembers(j, {"ref", "component"}, "a reference");
        if (j.contains("component")) {
            if (!j["component"].is_string()) return c.Error("expected a component type name");
            component = j["component"].get<std::string>();
        }
    } else {
        return c.Error("expected a reference { \"ref\": \"/path\" }, got " + JsonTypeName(j));
    }
    // Captures by copy because the locals are gone when the fix-up runs later. `wantName` is
    // copied only as a pointer, so it must point to text with static lifetime, and `set` holds the
    // address of the field, which must not move before then.
    c.AddFixup(ref, component, [=](SceneObject* target, const std::string& comp) {
        ObjectHandle h;
        std::string e = PickReference(target, comp, kind, cast, wantName, h);
        if (e.empty()) set(h);
        return e;
    });
}

// Finds an operation (or a settable field) by name on a type, with the type that declares it.
static bool FindOperation(const TypeInfo& type, std::string_view name, const TypeInfo*& owner,
                          const MethodInfo*& method, const FieldInfo*& field) {
    // All methods up the base chain are searched before any field, so an inherited method wins
    // over a field of the same name declared on the derived type. Within each pass the most
    // derived declaration wins. Exactly one of `method` and `field` is set on success, which
    // ReadEvent uses to tell the two cases apart.
    for (const TypeInfo* t = &type; t; t = t->base)
        for (const auto& m : t->methods)
            if (m.name == name) {
                owner = t;
                method = &m;
                return true;
            }
    for (const TypeInfo* t = &type; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == name) {
                owner = t;
                field = &f;
                return true;
            }
    return false;
}

// Converts a constant argument to the kind the operation declares, with no conversion between
// kinds: the string "5" is refused for Int. `call.arg` changes only on success; the result is an
// error text or "".
static std::string ArgFromJson(const json& a, ArgKind kind, EventCall& call) {
    switch (kind) {
        case ArgKind::None:
            call.arg = std::monostate{};
            return "";
        case ArgKind::Int:
            if (auto n = JsonInteger(a, INT_MIN, INT_MAX)) {
                call.arg = static_cast<int>(*n);
                return "";
            }
            return "expected " + ExpectIntegerText(INT_MIN, INT_MAX) + " as the argument, got " +
                   JsonGot(a);
        case ArgKind::Float:
            if (auto x = JsonFloat(a)) {
                call.arg = *x;
                return "";
            }
            return "expected " + ExpectFloatText() + " as the argument, got " + JsonGot(a);
        case ArgKind::Bool:
            if (!a.is_boolean()) return "expected a true or false argument, got " + JsonTypeName(a);
            call.arg = a.get<bool>();
            return "";
        case ArgKind::String:
            if (!a.is_string()) return "expected a string argument, got " + JsonTypeName(a);
            call.arg = a.get<std::string>();
            return "";
        case ArgKind::Object:
            return "";  // resolved through its own fix-up
    }
    return "";
}

// Reads the list in two stages. The shape of each call is checked here and the call is stored with
// its names; its fix-up later finds the target, the operation and the argument. Null means an
// empty event.
void ReadEvent(const json& j, Event& e, ReadContext& c) {
    e.calls.clear();
    if (j.is_null()) return;
    if (!j.is_array()) return c.Error("expected a list of calls, got " + JsonTypeName(j));
    for (size_t i = 0; i < j.size(); ++i) {
        // The guard needs a name: a temporary would be destroyed at the end of this statement,
        // before the errors below are reported.
        auto scope = c.At(i);
        const json& call = j[i];
        if (!call.is_object()) {
            c.Error("expected a call { \"target\", \"method\" }, got " + JsonTypeName(call));
            continue;
        }
        if (!call.contains("target") || !call["target"].is_string()) {
            c.Error("expected \"target\": an object path");
            continue;
        }
        if (!call.contains("method") || !call["method"].is_string()) {
            c.Error("expected \"method\": an operation name");
            continue;
        }
        if (call.contains("component") && !call["component"].is_string()) {
            c.Error("expected \"component\": a component type name");
            continue;
        }
        c.WarnUnknownMembers(call, {"target", "component", "method", "arg"}, "an event call");
        EventCall ec;
        ec.targetPath = call["target"].get<std::string>();
        ec.component = call.value("component", "");
        ec.method = call["method"].get<std::string>();
        // Malformed calls are skipped, so this can differ from i: if entry 0 is bad, entry 1
        // becomes calls[0]. The fix-up keeps the index and not a pointer, because later push_backs
        // may reallocate the vector.
        size_t index = e.calls.size();
        e.calls.push_back(ec);
        // A missing "arg" becomes JSON null, so leaving it out and writing null mean the same from
        // here on.
        json arg = call.contains("arg") ? call["arg"] : json();
        Event* ev = &e;
        ReadContext* ctx = &c;
        c.AddFixup(
            ec.targetPath, ec.component,
            [ev, index, arg, ctx](SceneObject* target, const std::string& comp) -> std::string {
                EventCall& call = ev->calls[index];
                const TypeInfo* type = nullptr;
                Object* obj = nullptr;
                // Without a component name the call goes to the scene object itself, and its
                // operations come from the type registered for SceneObject.
                if (comp.empty()) {
                    type = TypeRegistry::Get().Of<SceneObject>();
                    obj = target;
                } else {
                    const TypeInfo* t = FindComponentType(comp);
                    if (!t) return "unknown component type '" + comp + "'";
                    Component* cc = target->Get(*t);
                    if (!cc) return "object '" + target->path() + "' has no " + comp;
                    // Uses the component's actual type where it has one, so a call that names a
                    // base type can still reach operations declared on the derived type.
                    type = cc->type() ? cc->type() : t;
                    obj = cc;
                }
                const MethodInfo* m = nullptr;
                const FieldInfo* f = nullptr;
                const TypeInfo* owner = nullptr;
                if (!FindOperation(*type, call.method, owner, m, f))
                    return type->name + " has no operation '" + call.method + "'";
                call.target = obj->handle();
                // Holds the type that declares the operation, which may be a base of the target's
                // type; null marks a call on the scene object itself.
                call.ownerType = comp.empty() ? nullptr : owner;
                call.operation = m;
                call.field = f;
                // A field used as an operation takes a constant, whose type follows from the JSON:
                // 5 is stored as int, 5.5 as float. The integer 3000000000 does not fit an int and
                // is refused, because the float branch excludes integers instead of silently
                // rounding them.
                if (f) {
                    call.arg = std::monostate{};
                    auto whole =
                        arg.is_number_integer() ? JsonInteger(arg, INT_MIN, INT_MAX) : std::nullopt;
                    auto number = JsonFloat(arg);
                    if (arg.is_boolean())
                        call.arg = arg.get<bool>();
                    else if (whole)
                        call.arg = static_cast<int>(*whole);
                    else if (number && !arg.is_number_integer())
                        call.arg = *number;
                    else if (arg.is_string())
                        call.arg = arg.get<std::string>();
                    else
                        return "expected a constant argument (true, false, a number in range or "
                               "a string) for field '" +
                               f->name + "'";
                    return "";
                }
                // An object argument names a second object, so it needs a fix-up of its own. It is
                // added while this one is running, so the code that runs fix-ups must cope with
                // new ones arriving meanwhile.
                if (m->kind == ArgKind::Object) {
                    if (arg.is_null()) return "";
                    if (!arg.is_object() || !arg.contains("ref") || !arg["ref"].is_string())
                        return "expected an object reference argument { \"ref\": \"/path\" }";
                    std::string argComp = arg.value("component", "");
                    const TypeInfo* want = m->objectType;
                    ctx->AddFixup(
                        arg["ref"].get<std::string>(), argComp,
                        [ev, index, want](SceneObject* t, const std::string& ac) -> std::string {
                            Object* o = t;
                            // A component name in the JSON takes precedence over the type the
                            // operation declares. With neither, the argument is the scene object
                            // itself. `wt` can be null only for a name from the JSON, since `want`
                            // is used only when it is set.
                            if (want || !ac.empty()) {
                                const TypeInfo* wt = ac.empty() ? want : FindComponentType(ac);
                                if (!wt) return "unknown component type '" + ac + "'";
                                o = t->Get(*wt);
                                if (!o) return "object '" + t->path() + "' has no " + wt->name;
                            }
                            ev->calls[index].arg = o->handle();
                            return "";
                        });
                    return "";
                }
                if (m->kind == ArgKind::None) {
                    call.arg = std::monostate{};
                    return "";
                }
                // Checked ahead of the conversion so that a forgotten argument is reported by the
                // operation's name and expected kind, not as a mismatch with null.
                if (arg.is_null())
                    return "operation '" + call.method + "' expects " + ArgKindName(m->kind);
                return ArgFromJson(arg, m->kind, call);
            });
    }
}

// An empty argument becomes null, which WriteEvent takes as the sign to leave "arg" out. A handle
// that resolves to nothing gives an empty path.
static json ArgToJson(const ArgValue& a) {
    if (std::holds_alternative<int>(a)) return std::get<int>(a);
    if (std::holds_alternative<float>(a)) return std::get<float>(a);
    if (std::holds_alternative<bool>(a)) return std::get<bool>(a);
    if (std::holds_alternative<std::string>(a)) return std::get<std::string>(a);
    if (std::holds_alternative<ObjectHandle>(a))
        return PathOf(ObjectTable::Get().Resolve(std::get<ObjectHandle>(a)));
    return nullptr;
}

// A target that still resolves is written with its present path, so a move or rename shows up;
// otherwise the path text from reading is kept. Starting from json::array() makes an event without
// calls come out as [] and not null.
json WriteEvent(const Event& e) {
    json a = json::array();
    for (const auto& c : e.calls) {
        json call;
        Object* o = ObjectTable::Get().Resolve(c.target);
        call["target"] = o ? PathOf(o) : c.targetPath;
        if (!c.component.empty()) call["component"] = c.component;
        call["method"] = c.method;
        json arg = ArgToJson(c.arg);
        if (!arg.is_null()) call["arg"] = arg;
        a.push_back(call);
    }
    return a;
}

// Only handles for which Find knows a counterpart are changed. A call to an object inside the
// copied template moves to the copy, while a call to an object outside it keeps its target. The
// target path text is left alone.
void RemapEvent(Event& e, RemapContext& c) {
    for (auto& call : e.calls) {
        if (Object* o = c.Find(ObjectTable::Get().Resolve(call.target))) call.target = o->handle();
        if (std::holds_alternative<ObjectHandle>(call.arg))
            if (Object* o = c.Find(ObjectTable::Get().Resolve(std::get<ObjectHandle>(call.arg))))
                call.arg = o->handle();
    }
}

// Goes through the keys of the JSON, not the fields of the type, so fields that are not mentioned
// keep their current values. An unknown key is an error, but the remaining keys are still read.
// `obj` must really be of type `type`, as the field functions receive it untyped.
void ReadRecord(const json& j, void* obj, const TypeInfo& type, ReadContext& c) {
    if (!j.is_object())
        return c.Error("expected an object of " + type.name + " fields, got " + JsonTypeName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto scope = c.At(it.key());
        const FieldInfo* f = type.FindField(it.key());
        if (!f) {
            c.Error("unknown field of " + type.name);
            continue;
        }
        f->read(it.value(), obj, c);
    }
}

// Every field is written, whether or not it was ever set. The JSON object sorts its keys, so the
// output is alphabetical and does not depend on the order of declaration.
json WriteRecord(const void* obj, const TypeInfo& type, WriteContext& c) {
    json o = json::object();
    type.ForEachField([&](const TypeInfo&, const FieldInfo& f) { o[f.name] = f.write(obj, c); });
    return o;
}

void RemapRecord(void* obj, const TypeInfo& type, RemapContext& c) {
    type.ForEachField([&](const TypeInfo&, const FieldInfo& f) { f.remap(obj, c); });
}

}  // namespace detail

// Three numbers are Euler degrees, four are x, y, z, w. Everything is checked before `v` is
// assigned, so a bad item leaves the old rotation in place.
void Codec<Quat>::Read(const json& j, Quat& v, ReadContext& c) {
    float f[4] = {0, 0, 0, 1};
    bool ok = j.is_array() && (j.size() == 3 || j.size() == 4);
    for (size_t i = 0; ok && i < j.size(); ++i) {
        auto x = JsonFloat(j[i]);
        ok = x.has_value();
        if (ok) f[i] = *x;
    }
    // A quaternion of four zeros has no direction to normalise to.
    if (ok && j.size() == 4 && f[0] == 0 && f[1] == 0 && f[2] == 0 && f[3] == 0) ok = false;
    if (!ok)
        return c.Error("expected Euler degrees [x, y, z] of finite numbers, got " +
                       detail::JsonTypeName(j));
    // The Quat constructor takes w first, while the JSON has it last, hence f[3] in front. Scaling
    // to length 1 lets [0, 0, 0, 2] stand for the same rotation as [0, 0, 0, 1].
    if (j.size() == 3)
        v = math::Euler(f[0], f[1], f[2]);
    else
        v = glm::normalize(Quat{f[3], f[0], f[1], f[2]});
}

// Writes angles even if the value was read as four numbers. Different angles can describe one
// rotation, so the text may differ from what was read.
json Codec<Quat>::Write(const Quat& v, WriteContext&) {
    Vec3 e = math::EulerAngles(v);
    return json::array({e.x, e.y, e.z});
}

void Codec<Color>::Read(const json& j, Color& v, ReadContext& c) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        bool ok = false;
        // The length must be tested separately, because %02x also accepts a single digit and would
        // let a shorter text pass. "#ff8000" gives 255, 128, 0, so about (1, 0.502, 0), with alpha
        // left at 255, which is 1.
        if (s.size() == 7 && s[0] == '#')
            ok = std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3;
        if (s.size() == 9 && s[0] == '#')
            ok = std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4;
        if (!ok) return c.Error("expected a colour \"#rrggbb\" or [r, g, b, a]");
        v = Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        return c.Error("expected a colour [r, g, b] or [r, g, b, a], got " +
                       detail::JsonTypeName(j));
    // Starts at 1 so that a three-number colour is opaque.
    float f[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        auto x = JsonFloat(j[i]);
        if (!x) return c.Error("expected colour components as finite numbers 0..1");
        f[i] = *x;
    }
    v = Color(f[0], f[1], f[2], f[3]);
}

json Codec<Color>::Write(const Color& v, WriteContext&) {
    return json::array({v.r, v.g, v.b, v.a});
}

void Codec<LayerMask>::Read(const json& j, LayerMask& v, ReadContext& c) {
    // A number is taken as the raw bits: 5 selects layers 0 and 2.
    if (j.is_number()) {
        auto n = JsonInteger(j, 0, UINT32_MAX);
        if (!n)
            return c.Error("expected a list of layer names or " + ExpectIntegerText(0, UINT32_MAX) +
                           ", got " + JsonGot(j));
        v.value = static_cast<uint32_t>(*n);
        return;
    }
    if (!j.is_array())
        return c.Error("expected a list of layer names, got " + detail::JsonTypeName(j));
    const Layers& layers = detail::CurrentLayers();
    // Cleared first, so the list replaces the old mask and [] selects nothing. Names on layers 0
    // and 3 give 1 | 8 = 9. An unknown name is reported and adds no bit, while the other names
    // still count.
    v.value = 0;
    for (size_t i = 0; i < j.size(); ++i) {
        auto s = c.At(i);
        if (!j[i].is_string()) {
            c.Error("expected a layer name");
            continue;
        }
        int l = layers.LayerByName(j[i].get<std::string>());
        if (l < 0) {
            c.Error("unknown layer '" + j[i].get<std::string>() + "'");
            continue;
        }
        v.value |= 1u << l;
    }
}

json Codec<LayerMask>::Write(const LayerMask& v, WriteContext&) {
    return detail::CurrentLayers().MaskNames(v);
}

void Codec<AnimationCurve>::Read(const json& j, AnimationCurve& v, ReadContext& c) {
    if (!j.is_array())
        return c.Error("expected a list of curve keys, got " + detail::JsonTypeName(j));
    v.keys.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        auto s = c.At(i);
        const json& k = j[i];
        CurveKey key;
        if (k.is_array() && k.size() == 2 && JsonFloat(k[0]) && JsonFloat(k[1])) {
            key.time = *JsonFloat(k[0]);
            key.value = *JsonFloat(k[1]);
        } else if (k.is_object() && k.contains("time") && k.contains("value")) {
            c.WarnUnknownMembers(k, {"time", "value", "in", "out"}, "a curve key");
            // A missing "in" or "out" stays 0, a flat tangent. "time" and "value" are known to be
            // present here, but may still fail as numbers; each bad member gets its own error
            // before the key is dropped.
            float parts[4] = {0, 0, 0, 0};
            const char* names[4] = {"time", "value", "in", "out"};
            bool ok = true;
            for (int n = 0; n < 4; ++n) {
                if (!k.contains(names[n])) continue;
                auto x = JsonFloat(k[names[n]]);
                if (x) {
                    parts[n] = *x;
                    continue;
                }
                auto s2 = c.At(names[n]);
                c.Error("expected " + ExpectFloatText() + ", got " + JsonGot(k[names[n]]));
                ok = false;
            }
            if (!ok) continue;
            key.time = parts[0];
            key.value = parts[1];
            key.inTangent = parts[2];
            key.outTangent = parts[3];
        } else {
            c.Error(
                "expected a key [time, value] or { \"time\", \"value\", \"in\", \"out\" } "
                "of finite numbers");
            continue;
        }
        // A key that goes back in time is reported but still stored. Equal times are accepted.
        if (!v.keys.empty() && key.time < v.keys.back().time)
            c.Error("curve keys must be in time order");
        v.keys.push_back(key);
    }
    // Keys given without tangents get straight segments.
    for (size_t i = 0; i + 1 < v.keys.size(); ++i) {
        bool plain = j[i].is_array() && j[i + 1].is_array();
        // A segment with an object-form key at either end is skipped, so tangents given explicitly
        // are not overwritten.
        if (!plain) continue;
        float dt = v.keys[i + 1].time - v.keys[i].time;
        // For [0, 0], [2, 1], [3, 1] the first segment has slope 0.5 and the second 0, so the
        // middle key gets in 0.5 and out 0. Two keys at the same time would divide by zero and get
        // slope 0 instead.
        float slope = dt > 0 ? (v.keys[i + 1].value - v.keys[i].value) / dt : 0;
        v.keys[i].outTangent = slope;
        v.keys[i + 1].inTangent = slope;
    }
}

// Uses the object form for every key because it carries the tangents. On reading back such keys
// skip the straight-segment step, so the curve keeps its shape.
json Codec<AnimationCurve>::Write(const AnimationCurve& v, WriteContext&) {
    json a = json::array();
    for (auto& k : v.keys)
        a.push_back(
            {{"time", k.time}, {"value", k.value}, {"in", k.inTangent}, {"out", k.outTangent}});
    return a;
}

}  // namespace hc
