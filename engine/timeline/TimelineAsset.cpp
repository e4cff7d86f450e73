/*
 * Turns timeline JSON into a TimelineAsset and answers what a track wants at a given time. Load
 * reads a file and hands the JSON to Parse, which reads each track with a Reader that remembers
 * its place in the document. The first problem is thrown as a Fault and ends up in Parse as one
 * error line and a null result, so a caller gets a whole asset or none. ReadTrack sorts state
 * keys, transform keys and signals by time, and the sampling methods rely on that order.
 */
#include "engine/timeline/TimelineAsset.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/json/JsonRead.h"

namespace hc {

using json = nlohmann::json;

namespace {

std::string TypeName(const json& j) {
    return JsonKindName(j);
}

// The first fault met while reading: where (a JSON pointer) and what was expected.
struct Fault {
    std::string pointer;
    std::string what;
};

// Walks the document keeping the JSON pointer of the current place for messages.
class Reader {
  public:
    // Adds one path segment for as long as it lives, so nested scopes spell out the current place.
    // It must be held in a named variable: a temporary would pop its segment at the end of the
    // statement, before the value is read.
    struct Scope {
        Reader& r;
        Scope(Reader& reader, std::string seg) : r(reader) { r.path_.push_back(std::move(seg)); }
        ~Scope() { r.path_.pop_back(); }
    };
    // Throw puts a slash before each segment, so the one PointerChild puts in front is cut off
    // here.
    Scope At(const std::string& key) { return Scope(*this, PointerChild("", key).substr(1)); }
    Scope At(size_t i) { return Scope(*this, std::to_string(i)); }

    [[noreturn]] void Fail(const std::string& what) const { Throw(path_.size(), what); }
    // Fails naming the enclosing object (used from inside the scope of a missing key).
    [[noreturn]] void FailAbove(const std::string& what) const {
        // A missing key has no place of its own, so its segment is dropped: with "type" absent
        // from the first track, the path is /tracks/0/type and the message names /tracks/0.
        Throw(path_.empty() ? 0 : path_.size() - 1, what);
    }
    // Refuses keys outside `keys`, so a misspelled optional key is an error and not a silently
    // used default. Returns `j` itself so that a call can be chained.
    const json& Object(const json& j, const std::set<std::string>& keys) {
        if (!j.is_object()) Fail("expected an object, got " + TypeName(j));
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!keys.count(it.key())) {
                // The scope makes the message point at the unknown key, not at the object holding
                // it.
                auto s = At(it.key());
                Fail("unknown key");
            }
        return j;
    }
    double Time(const json& j) const {
        if (!j.is_number()) Fail("expected a time in seconds, got " + TypeName(j));
        // The kind is checked first so that a string gets a message about its type; here a number
        // JsonFloat cannot deliver and a negative one, such as -0.5, share the range message. Zero
        // is accepted.
        const auto t = JsonFloat(j);
        if (!t || *t < 0) Fail("expected a time of 0 s or more, got " + JsonGot(j));
        return *t;
    }
    std::string String(const json& j, bool allowEmpty = false) const {
        if (!j.is_string()) Fail("expected a string, got " + TypeName(j));
        std::string s = j.get<std::string>();
        if (s.empty() && !allowEmpty) Fail("expected a non-empty string");
        return s;
    }
    Vec3 Vector(const json& j) {
        if (!j.is_array() || j.size() != 3)
            Fail("expected an array of 3 numbers, got " + TypeName(j));
        Vec3 v;
        for (size_t i = 0; i < 3; ++i) {
            const auto x = JsonFloat(j[i]);
            if (!x) {
                // Entered only on failure, so that the message names the element, for example
                // /position/1 for a bad y.
                auto s = At(i);
                Fail("expected " + ExpectFloatText() + ", got " + JsonGot(j[i]));
            }
            v[static_cast<int>(i)] = *x;
        }
        return v;
    }
    const json& List(const json& j) const {
        if (!j.is_array()) Fail("expected a list, got " + TypeName(j));
        return j;
    }

  private:
    // Joins the first `depth` segments into the pointer. The text is built before the throw
    // because unwinding runs the Scope destructors, which empty path_.
    [[noreturn]] void Throw(size_t depth, const std::string& what) const {
        std::string p;
        for (size_t i = 0; i < depth; ++i) p += "/" + path_[i];
        // With no segments the whole document is meant, shown as "/".
        throw Fault{p.empty() ? "/" : p, what};
    }
    std::vector<std::string> path_;
};

// Required key `k` of object `o`; called inside the scope of `k`.
const json& Need(Reader& r, const json& o, const char* k) {
    // The check has to come before the lookup: operator[] on a const json object must not be given
    // a key that is absent.
    if (!o.contains(k)) r.FailAbove(std::string("missing \"") + k + "\"");
    return o[k];
}

template <class T>
void SortByTime(std::vector<T>& v) {
    // Stable, so entries with equal times keep their file order: signals at the same moment fire
    // as written, and of two state keys at the same time the later one wins.
    std::stable_sort(v.begin(), v.end(), [](const T& a, const T& b) { return a.time < b.time; });
}

TimelineTrack ReadTrack(Reader& r, const json& j) {
    // The accepted keys are those of all three kinds together; `only` below sorts out the ones
    // that do not fit this kind. "name" is allowed but not stored.
    r.Object(j, {"type", "object", "on", "afterEnd", "states", "keys", "space", "signals", "name"});
    TimelineTrack t;
    std::string type;
    {
        // The type is read before anything else because both `only` and the switch depend on it.
        auto s = r.At("type");
        type = r.String(Need(r, j, "type"));
        if (type == "activation")
            t.kind = TimelineTrack::Kind::Activation;
        else if (type == "animation")
            t.kind = TimelineTrack::Kind::Animation;
        else if (type == "signal")
            t.kind = TimelineTrack::Kind::Signal;
        else
            r.Fail("expected \"activation\", \"animation\" or \"signal\", got '" + type + "'");
    }
    {
        auto s = r.At("object");
        t.object = r.String(Need(r, j, "object"));
    }
    // Refuses a key that belongs to another kind, for example "signals" in an activation track,
    // which would otherwise be ignored without a word.
    auto only = [&](const char* key, TimelineTrack::Kind kind) {
        if (j.contains(key) && t.kind != kind) {
            auto s = r.At(key);
            r.Fail("not a key of " + type + " tracks");
        }
    };
    only("on", TimelineTrack::Kind::Activation);
    only("afterEnd", TimelineTrack::Kind::Activation);
    only("states", TimelineTrack::Kind::Animation);
    only("keys", TimelineTrack::Kind::Animation);
    only("space", TimelineTrack::Kind::Animation);
    only("signals", TimelineTrack::Kind::Signal);

    switch (t.kind) {
        case TimelineTrack::Kind::Activation: {
            {
                auto s = r.At("on");
                const json& on = r.List(Need(r, j, "on"));
                // Intervals keep their file order and may overlap, as ActiveAt looks through the
                // whole list. An empty list is accepted and means the object is off for the whole
                // run.
                for (size_t i = 0; i < on.size(); ++i) {
                    auto si = r.At(i);
                    if (!on[i].is_array() || on[i].size() != 2)
                        r.Fail("expected [start, end] in seconds, got " + TypeName(on[i]));
                    TimelineInterval in;
                    {
                        auto s0 = r.At(size_t{0});
                        in.start = r.Time(on[i][0]);
                    }
                    {
                        auto s1 = r.At(size_t{1});
                        in.end = r.Time(on[i][1]);
                    }
                    // The scopes of the two elements are closed by now, so the message names the
                    // interval as a whole. Equal ends pass, but [3, 3] is never active because the
                    // end is exclusive.
                    if (in.end < in.start) r.Fail("expected the end at or after the start");
                    t.on.push_back(in);
                }
            }
            if (j.contains("afterEnd")) {
                auto sa = r.At("afterEnd");
                const std::string a = r.String(j["afterEnd"]);
                if (a == "leave")
                    t.afterEnd = ActivationAfterEnd::Leave;
                else if (a == "active")
                    t.afterEnd = ActivationAfterEnd::Active;
                else if (a == "inactive")
                    t.afterEnd = ActivationAfterEnd::Inactive;
                else if (a == "revert")
                    t.afterEnd = ActivationAfterEnd::Revert;
                else
                    r.Fail("expected \"leave\", \"active\", \"inactive\" or \"revert\", got '" + a +
                           "'");
            }
            break;
        }
        case TimelineTrack::Kind::Animation: {
            // Either list is enough and both may be given. Only presence is checked, so an empty
            // list passes.
            if (!j.contains("states") && !j.contains("keys"))
                r.Fail("expected \"states\" or \"keys\" in an animation track");
            if (j.contains("states")) {
                auto s = r.At("states");
                const json& list = r.List(j["states"]);
                for (size_t i = 0; i < list.size(); ++i) {
                    auto si = r.At(i);
                    r.Object(list[i], {"time", "state"});
                    TimelineStateKey k;
                    {
                        auto st = r.At("time");
                        k.time = r.Time(Need(r, list[i], "time"));
                    }
                    {
                        auto ss = r.At("state");
                        k.state = r.String(Need(r, list[i], "state"));
                    }
                    t.states.push_back(std::move(k));
                }
                // StateAt stops at the first key later than the asked time, so it needs this
                // order.
                SortByTime(t.states);
            }
            if (j.contains("keys")) {
                auto s = r.At("keys");
                const json& list = r.List(j["keys"]);
                for (size_t i = 0; i < list.size(); ++i) {
                    auto si = r.At(i);
                    r.Object(list[i], {"time", "position", "rotation"});
                    TimelineTransformKey k;
                    {
                        auto st = r.At("time");
                        k.time = r.Time(Need(r, list[i], "time"));
                    }
                    if (list[i].contains("position")) {
                        auto sp = r.At("position");
                        k.position = r.Vector(list[i]["position"]);
                    }
                    if (list[i].contains("rotation")) {
                        auto sr = r.At("rotation");
                        // Euler degrees become a quaternion once at load, so RotationAt can use
                        // Slerp directly.
                        k.rotation = math::Euler(r.Vector(list[i]["rotation"]));
                    }
                    // A key may carry one channel only, and Sample then skips it for the other. A
                    // key with neither would have no effect, so it is refused.
                    if (!k.position && !k.rotation) r.Fail("expected \"position\" or \"rotation\"");
                    t.keys.push_back(std::move(k));
                }
                SortByTime(t.keys);
            }
            if (j.contains("space")) {
                auto ss = r.At("space");
                const std::string sp = r.String(j["space"]);
                if (sp != "local" && sp != "world")
                    r.Fail("expected \"local\" or \"world\", got '" + sp + "'");
                // Applies to the transform keys only; state keys take no notice of it.
                t.worldSpace = sp == "world";
            }
            break;
        }
        case TimelineTrack::Kind::Signal: {
            auto s = r.At("signals");
            const json& list = r.List(Need(r, j, "signals"));
            for (size_t i = 0; i < list.size(); ++i) {
                auto si = r.At(i);
                const json& e =
                    r.Object(list[i], {"time", "component", "method", "arg", "retroactive"});
                TimelineSignal sig;
                {
                    auto st = r.At("time");
                    sig.time = r.Time(Need(r, e, "time"));
                }
                {
                    auto sm = r.At("method");
                    sig.method = r.String(Need(r, e, "method"));
                }
                // Without this key `component` stays empty, which makes the object itself the
                // target of the call.
                if (e.contains("component")) {
                    auto sc = r.At("component");
                    sig.component = r.String(e["component"]);
                }
                if (e.contains("retroactive")) {
                    auto sr = r.At("retroactive");
                    if (!e["retroactive"].is_boolean())
                        r.Fail("expected true or false, got " + TypeName(e["retroactive"]));
                    sig.retroactive = e["retroactive"].get<bool>();
                }
                // Without "arg" the variant stays at monostate, meaning no argument.
                if (e.contains("arg")) {
                    auto sa = r.At("arg");
                    const json& a = e["arg"];
                    // The JSON form picks the type: 2 becomes an int, 2.0 a float. A whole number
                    // outside the range of int, such as 3000000000, matches no branch and is
                    // refused instead of being rounded to a float. Null, lists and objects are
                    // refused too.
                    if (a.is_boolean())
                        sig.arg = a.get<bool>();
                    else if (a.is_number_integer() && JsonInteger(a, INT_MIN, INT_MAX))
                        sig.arg = static_cast<int>(*JsonInteger(a, INT_MIN, INT_MAX));
                    else if (!a.is_number_integer() && JsonFloat(a))
                        sig.arg = *JsonFloat(a);
                    else if (a.is_string())
                        sig.arg = a.get<std::string>();
                    else
                        r.Fail("expected a number in range, true or false or a string, got " +
                               JsonGot(a));
                }
                t.signals.push_back(std::move(sig));
            }
            SortByTime(t.signals);
            break;
        }
    }
    return t;
}

// The latest moment any track mentions.
double LatestTime(const TimelineAsset& a) {
    // Starts at 0, so an asset without tracks lasts 0 s. With an interval [8, 12] and a last key
    // at 5 the result is 12.
    double end = 0;
    for (const auto& t : a.tracks) {
        for (const auto& i : t.on) end = std::max(end, i.end);
        for (const auto& k : t.states) end = std::max(end, k.time);
        for (const auto& k : t.keys) end = std::max(end, k.time);
        for (const auto& k : t.signals) end = std::max(end, k.time);
    }
    return end;
}

// Finds the neighbours of `time` among the keys that carry the channel `get` selects and blends
// them with `mix`. `keys` must be sorted by time. Outside the keys the nearest value is held.
template <class V, class Get, class Mix>
std::optional<V> Sample(const std::vector<TimelineTransformKey>& keys, double time, Get get,
                        Mix mix) {
    const TimelineTransformKey* before = nullptr;
    const TimelineTransformKey* after = nullptr;
    for (const auto& k : keys) {
        // Keys without this channel are passed over, so a position is blended across a key that
        // has only a rotation.
        if (!get(k)) continue;
        if (k.time <= time) {
            // Overwritten by each later match, so of several keys at the same time the last one
            // counts.
            before = &k;
        } else {
            after = &k;
            break;
        }
    }
    if (!before && !after) return std::nullopt;
    if (!before) return *get(*after);
    // Past the last key its value is held; the time comparison also keeps the division below from
    // having a zero span.
    if (!after || after->time <= before->time) return *get(*before);
    // With keys at 0 and 5 s, time 2 gives 0.4, so z going from 0 to 40 is at 16.
    const float f = static_cast<float>((time - before->time) / (after->time - before->time));
    return mix(*get(*before), *get(*after), f);
}

}  // namespace

// The exclusive end lets [0, 4] and [4, 8] meet without both claiming 4. It also means that an
// interval ending at the duration is already off when the playhead arrives there.
bool TimelineTrack::ActiveAt(double time) const {
    for (const auto& i : on)
        if (time >= i.start && time < i.end) return true;
    return false;
}

// Returns only the latest key, so a step over several keys yields just the last of them.
int TimelineTrack::StateAt(double time) const {
    int found = -1;
    for (size_t i = 0; i < states.size() && states[i].time <= time; ++i)
        found = static_cast<int>(i);
    return found;
}

std::optional<Vec3> TimelineTrack::PositionAt(double time) const {
    return Sample<Vec3>(
        keys, time,
        [](const TimelineTransformKey& k) -> const std::optional<Vec3>& { return k.position; },
        [](const Vec3& a, const Vec3& b, float f) { return a + (b - a) * f; });
}

// Slerp turns between the two rotations at a constant rate, where blending the components one by
// one would not.
std::optional<Quat> TimelineTrack::RotationAt(double time) const {
    return Sample<Quat>(
        keys, time,
        [](const TimelineTransformKey& k) -> const std::optional<Quat>& { return k.rotation; },
        [](const Quat& a, const Quat& b, float f) { return math::Slerp(a, b, f); });
}

std::shared_ptr<const TimelineAsset> TimelineAsset::Parse(const json& j, const std::string& file,
                                                          std::string* error) {
    Reader r;
    try {
        r.Object(j, {"duration", "tracks", "name"});
        auto asset = std::make_shared<TimelineAsset>();
        {
            // Tracks are read before the duration because the default duration is taken from them.
            auto s = r.At("tracks");
            const json& tracks = r.List(Need(r, j, "tracks"));
            for (size_t i = 0; i < tracks.size(); ++i) {
                auto si = r.At(i);
                asset->tracks.push_back(ReadTrack(r, tracks[i]));
            }
        }
        if (j.contains("duration")) {
            auto s = r.At("duration");
            // A given duration is not compared with the tracks; it may be shorter than their last
            // key or longer.
            asset->duration = r.Time(j["duration"]);
        } else {
            asset->duration = LatestTime(*asset);
        }
        return asset;
    } catch (const Fault& f) {
        // `error` is optional, so it is tested before each write. The half-built asset is released
        // as the exception leaves the block.
        if (error) *error = LoadErrorLine(file, f.pointer, f.what);
        return nullptr;
    } catch (const json::exception& e) {
        // Catches what the JSON library itself throws; the place is not known here, so the line
        // names the root.
        if (error) *error = LoadErrorLine(file, "/", "expected " + DescribeJsonException(e));
        return nullptr;
    }
}

std::shared_ptr<const TimelineAsset> TimelineAsset::Empty(std::string standInFor) {
    // Each call makes a new object. TimelinePlayer compares assets by pointer, so two empty
    // timelines count as different ones.
    auto asset = std::make_shared<TimelineAsset>();
    asset->standInFor = std::move(standInFor);
    return asset;
}

std::shared_ptr<const TimelineAsset> TimelineAsset::Load(const std::string& path,
                                                         std::string* error) {
    JsonParseResult r = ReadJsonFile(path, path);
    if (!r.ok()) {
        if (error) *error = r.error;
        return nullptr;
    }
    // Refers into `r`, which outlives the call; Parse copies what it keeps.
    const json& j = r.value;
    return Parse(j, path, error);
}

}  // namespace hc
