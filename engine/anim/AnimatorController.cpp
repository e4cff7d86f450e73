/*
 * Turns the JSON text of an animator controller into a checked, read-only object in which names
 * are already resolved to indices. Parse reads the parameters first and then layer by layer; in a
 * layer the states come before the default state and the transitions, because each step looks up
 * names that earlier steps stored. The helpers take a Reader and the JSON pointer of the value in
 * hand, and a failed check throws ParseFailure, which Parse turns into one error line and a null
 * result. The curve, hash and Find functions below work on plain stored data and need no JSON.
 */
#include "engine/anim/AnimatorController.h"

#include <nlohmann/json.hpp>

#include "engine/json/JsonRead.h"
#include "engine/log/LogText.h"
#include "engine/reflect/TypeBuilder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace hc {
namespace {

using Json = nlohmann::json;

// Thrown only inside this file to unwind a failed parse; Parse turns it into the error line.
struct ParseFailure {
    // The finished error line, with file and pointer already in it, so Parse can hand it on
    // unchanged.
    std::string message;
};

const char* KindName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a bool";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::discarded:
            return "nothing";
        // Signed, unsigned and floating numbers are separate kinds in the library; all of them end
        // up here.
        default:
            return "a number";
    }
}

// Checked access to JSON values. Each getter tests the kind before it reads, so a wrong type ends
// in an error line that names the place, such as /layers/0/name, and the caller can use the result
// without a test of its own.
class Reader {
  public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    // Being noreturn lets functions such as ParseParameterType end in a call to it without a
    // return value.
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw ParseFailure{LoadErrorLine(file_, path, what)};
    }
    void Expect(bool ok, const std::string& path, const std::string& what, const Json& got) const {
        if (!ok) Fail(path, "expected " + what + ", got " + KindName(got));
    }

    // Refuses unknown keys, so a misspelt optional key, say "lenght" in a state, is an error and
    // doesn't quietly leave the default in place. Required keys aren't checked here; each caller
    // asks for its own.
    const Json& Object(const Json& j, const std::string& path,
                       std::initializer_list<const char*> allowed) const {
        Expect(j.is_object(), path, "an object", j);
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = std::any_of(allowed.begin(), allowed.end(),
                                     [&](const char* k) { return it.key() == k; });
            if (!known) {
                std::string list;
                for (const char* k : allowed) list += std::string(list.empty() ? "" : ", ") + k;
                Fail(PointerChild(path, it.key()), "unknown key (expected one of: " + list + ")");
            }
        }
        return j;
    }
    const Json& Array(const Json& j, const std::string& path) const {
        Expect(j.is_array(), path, "an array", j);
        return j;
    }
    std::string String(const Json& j, const std::string& path) const {
        Expect(j.is_string(), path, "a string", j);
        return j.get<std::string>();
    }
    std::string NonEmptyString(const Json& j, const std::string& path) const {
        std::string s = String(j, path);
        if (s.empty()) Fail(path, "expected a non-empty string");
        return s;
    }
    // Whole numbers pass as well: 2 is as good as 2.0. A number that JsonFloat turns down is still
    // an error.
    float Number(const Json& j, const std::string& path) const {
        Expect(j.is_number(), path, "a number", j);
        auto v = JsonFloat(j);
        if (!v) Fail(path, "expected " + ExpectFloatText() + ", got " + JsonGot(j));
        return *v;
    }
    // Stricter than Number: 2.0 is stored as a floating value and is refused. The int limits
    // passed to JsonInteger are what allow the plain cast at the end.
    int Integer(const Json& j, const std::string& path) const {
        Expect(j.is_number_integer(), path, "an integer", j);
        auto v = JsonInteger(j, INT_MIN, INT_MAX);
        if (!v)
            Fail(path, "expected " + ExpectIntegerText(INT_MIN, INT_MAX) + ", got " + JsonGot(j));
        return static_cast<int>(*v);
    }
    bool Bool(const Json& j, const std::string& path) const {
        Expect(j.is_boolean(), path, "a bool", j);
        return j.get<bool>();
    }

  private:
    std::string file_;
};

// Key("/layers/0", "name") gives "/layers/0/name". The key isn't escaped, so this is for fixed key
// names without '/' or '~'; keys taken from the input go through PointerChild.
std::string Key(const std::string& path, const char* key) {
    return path + "/" + key;
}
std::string Index(const std::string& path, size_t i) {
    return path + "/" + std::to_string(i);
}

AnimatorParameterType ParseParameterType(const Reader& r, const Json& j, const std::string& path) {
    std::string s = r.String(j, path);
    if (s == "bool") return AnimatorParameterType::Bool;
    if (s == "float") return AnimatorParameterType::Float;
    if (s == "int") return AnimatorParameterType::Int;
    if (s == "trigger") return AnimatorParameterType::Trigger;
    r.Fail(path,
           "expected \"bool\", \"float\", \"int\" or \"trigger\", got \"" + ShowInput(s) + "\"");
}

AnimatorParameter ParseParameter(const Reader& r, const Json& j, const std::string& path) {
    r.Object(j, path, {"name", "type", "default"});
    if (!j.contains("name")) r.Fail(path, "expected key \"name\"");
    if (!j.contains("type")) r.Fail(path, "expected key \"type\"");
    AnimatorParameter p;
    p.name = r.NonEmptyString(j["name"], Key(path, "name"));
    // Read before the default, because the type decides which kind of value the default must be
    // and which field takes it.
    p.type = ParseParameterType(r, j["type"], Key(path, "type"));
    if (j.contains("default")) {
        const std::string dp = Key(path, "default");
        switch (p.type) {
            case AnimatorParameterType::Float:
                p.defaultFloat = r.Number(j["default"], dp);
                break;
            case AnimatorParameterType::Int:
                p.defaultInt = r.Integer(j["default"], dp);
                break;
            case AnimatorParameterType::Bool:
            // A trigger's default is a bool too: true means that it starts out set.
            case AnimatorParameterType::Trigger:
                p.defaultBool = r.Bool(j["default"], dp);
                break;
        }
    }
    return p;
}

// Looks the name up in the parameters parsed so far, which is why Parse must read them all before
// the first layer. Returns the index, so that later code needs no search by name.
int RequireFloatParameter(const Reader& r, const AnimatorController& c, const std::string& name,
                          const std::string& path) {
    int i = c.FindParameter(name);
    if (i < 0)
        r.Fail(path, "expected the name of a declared parameter, got \"" + ShowInput(name) + "\"");
    if (c.parameters[i].type != AnimatorParameterType::Float)
        r.Fail(path, "expected a float parameter, \"" + ShowInput(name) + "\" is not one");
    return i;
}

// All four keys are optional, and what is left out keeps the model's own defaults.
RootMotionModel ParseRootMotion(const Reader& r, const AnimatorController& c, const Json& j,
                                const std::string& path) {
    r.Object(j, path, {"parameter", "forward", "turnParameter", "turnRate"});
    RootMotionModel m;
    if (j.contains("parameter")) {
        m.parameter = r.NonEmptyString(j["parameter"], Key(path, "parameter"));
        m.parameterIndex = RequireFloatParameter(r, c, m.parameter, Key(path, "parameter"));
    }
    if (j.contains("forward")) {
        const std::string fp = Key(path, "forward");
        const Json& pts = r.Array(j["forward"], fp);
        for (size_t i = 0; i < pts.size(); ++i) {
            const std::string pp = Index(fp, i);
            r.Expect(pts[i].is_array() && pts[i].size() == 2, pp, "an [x, speed] pair", pts[i]);
            PiecewiseLinear::Point p{r.Number(pts[i][0], Index(pp, 0)),
                                     r.Number(pts[i][1], Index(pp, 1))};
            // Strictly increasing x keeps the divisor in PiecewiseLinear::Evaluate above zero. The
            // points 0, 1, 1 fail at the third.
            if (!m.forwardSpeed.points.empty() && p.x <= m.forwardSpeed.points.back().x)
                r.Fail(Index(pp, 0), "expected x values in increasing order");
            m.forwardSpeed.points.push_back(p);
        }
    }
    if (j.contains("turnParameter")) {
        m.turnParameter = r.NonEmptyString(j["turnParameter"], Key(path, "turnParameter"));
        m.turnParameterIndex =
            RequireFloatParameter(r, c, m.turnParameter, Key(path, "turnParameter"));
    }
    if (j.contains("turnRate")) m.turnRate = r.Number(j["turnRate"], Key(path, "turnRate"));
    return m;
}

AnimationEvent ParseEvent(const Reader& r, const Json& j, const std::string& path) {
    r.Object(j, path, {"time", "operation", "float", "int", "string"});
    if (!j.contains("time")) r.Fail(path, "expected key \"time\"");
    if (!j.contains("operation")) r.Fail(path, "expected key \"operation\"");
    AnimationEvent e;
    e.time = r.Number(j["time"], Key(path, "time"));
    // Event times are fractions of the state, not seconds: 0.5 is halfway through, whatever the
    // length.
    if (e.time < 0 || e.time > 1) r.Fail(Key(path, "time"), "expected a normalised time in 0..1");
    e.operation = r.NonEmptyString(j["operation"], Key(path, "operation"));
    int args = int(j.contains("float")) + int(j.contains("int")) + int(j.contains("string"));
    // An event has a single argType, so a second argument would have nowhere to go.
    if (args > 1) r.Fail(path, "expected at most one of \"float\", \"int\", \"string\"");
    if (j.contains("float")) {
        e.argType = AnimationEventArg::Float;
        e.floatArg = r.Number(j["float"], Key(path, "float"));
    } else if (j.contains("int")) {
        e.argType = AnimationEventArg::Int;
        e.intArg = r.Integer(j["int"], Key(path, "int"));
    } else if (j.contains("string")) {
        e.argType = AnimationEventArg::String;
        // Unlike names, a string argument may be empty.
        e.stringArg = r.String(j["string"], Key(path, "string"));
    }
    return e;
}

// Parses one state. Needs the parameters in place for speedParameter and rootMotion, and the
// layer's name for the full path; the caller checks for duplicates and adds the state to the
// layer.
AnimatorState ParseState(const Reader& r, const AnimatorController& c, const std::string& layer,
                         const Json& j, const std::string& path) {
    r.Object(j, path,
             {"name", "machine", "tag", "length", "loop", "speed", "speedParameter", "rootMotion",
              "events"});
    if (!j.contains("name")) r.Fail(path, "expected key \"name\"");
    AnimatorState s;
    s.name = r.NonEmptyString(j["name"], Key(path, "name"));
    // The dot joins the parts of a path, so a dot inside a name could make two different states
    // look alike.
    if (s.name.find('.') != std::string::npos)
        r.Fail(Key(path, "name"), "expected a name without '.' (use \"machine\" for sub-states)");
    if (j.contains("machine")) s.machine = r.NonEmptyString(j["machine"], Key(path, "machine"));
    // In layer "Base", state "Drive" of machine "Car" gets the path "Car.Drive" and the full path
    // "Base.Car.Drive"; without a machine they are "Drive" and "Base.Drive".
    s.path = s.machine.empty() ? s.name : s.machine + "." + s.name;
    s.fullPath = layer + "." + s.path;
    s.fullPathHash = StateNameHash(s.fullPath);
    if (j.contains("tag")) s.tag = r.String(j["tag"], Key(path, "tag"));
    if (j.contains("length")) {
        s.length = r.Number(j["length"], Key(path, "length"));
        if (s.length <= 0) r.Fail(Key(path, "length"), "expected a length above 0 seconds");
    }
    if (j.contains("loop")) s.loop = r.Bool(j["loop"], Key(path, "loop"));
    if (j.contains("speed")) s.speed = r.Number(j["speed"], Key(path, "speed"));
    if (j.contains("speedParameter")) {
        const std::string sp = Key(path, "speedParameter");
        s.speedParameter = r.NonEmptyString(j["speedParameter"], sp);
        s.speedParameterIndex = RequireFloatParameter(r, c, s.speedParameter, sp);
    }
    if (j.contains("rootMotion")) {
        // Set even for an empty object, so "rootMotion": {} differs from leaving the key out.
        s.hasRootMotion = true;
        s.rootMotion = ParseRootMotion(r, c, j["rootMotion"], Key(path, "rootMotion"));
    }
    if (j.contains("events")) {
        const std::string ep = Key(path, "events");
        const Json& evs = r.Array(j["events"], ep);
        for (size_t i = 0; i < evs.size(); ++i)
            s.events.push_back(ParseEvent(r, evs[i], Index(ep, i)));
        // Puts the events in time order whatever the order in the file. The sort is stable: of
        // events at 0.5, 0.2 and 0.5, the one at 0.2 comes first and the other two keep their
        // written order.
        std::stable_sort(
            s.events.begin(), s.events.end(),
            [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return s;
}

// Accepts a mode only if it suits the parameter's type. The first switch picks the text for the
// error message and the one in the loop makes the test, so a change to the rules has to be made in
// both.
ConditionMode ParseMode(const Reader& r, const Json& j, const std::string& path,
                        AnimatorParameterType type, const std::string& param) {
    std::string s = r.String(j, path);
    struct Entry {
        const char* name;
        ConditionMode mode;
    };
    static constexpr Entry kModes[] = {
        {"true", ConditionMode::True},       {"false", ConditionMode::False},
        {"greater", ConditionMode::Greater}, {"less", ConditionMode::Less},
        {"equals", ConditionMode::Equals},   {"notEquals", ConditionMode::NotEquals},
        {"trigger", ConditionMode::Trigger}};
    const char* allowed = "";
    switch (type) {
        case AnimatorParameterType::Bool:
            allowed = "\"true\" or \"false\"";
            break;
        case AnimatorParameterType::Float:
            allowed = "\"greater\" or \"less\"";
            break;
        case AnimatorParameterType::Int:
            allowed = "\"equals\", \"notEquals\", \"greater\" or \"less\"";
            break;
        case AnimatorParameterType::Trigger:
            allowed = "\"trigger\"";
            break;
    }
    for (const Entry& e : kModes) {
        if (s != e.name) continue;
        bool ok = false;
        switch (type) {
            case AnimatorParameterType::Bool:
                ok = e.mode == ConditionMode::True || e.mode == ConditionMode::False;
                break;
            case AnimatorParameterType::Float:
                ok = e.mode == ConditionMode::Greater || e.mode == ConditionMode::Less;
                break;
            case AnimatorParameterType::Int:
                ok = e.mode == ConditionMode::Equals || e.mode == ConditionMode::NotEquals ||
                     e.mode == ConditionMode::Greater || e.mode == ConditionMode::Less;
                break;
            case AnimatorParameterType::Trigger:
                ok = e.mode == ConditionMode::Trigger;
                break;
        }
        // A known mode that doesn't suit the type isn't returned. "greater" for a bool matches no
        // later entry either and ends in the same error as an unknown word.
        if (ok) return e.mode;
    }
    r.Fail(path, std::string("expected ") + allowed + " for parameter \"" + ShowInput(param) +
                     "\", got \"" + ShowInput(s) + "\"");
}

TransitionCondition ParseCondition(const Reader& r, const AnimatorController& c, const Json& j,
                                   const std::string& path) {
    r.Object(j, path, {"parameter", "mode", "value"});
    if (!j.contains("parameter")) r.Fail(path, "expected key \"parameter\"");
    TransitionCondition cond;
    cond.parameter = r.NonEmptyString(j["parameter"], Key(path, "parameter"));
    // The index is stored beside the name and refers to the controller's parameter list, whose
    // order must not change after this.
    cond.parameterIndex = c.FindParameter(cond.parameter);
    if (cond.parameterIndex < 0)
        r.Fail(Key(path, "parameter"), "expected the name of a declared parameter, got \"" +
                                           ShowInput(cond.parameter) + "\"");
    AnimatorParameterType type = c.parameters[cond.parameterIndex].type;
    // Mode may be left out for a trigger, which has just one, and for a bool, which keeps the mode
    // a new condition starts with. Int and float parameters have to name theirs.
    if (j.contains("mode")) {
        cond.mode = ParseMode(r, j["mode"], Key(path, "mode"), type, cond.parameter);
    } else if (type == AnimatorParameterType::Trigger) {
        cond.mode = ConditionMode::Trigger;
    } else if (type != AnimatorParameterType::Bool) {
        r.Fail(path, "expected key \"mode\"");
    }
    // Only the comparing modes (greater, less, equals, notEquals) use a threshold.
    bool needsValue = cond.mode != ConditionMode::True && cond.mode != ConditionMode::False &&
                      cond.mode != ConditionMode::Trigger;
    if (needsValue) {
        if (!j.contains("value")) r.Fail(path, "expected key \"value\"");
        // For an int parameter the value must be whole in the file as well, so 3 passes and 3.5 is
        // refused; it is then stored as a float, like the others.
        cond.threshold = type == AnimatorParameterType::Int
                             ? static_cast<float>(r.Integer(j["value"], Key(path, "value")))
                             : r.Number(j["value"], Key(path, "value"));
    } else if (j.contains("value")) {
        // A value the mode would ignore is refused, because the file then asks for something that
        // wouldn't happen.
        r.Fail(Key(path, "value"), "expected no value for this mode");
    }
    return cond;
}

// Turns a state's name into its index in the layer. FindState also gives -1 for a short name that
// several states share, so such a name ends in this error and has to be written with its machine.
int ResolveStateRef(const Reader& r, const AnimatorController& c, int layer, const Json& j,
                    const std::string& path) {
    std::string name = r.NonEmptyString(j, path);
    int idx = c.FindState(layer, name);
    if (idx < 0)
        r.Fail(path, "expected a state of layer \"" + ShowInput(c.layers[layer].name) +
                         "\", got \"" + ShowInput(name) + "\"");
    return idx;
}

// Parses one transition of a layer whose states are already stored; both ends are kept as state
// indices, with kAnyState as the special source.
AnimatorTransition ParseTransition(const Reader& r, const AnimatorController& c, int layer,
                                   const Json& j, const std::string& path) {
    r.Object(j, path,
             {"from", "to", "conditions", "exitTime", "duration", "durationUnit", "interrupt",
              "toSelf"});
    if (!j.contains("from")) r.Fail(path, "expected key \"from\"");
    if (!j.contains("to")) r.Fail(path, "expected key \"to\"");
    AnimatorTransition t;
    // Compared before the normal lookup, so this text always means the special source, even if a
    // state has that name. It has no such meaning in "to".
    if (j["from"].is_string() && j["from"].get<std::string>() == "Any State") {
        t.from = AnimatorTransition::kAnyState;
    } else {
        t.from = ResolveStateRef(r, c, layer, j["from"], Key(path, "from"));
    }
    t.to = ResolveStateRef(r, c, layer, j["to"], Key(path, "to"));
    if (j.contains("conditions")) {
        const std::string cp = Key(path, "conditions");
        const Json& conds = r.Array(j["conditions"], cp);
        for (size_t i = 0; i < conds.size(); ++i)
            t.conditions.push_back(ParseCondition(r, c, conds[i], Index(cp, i)));
    }
    if (j.contains("exitTime")) {
        // A flag of its own, because 0 is a valid exit time and can't stand for "none".
        t.hasExitTime = true;
        t.exitTime = r.Number(j["exitTime"], Key(path, "exitTime"));
        if (t.exitTime < 0) r.Fail(Key(path, "exitTime"), "expected an exit time of 0 or more");
    }
    if (!t.hasExitTime && t.conditions.empty())
        r.Fail(path, "expected conditions or an exit time (otherwise it would fire every update)");
    // A duration of 0 is allowed; only negative ones are refused.
    if (j.contains("duration")) {
        t.duration = r.Number(j["duration"], Key(path, "duration"));
        if (t.duration < 0) r.Fail(Key(path, "duration"), "expected a duration of 0 or more");
    }
    if (j.contains("durationUnit")) {
        std::string u = r.String(j["durationUnit"], Key(path, "durationUnit"));
        // Without the key, the unit stays as a new transition has it. Other words are refused, so
        // a typo can't change how the duration is read.
        if (u == "seconds") {
            t.fixedDuration = true;
        } else if (u == "normalized") {
            t.fixedDuration = false;
        } else {
            r.Fail(Key(path, "durationUnit"),
                   "expected \"seconds\" or \"normalized\", got \"" + ShowInput(u) + "\"");
        }
    }
    if (j.contains("interrupt")) t.canInterrupt = r.Bool(j["interrupt"], Key(path, "interrupt"));
    if (j.contains("toSelf")) t.canTransitionToSelf = r.Bool(j["toSelf"], Key(path, "toSelf"));
    return t;
}

// Parses one layer straight into the controller, since the lookups for the default state and the
// transitions go through the controller's layer list. If a check fails, the half-filled layer goes
// away with the whole controller.
void ParseLayer(const Reader& r, AnimatorController& c, const Json& j, const std::string& path) {
    r.Object(j, path, {"name", "weight", "defaultState", "states", "transitions"});
    if (!j.contains("name")) r.Fail(path, "expected key \"name\"");
    if (!j.contains("states")) r.Fail(path, "expected key \"states\"");
    // This reference stays valid for the whole call because nothing called from here adds another
    // layer.
    AnimatorLayer& layer = c.layers.emplace_back();
    const int li = static_cast<int>(c.layers.size()) - 1;
    layer.name = r.NonEmptyString(j["name"], Key(path, "name"));
    // Stops before the new layer, which is already in the list and would match itself.
    for (int i = 0; i < li; ++i)
        if (c.layers[i].name == layer.name)
            r.Fail(Key(path, "name"),
                   "expected a unique layer name, \"" + ShowInput(layer.name) + "\" repeats");
    if (j.contains("weight")) {
        layer.defaultWeight = r.Number(j["weight"], Key(path, "weight"));
        if (layer.defaultWeight < 0 || layer.defaultWeight > 1)
            r.Fail(Key(path, "weight"), "expected a weight in 0..1");
    }
    const std::string sp = Key(path, "states");
    const Json& states = r.Array(j["states"], sp);
    if (states.empty()) r.Fail(sp, "expected at least one state");
    for (size_t i = 0; i < states.size(); ++i) {
        AnimatorState s = ParseState(r, c, layer.name, states[i], Index(sp, i));
        // The path has to be unique, not the short name: "Car.Idle" and "Bike.Idle" may share a
        // layer.
        for (const AnimatorState& other : layer.states)
            if (other.path == s.path)
                r.Fail(Index(sp, i),
                       "expected a unique state, \"" + ShowInput(s.path) + "\" repeats");
        layer.states.push_back(std::move(s));
    }
    // Resolved after the state list is complete, so it may name any state of the layer.
    if (j.contains("defaultState"))
        layer.defaultState =
            ResolveStateRef(r, c, li, j["defaultState"], Key(path, "defaultState"));
    // Read last for the same reason: a transition may lead to a state that is written after the
    // one it starts from.
    if (j.contains("transitions")) {
        const std::string tp = Key(path, "transitions");
        const Json& ts = r.Array(j["transitions"], tp);
        for (size_t i = 0; i < ts.size(); ++i)
            layer.transitions.push_back(ParseTransition(r, c, li, ts[i], Index(tp, i)));
        // Any State transitions win over the current state's own ones.
        std::stable_partition(
            layer.transitions.begin(), layer.transitions.end(),
            [](const AnimatorTransition& t) { return t.from == AnimatorTransition::kAnyState; });
    }
}

}  // namespace

// Straight lines between the points, flat beyond both ends. With (0, 0), (2, 1) and (4, 5), x = 3
// lies between the last two and gives 1 + (5 - 1) * (3 - 2) / (4 - 2) = 3, while x = 9 gives 5.
// With no points the result is 0, and a single point gives its y everywhere.
float PiecewiseLinear::Evaluate(float x) const {
    if (points.empty()) return 0;
    if (x <= points.front().x) return points.front().y;
    if (x >= points.back().x) return points.back().y;
    // Here x lies strictly between the ends, so the first point at or beyond it has a neighbour
    // before it.
    for (size_t i = 1; i < points.size(); ++i) {
        if (x <= points[i].x) {
            const Point& a = points[i - 1];
            const Point& b = points[i];
            return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        }
    }
    // With points in order, only an x that isn't a number gets here, since it fails each
    // comparison above.
    return points.back().y;
}

// The 32-bit FNV-1a hash. Unsigned arithmetic wraps by definition, and the final cast can give a
// negative result, so callers shouldn't take the sign to mean anything: "a" hashes to -468965076.
int StateNameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char ch : name) {
        // The cast to an unsigned byte gives characters above 127 the same hash whether or not
        // char is signed on the platform.
        h ^= static_cast<uint8_t>(ch);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// Exact, case-sensitive match, or -1. Parse refuses repeated names, so in a parsed controller
// there is at most one match.
int AnimatorController::FindParameter(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindLayer(std::string_view n) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == n) return static_cast<int>(i);
    return -1;
}

// Tries the most exact reading of a name first. With the states "Car.Idle", "Bike.Idle" and
// "Car.Drive", the name "Bike.Idle" gives 1 by path, "Car" gives 0 as the machine's first state,
// "Drive" gives 2 by its short name, and "Idle" gives -1 because two states share it.
int AnimatorController::FindState(int layer, std::string_view n) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[layer].states;
    // A state without a machine has its short name as its path, so it is found here even if states
    // inside machines share that name.
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].fullPath == n || states[i].path == n) return static_cast<int>(i);
    // A machine's name stands for its first state in file order, so reordering the states changes
    // where such a reference leads.
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].machine == n) return static_cast<int>(i);
    int found = -1;
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name != n) continue;
        if (found >= 0) return -1;  // ambiguous short name
        found = static_cast<int>(i);
    }
    return found;
}

// Returns a complete controller or null. The error pointer may be null; if given, it is cleared on
// success and set on failure. The result is shared as const, so the indices stored while parsing
// stay right.
std::shared_ptr<const AnimatorController> AnimatorController::Parse(std::string_view text,
                                                                    const std::string& fileName,
                                                                    std::string* error) {
    Reader r(fileName);
    try {
        JsonParseResult parsed = ParseJsonText(text, fileName);
        // Syntax errors are thrown on as ParseFailure, so they leave by the same way as failed
        // checks.
        if (!parsed.ok()) throw ParseFailure{parsed.error};
        Json& root = parsed.value;
        auto c = std::make_shared<AnimatorController>();
        c->sourceFile = fileName;
        // Only "layers" is required; a controller may do without a name and without parameters.
        r.Object(root, "", {"name", "parameters", "layers"});
        if (root.contains("name")) c->name = r.String(root["name"], "/name");
        if (root.contains("parameters")) {
            const Json& ps = r.Array(root["parameters"], "/parameters");
            for (size_t i = 0; i < ps.size(); ++i) {
                AnimatorParameter p = ParseParameter(r, ps[i], Index("/parameters", i));
                // Tested before the parameter is added, so that it can't match itself.
                if (c->FindParameter(p.name) >= 0)
                    r.Fail(Index("/parameters", i), "expected a unique parameter name, \"" +
                                                        ShowInput(p.name) + "\" repeats");
                c->parameters.push_back(std::move(p));
            }
        }
        if (!root.contains("layers")) r.Fail("", "expected key \"layers\"");
        const Json& ls = r.Array(root["layers"], "/layers");
        if (ls.empty()) r.Fail("/layers", "expected at least one layer");
        for (size_t i = 0; i < ls.size(); ++i) ParseLayer(r, *c, ls[i], Index("/layers", i));
        if (error) error->clear();
        return c;
    } catch (const ParseFailure& f) {
        if (error) *error = f.message;
    } catch (const Json::exception& e) {
        // Catches what the JSON library itself throws, so that callers see an error line for this
        // case too.
        if (error) *error = LoadErrorLine(fileName, "/", "expected " + DescribeJsonException(e));
    }
    return nullptr;
}

// The path also serves as the file name in error lines and as the controller's sourceFile. A file
// that can't be opened gives null and its own message, without reaching Parse.
std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& path,
                                                                   std::string* error) {
    // Binary mode hands the bytes to the parser as they are on disk, with no conversion of line
    // ends.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open the file";
        return nullptr;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), path, error);
}

}  // namespace hc
