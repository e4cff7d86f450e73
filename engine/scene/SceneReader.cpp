/*
 * Turns a scene or template document into objects of a target scene. Callers run Begin, then
 * BuildSome until the roots are used up, then Finish: Begin checks and copies the document,
 * BuildSome creates the objects through BuildNode, and Finish connects the references between
 * them. References wait because they may name objects further down the file. Faults pile up in
 * ctx_ with their place in the document and mostly don't stop the reading, but a single one makes
 * Finish return false.
 */
#include "engine/scene/SceneReader.h"

#include "engine/log/LogText.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"

namespace hc {

using json = nlohmann::json;

// The loader captures `this`, so the reader has to stay at one address for as long as ctx_ may
// call it.
SceneReader::SceneReader(World& world, Scene* target, std::string file)
    : world_(world), target_(target), ctx_(std::move(file)) {
    ctx_.templateLoader = [this](const std::string& path, std::string& err) {
        return world_.scenes().LoadTemplate(path, err);
    };
}

bool SceneReader::Begin(const json& root) {
    // Files are depth-checked as they are parsed; this covers documents built in memory, before
    // the copy below and the reader's own recursion over "children".
    if (!JsonDepthWithin(root)) {
        ctx_.Error("expected lists and objects nested at most " + std::to_string(kMaxJsonDepth) +
                   " deep");
        return false;
    }
    // A copy of its own, because objects_ points into it and is used across several BuildSome
    // calls, when the caller's document may be gone.
    root_ = root;
    if (!root_.is_object()) {
        ctx_.Error("expected an object with \"objects\"");
        return false;
    }
    for (auto it = root_.begin(); it != root_.end(); ++it) {
        if (it.key() != "name" && it.key() != "objects") {
            auto s = ctx_.At(it.key());
            ctx_.Error("unknown key (expected \"name\" or \"objects\")");
        }
    }
    if (root_.contains("name")) {
        if (!root_["name"].is_string()) {
            auto s = ctx_.At("name");
            ctx_.Error("expected a string");
        } else {
            sceneName = root_["name"].get<std::string>();
        }
    }
    if (!root_.contains("objects") || !root_["objects"].is_array()) {
        auto s = ctx_.At("objects");
        ctx_.Error("expected a list of objects");
        return false;
    }
    objects_ = &root_["objects"];
    // An unknown key or a non-string name doesn't return early above, so that further faults are
    // found too, but it still fails here.
    return ctx_.ok();
}

// next_ keeps the position between calls while n limits this one: with 100 roots and a limit of
// 64, the first call takes 0 to 63 and the second 64 to 99. A root that can't be built is passed
// over and leaves no entry in roots_.
void SceneReader::BuildSome(size_t maxRoots) {
    if (!objects_) return;
    auto s = ctx_.At("objects");
    for (size_t n = 0; n < maxRoots && next_ < objects_->size(); ++n, ++next_) {
        auto s2 = ctx_.At(next_);
        if (SceneObject* g = BuildNode((*objects_)[next_], nullptr)) roots_.push_back(g);
    }
}

static const char* const kNodeKeys[] = {"name",     "tag",      "layer", "active",
                                        "position", "rotation", "scale", "components",
                                        "children", "template", "set"};

// Creates one object, by cloning a template or from scratch, and then lays the node's own values
// over it. The order matters: components and children come before "set", whose paths may name
// them. Null is returned only when the node is not an object or its template can't be used; other
// faults are recorded and the rest of the node is still read. The depth check in Begin bounds the
// recursion over children.
SceneObject* SceneReader::BuildNode(const json& node, Transform* parent) {
    if (!node.is_object()) {
        ctx_.Error("expected an object, got " + detail::JsonTypeName(node));
        return nullptr;
    }
    for (auto it = node.begin(); it != node.end(); ++it) {
        bool known = false;
        for (const char* k : kNodeKeys) known = known || it.key() == k;
        if (!known) {
            auto s = ctx_.At(it.key());
            ctx_.Error("unknown key of an object");
        }
    }
    SceneObject* g = nullptr;
    if (node.contains("template")) {
        auto s = ctx_.At("template");
        if (!node["template"].is_string()) {
            ctx_.Error("expected a template file path");
            return nullptr;
        }
        std::string err;
        SceneObject* prefab =
            world_.scenes().LoadTemplate(node["template"].get<std::string>(), err);
        if (!prefab) {
            ctx_.Error(err);
            return nullptr;
        }
        g = world_.CloneInto(*prefab, target_, parent);
    } else {
        std::string name = "SceneObject";
        if (node.contains("name")) {
            auto s = ctx_.At("name");
            if (node["name"].is_string())
                name = node["name"].get<std::string>();
            else
                ctx_.Error("expected a string");
        }
        g = world_.CreateObject(name, parent, target_);
    }
    if (node.contains("name") && node["name"].is_string())
        g->name = node["name"].get<std::string>();
    if (node.contains("tag")) {
        auto s = ctx_.At("tag");
        if (!node["tag"].is_string())
            ctx_.Error("expected a tag name");
        else if (!world_.layers().HasTag(node["tag"].get<std::string>()))
            ctx_.Error("unknown tag '" + ShowInput(node["tag"].get<std::string>()) +
                       "' (add it to the project's tags)");
        else
            g->SetTag(node["tag"].get<std::string>());
    }
    if (node.contains("layer")) {
        auto s = ctx_.At("layer");
        const json& l = node["layer"];
        // The number 2 is accepted and 2.0 isn't, as is_number_integer is false for floats.
        if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() < 32)
            g->layer = l.get<int>();
        else if (l.is_string() && world_.layers().LayerByName(l.get<std::string>()) >= 0)
            g->layer = world_.layers().LayerByName(l.get<std::string>());
        else
            ctx_.Error("expected a layer name of the project or a number 0..31");
    }
    if (node.contains("active")) {
        auto s = ctx_.At("active");
        bool a = true;
        Codec<bool>::Read(node["active"], a, ctx_);
        // Set directly on the member; the tree is refreshed later, when SceneManager::Activate
        // makes the scene live.
        g->switchedOn_ = a;
    }
    Transform& t = g->transform();
    if (node.contains("position")) {
        auto s = ctx_.At("position");
        // Starting from the current value means that a read which leaves p alone changes nothing.
        // Rotation and scale work the same way.
        Vec3 p = t.localPosition();
        Codec<Vec3>::Read(node["position"], p, ctx_);
        t.SetLocalPosition(p);
    }
    if (node.contains("rotation")) {
        auto s = ctx_.At("rotation");
        Quat q = t.localRotation();
        Codec<Quat>::Read(node["rotation"], q, ctx_);
        t.SetLocalRotation(q);
    }
    if (node.contains("scale")) {
        auto s = ctx_.At("scale");
        Vec3 v = t.localScale();
        Codec<Vec3>::Read(node["scale"], v, ctx_);
        t.SetLocalScale(v);
    }
    if (node.contains("components")) {
        auto s = ctx_.At("components");
        ReadComponents(node["components"], *g);
    }
    if (node.contains("children")) {
        auto s = ctx_.At("children");
        const json& ch = node["children"];
        if (!ch.is_array()) {
            ctx_.Error("expected a list of objects");
        } else {
            for (size_t i = 0; i < ch.size(); ++i) {
                auto s2 = ctx_.At(i);
                BuildNode(ch[i], &g->transform());
            }
        }
    }
    if (node.contains("set")) {
        auto s = ctx_.At("set");
        ReadOverrides(node["set"], *g);
    }
    return g;
}

void SceneReader::ReadComponents(const json& list, SceneObject& g) {
    if (!list.is_array()) {
        ctx_.Error("expected a list of components");
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        auto s = ctx_.At(i);
        const json& cj = list[i];
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            ctx_.Error("expected a component { \"type\": \"Name\", fields... }");
            continue;
        }
        std::string typeName = cj["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Get().Find(typeName);
        if (!type || !type->isComponent || !type->create) {
            auto s2 = ctx_.At("type");
            ctx_.Error("unknown component type '" + ShowInput(typeName) + "'");
            continue;
        }
        Component* c = nullptr;
        // The object already has its Transform, so the entry fills that one in instead of adding a
        // second.
        if (typeName == "Transform") {
            c = &g.transform();
        } else {
            c = g.Add(type->create(), type);
        }
        ReadFields(cj, *c, true);
    }
}

// Looks a key up from the component's own type towards its bases, so a field of the derived type
// hides one of the same name further up. ctx_.holder names the object whose fields are being read
// and is put back at the end.
void SceneReader::ReadFields(const json& fields, Component& c, bool skipType) {
    SceneObject* prevHolder = ctx_.holder;
    ctx_.holder = &c.sceneObject();
    const TypeInfo* type = c.type();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (skipType && it.key() == "type") continue;
        auto s = ctx_.At(it.key());
        const TypeInfo* owner = nullptr;
        const FieldInfo* field = nullptr;
        for (const TypeInfo* t = type; t && !field; t = t->base)
            for (const auto& f : t->fields)
                if (f.name == it.key()) {
                    field = &f;
                    owner = t;
                    break;
                }
        if (!field) {
            ctx_.Error("unknown field of " + (type ? type->name : std::string("component")));
            continue;
        }
        // fromComponent is taken from the type that declares the field, which need not be the
        // component's own type. A JSON fault comes back as text, so one bad value doesn't keep the
        // other fields from being read.
        std::string fault =
            CatchJsonFault([&] { field->read(it.value(), owner->fromComponent(&c), ctx_); });
        if (!fault.empty()) ctx_.Error(fault);
    }
    ctx_.holder = prevHolder;
}

void SceneReader::ReadOverrides(const json& set, SceneObject& g) {
    if (!set.is_object()) {
        ctx_.Error("expected an object of \"path/Component\": { fields }");
        return;
    }
    for (auto it = set.begin(); it != set.end(); ++it) {
        auto s = ctx_.At(it.key());
        std::string key = it.key();
        std::string objPath, compName = key;
        // The last slash parts object and component: "Arm/Hand/Light" means Light on the object
        // Arm/Hand, and plain "Light" means the one on g itself.
        if (auto slash = key.rfind('/'); slash != std::string::npos) {
            objPath = key.substr(0, slash);
            compName = key.substr(slash + 1);
        }
        SceneObject* target = objPath.empty() ? &g : ResolvePath(objPath, &g);
        if (!target) {
            ctx_.Error("no object '" + ShowInput(objPath) + "' inside '" + ShowInput(g.name) + "'");
            continue;
        }
        const TypeInfo* type = TypeRegistry::Get().Find(compName);
        Component* c = type ? target->Get(*type) : nullptr;
        if (!c) {
            ctx_.Error("object '" + ShowInput(target->name) + "' has no component '" +
                       ShowInput(compName) + "'");
            continue;
        }
        if (!it.value().is_object()) {
            ctx_.Error("expected an object of fields");
            continue;
        }
        ReadFields(it.value(), *c, false);
    }
}

// Looks at direct children only; of several with one name, the first is found.
static SceneObject* ChildByName(SceneObject* g, std::string_view name) {
    for (Transform* c : g->transform().children())
        if (c->sceneObject().name == name) return &c->sceneObject();
    return nullptr;
}

// A leading slash starts at the roots of this file, any other reference at `holder`. "/Car/Wheel"
// splits into "", "Car" and "Wheel": Car is sought among roots_ and the walk goes on from index 2.
// "../Lamp" goes up one object and down to its child Lamp. Empty and "." parts are skipped, so an
// empty reference gives `holder` itself; ".." above a root gives null.
SceneObject* SceneReader::ResolvePath(const std::string& ref, SceneObject* holder) const {
    std::vector<std::string> parts;
    std::string cur;
    for (char ch : ref) {
        if (ch == '/') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    parts.push_back(cur);
    SceneObject* g = nullptr;
    size_t i = 0;
    if (!ref.empty() && ref[0] == '/') {
        i = 1;
        if (parts.size() < 2 || parts[1].empty()) return nullptr;
        // BuildSome adds a root only after its whole tree is built, so absolute references into
        // that tree can't be found here until then.
        for (SceneObject* r : roots_)
            if (r->name == parts[1]) {
                g = r;
                break;
            }
        if (!g) {
            // Not in this file: an object of a live scene (e.g. one kept across loads).
            return world_.Find(ref);
        }
        i = 2;
    } else {
        g = holder;
    }
    for (; g && i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (p.empty() || p == ".") continue;
        if (p == "..") {
            Transform* parent = g->transform().parent();
            g = parent ? &parent->sceneObject() : nullptr;
        } else {
            g = ChildByName(g, p);
        }
    }
    return g;
}

bool SceneReader::Finish(bool discardOnError) {
    auto& fixups = ctx_.fixups();
    // Resolving one reference may add more (an event call with an object argument).
    for (size_t i = 0; i < fixups.size(); ++i) {
        // A copy, because assign may add to the list and so move its elements; the loop uses an
        // index for the same reason.
        ReadContext::Fixup f = fixups[i];
        SceneObject* target = ResolvePath(f.ref, f.holder);
        if (!target) {
            ctx_.ErrorAt(f.pointer, "reference '" + ShowInput(f.ref) + "' names no object");
            continue;
        }
        std::string e = f.assign(target, f.component);
        if (!e.empty()) ctx_.ErrorAt(f.pointer, e);
    }
    // Covers the faults of Begin and BuildSome as well as those of the references. With
    // discardOnError false the objects stay, and removing them is left to the caller.
    if (!ctx_.ok()) {
        if (discardOnError) Discard();
        return false;
    }
    return true;
}

// Clearing roots_ makes a second call do nothing, for instance after a Finish that has already
// discarded. Object pointers taken from roots() earlier are no longer valid.
void SceneReader::Discard() {
    for (SceneObject* r : roots_) world_.DestroyNow(r);
    roots_.clear();
}

}  // namespace hc
