#pragma once
// How each kind of field is read from JSON, written to JSON and remapped after a template copy.
// Included by TypeBuilder.h (include that instead); specialise Codec<T> for a new field kind.
#include <climits>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/json/JsonRead.h"
#include "engine/log/LogText.h"
#include "engine/math/Curve.h"
#include "engine/math/Math.h"
#include "engine/object/Layers.h"
#include "engine/reflect/Context.h"
#include "engine/reflect/EnumNames.h"
#include "engine/reflect/Event.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

using json = nlohmann::json;

class Transform;

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

namespace detail {
enum class RefKind { Object, Transform, Component };
// Picks what a reference names on `target`: the object, its transform, or a component (by the
// given component type name, else the first that `cast` accepts). Returns an error text or "".
std::string PickReference(SceneObject* target, const std::string& component, RefKind kind,
                          const std::function<Object*(Component*)>& cast, const char* wantName,
                          ObjectHandle& out);
// Path of an object or component's object for dumps ("/A/B"), or "" for none.
std::string PathOf(const Object* o);
json ReadEnumError(ReadContext& c, const std::vector<std::pair<std::string, int>>& names);
const Layers& CurrentLayers();
void ReadRefJson(const json& j, ReadContext& c, RefKind kind,
                 std::function<Object*(Component*)> cast, const char* wantName,
                 std::function<void(ObjectHandle)> set);
std::string JsonTypeName(const json& j);
void ReadEvent(const json& j, Event& e, ReadContext& c);
json WriteEvent(const Event& e);
void RemapEvent(Event& e, RemapContext& c);
}  // namespace detail

template <class T, class Enable = void>
struct Codec {
    static_assert(sizeof(T) == 0, "no codec for this field type");
};

template <>
struct Codec<bool> {
    static void Read(const json& j, bool& v, ReadContext& c) {
        if (!j.is_boolean())
            return c.Error("expected true or false, got " + detail::JsonTypeName(j));
        v = j.get<bool>();
    }
    static json Write(bool v, WriteContext&) { return v; }
    static void Remap(bool&, RemapContext&) {}
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const json& j, T& v, ReadContext& c) {
        // Every value of T fits a long long except the top half of unsigned 64-bit numbers,
        // which no designer field needs.
        constexpr long long lo = static_cast<long long>(std::numeric_limits<T>::min());
        constexpr long long hi =
            std::numeric_limits<T>::max() >
                    static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                ? std::numeric_limits<long long>::max()
                : static_cast<long long>(std::numeric_limits<T>::max());
        if (auto n = JsonInteger(j, lo, hi))
            v = static_cast<T>(*n);
        else
            c.Error("expected " + ExpectIntegerText(lo, hi) + ", got " + JsonGot(j));
    }
    static json Write(T v, WriteContext&) { return v; }
    static void Remap(T&, RemapContext&) {}
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const json& j, T& v, ReadContext& c) {
        if (auto f = JsonFloat(j))
            v = static_cast<T>(*f);
        else
            c.Error("expected " + ExpectFloatText() + ", got " + JsonGot(j));
    }
    static json Write(T v, WriteContext&) { return v; }
    static void Remap(T&, RemapContext&) {}
};

template <>
struct Codec<std::string> {
    static void Read(const json& j, std::string& v, ReadContext& c) {
        if (!j.is_string()) return c.Error("expected a string, got " + detail::JsonTypeName(j));
        v = j.get<std::string>();
    }
    static json Write(const std::string& v, WriteContext&) { return v; }
    static void Remap(std::string&, RemapContext&) {}
};

template <int N, class V>
struct VecCodec {
    static void Read(const json& j, V& v, ReadContext& c) {
        if (!j.is_array() || j.size() != N)
            return c.Error("expected an array of " + std::to_string(N) + " numbers, got " +
                           detail::JsonTypeName(j));
        V read = v;  // all or nothing: a bad item leaves the field as it was
        for (int i = 0; i < N; ++i) {
            auto f = JsonFloat(j[static_cast<size_t>(i)]);
            if (!f) {
                auto s = c.At(static_cast<size_t>(i));
                return c.Error("expected " + ExpectFloatText() + ", got " +
                               JsonGot(j[static_cast<size_t>(i)]));
            }
            read[i] = *f;
        }
        v = read;
    }
    static json Write(const V& v, WriteContext&) {
        json a = json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
    static void Remap(V&, RemapContext&) {}
};
template <>
struct Codec<Vec2> : VecCodec<2, Vec2> {};
template <>
struct Codec<Vec3> : VecCodec<3, Vec3> {};
template <>
struct Codec<Vec4> : VecCodec<4, Vec4> {};

// Quaternions are written as Euler degrees; [x, y, z, w] is accepted too.
template <>
struct Codec<Quat> {
    static void Read(const json& j, Quat& v, ReadContext& c);
    static json Write(const Quat& v, WriteContext&);
    static void Remap(Quat&, RemapContext&) {}
};

// [r, g, b], [r, g, b, a] (0..1) or "#rrggbb" / "#rrggbbaa".
template <>
struct Codec<Color> {
    static void Read(const json& j, Color& v, ReadContext& c);
    static json Write(const Color& v, WriteContext&);
    static void Remap(Color&, RemapContext&) {}
};

// A list of layer names, or a number.
template <>
struct Codec<LayerMask> {
    static void Read(const json& j, LayerMask& v, ReadContext& c);
    static json Write(const LayerMask& v, WriteContext&);
    static void Remap(LayerMask&, RemapContext&) {}
};

// [[time, value], ...] or [{ "time", "value", "in", "out" }, ...].
template <>
struct Codec<AnimationCurve> {
    static void Read(const json& j, AnimationCurve& v, ReadContext& c);
    static json Write(const AnimationCurve& v, WriteContext&);
    static void Remap(AnimationCurve&, RemapContext&) {}
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(const json& j, E& v, ReadContext& c) {
        const auto& names = EnumNames<E>::values();
        if (auto number = JsonInteger(j, INT_MIN, INT_MAX)) {
            int n = static_cast<int>(*number);
            for (auto& [name, value] : names)
                if (value == n) {
                    v = static_cast<E>(n);
                    return;
                }
        } else if (j.is_string()) {
            for (auto& [name, value] : names)
                if (name == j.get<std::string>()) {
                    v = static_cast<E>(value);
                    return;
                }
        }
        detail::ReadEnumError(c, names);
    }
    static json Write(const E& v, WriteContext&) {
        for (auto& [name, value] : EnumNames<E>::values())
            if (value == static_cast<int>(v)) return name;
        return static_cast<int>(v);
    }
    static void Remap(E&, RemapContext&) {}
};

template <class T>
struct Codec<Ref<T>> {
    static detail::RefKind Kind() {
        if constexpr (std::is_same_v<T, SceneObject> || std::is_same_v<T, Object>)
            return detail::RefKind::Object;
        else if constexpr (std::is_same_v<T, Transform>)
            return detail::RefKind::Transform;
        else
            return detail::RefKind::Component;
    }
    static void Read(const json& j, Ref<T>& v, ReadContext& c) {
        Ref<T>* target = &v;
        detail::ReadRefJson(
            j, c, Kind(),
            [](Component* comp) -> Object* {
                if constexpr (std::is_base_of_v<Component, T>)
                    return dynamic_cast<T*>(comp);
                else
                    return nullptr;
            },
            WantName(), [target](ObjectHandle h) { *target = Ref<T>::FromHandleUnchecked(h); });
    }
    static const char* WantName() {
        if constexpr (requires { T::kTypeName; })
            return T::kTypeName.data();
        else
            return "object";
    }
    static json Write(const Ref<T>& v, WriteContext&) {
        const T* p = v.get();
        if (!p) return nullptr;
        return detail::PathOf(p);
    }
    static void Remap(Ref<T>& v, RemapContext& c) {
        if (Object* o = c.Find(v.get())) v = Ref<T>(dynamic_cast<T*>(o));
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static void Read(const json& j, std::vector<T>& v, ReadContext& c) {
        if (!j.is_array()) return c.Error("expected a list, got " + detail::JsonTypeName(j));
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            auto s = c.At(i);
            Codec<T>::Read(j[i], v[i], c);
        }
    }
    static json Write(const std::vector<T>& v, WriteContext& c) {
        json a = json::array();
        for (const auto& e : v) a.push_back(Codec<T>::Write(e, c));
        return a;
    }
    static void Remap(std::vector<T>& v, RemapContext& c) {
        for (auto& e : v) Codec<T>::Remap(e, c);
    }
};

template <>
struct Codec<Event> {
    static void Read(const json& j, Event& v, ReadContext& c) { detail::ReadEvent(j, v, c); }
    static json Write(const Event& v, WriteContext&) { return detail::WriteEvent(v); }
    static void Remap(Event& v, RemapContext& c) { detail::RemapEvent(v, c); }
};

// Assets (audio clips, animator controllers, ...): specialise AssetTraits<T> with
//   static std::shared_ptr<const T> Load(const std::string& fullPath, std::string& error);
// A field of type std::shared_ptr<const T> is then written { "asset": "clips/click.wav" } with the
// path relative to the assets folder; each file is loaded once per process.
template <class T>
struct AssetTraits;

namespace detail {
std::string ResolveAssetPath(const std::string& relative);
}

// Process-wide cache of loaded assets by path (an engine singleton per asset type).
template <class T>
class AssetCache {
  public:
    static std::shared_ptr<const T> Get(const std::string& path, std::string& error) {
        auto& m = Map();
        auto it = m.find(path);
        if (it != m.end()) return it->second;
        auto a = AssetTraits<T>::Load(detail::ResolveAssetPath(path), error);
        if (a) m[path] = a;
        return a;
    }
    static std::string PathOf(const T* a) {
        for (auto& [p, v] : Map())
            if (v.get() == a) return p;
        return "";
    }

  private:
    static std::map<std::string, std::shared_ptr<const T>>& Map() {
        static std::map<std::string, std::shared_ptr<const T>> m;
        return m;
    }
};

template <class T>
requires requires(const std::string& p, std::string& e) {
    AssetTraits<T>::Load(p, e);
}
struct Codec<std::shared_ptr<const T>> {
    static void Read(const json& j, std::shared_ptr<const T>& v, ReadContext& c) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        std::string path;
        if (j.is_string())
            path = j.get<std::string>();
        else if (j.is_object() && j.contains("asset") && j["asset"].is_string()) {
            path = j["asset"].get<std::string>();
            c.WarnUnknownMembers(j, {"asset"}, "an asset reference");
        } else
            return c.Error("expected an asset reference { \"asset\": \"path\" }, got " +
                           detail::JsonTypeName(j));
        std::string err;
        v = AssetCache<T>::Get(path, err);
        if (v) return;
        // A missing file of an asset the game can play on without (a cutscene) is a warning and
        // an empty stand-in instead of a failed load; the scene checker still counts the warning.
        if constexpr (requires { AssetTraits<T>::StandIn(path, path); }) {
            if (auto standIn = AssetTraits<T>::StandIn(path, detail::ResolveAssetPath(path))) {
                v = std::move(standIn);
                c.Warn("cannot load asset '" + ShowInput(path) + "': " + err + "; " +
                       AssetTraits<T>::kWithout);
                return;
            }
        }
        c.Error("cannot load asset '" + ShowInput(path) + "': " + err);
    }
    static json Write(const std::shared_ptr<const T>& v, WriteContext&) {
        if (!v) return nullptr;
        std::string path = AssetCache<T>::PathOf(v.get());
        if constexpr (requires { AssetTraits<T>::StandInPath(*v); })
            if (path.empty()) path = AssetTraits<T>::StandInPath(*v);
        return json{{"asset", path}};
    }
    static void Remap(std::shared_ptr<const T>&, RemapContext&) {}
};

// Plain records with their own Reflect (not components): a JSON object of their fields.
template <class T>
concept RecordType = HasReflect<T> && !std::is_base_of_v<Component, T>;

namespace detail {
void ReadRecord(const json& j, void* obj, const TypeInfo& type, ReadContext& c);
json WriteRecord(const void* obj, const TypeInfo& type, WriteContext& c);
void RemapRecord(void* obj, const TypeInfo& type, RemapContext& c);
}  // namespace detail

template <RecordType T>
struct Codec<T> {
    static void Read(const json& j, T& v, ReadContext& c) {
        detail::ReadRecord(j, &v, *TypeRegistry::Get().Of<T>(), c);
    }
    static json Write(const T& v, WriteContext& c) {
        return detail::WriteRecord(&v, *TypeRegistry::Get().Of<T>(), c);
    }
    static void Remap(T& v, RemapContext& c) {
        detail::RemapRecord(&v, *TypeRegistry::Get().Of<T>(), c);
    }
};

}  // namespace hc
