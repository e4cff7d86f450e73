#include "engine/scene/StateDump.h"

#include <cmath>
#include <fstream>

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/world/World.h"

namespace hc {

using json = nlohmann::json;

// Rounds away float noise so that dumps stay readable; runs are exact anyway.
static json Num(double v) {
    if (!std::isfinite(v)) return nullptr;
    double r = std::round(v * 1e5) / 1e5;
    if (r == 0) r = 0;  // no "-0"
    return r;
}

static json Vec(const Vec3& v) {
    return json::array({Num(v.x), Num(v.y), Num(v.z)});
}

static void DumpObject(const SceneObject& g, World& w, json& out) {
    json o;
    o["path"] = g.path();
    o["active"] = g.activeInScene();
    o["switchedOn"] = g.switchedOn();
    o["tag"] = g.tag();
    std::string layer = w.layers().LayerName(g.layer);
    o["layer"] = layer.empty() ? json(static_cast<int>(g.layer)) : json(layer);
    o["position"] = Vec(g.transform().position());
    o["rotation"] = Vec(g.transform().euler());
    json comps = json::array();
    WriteContext wc;
    for (auto& c : g.components()) {
        if (dynamic_cast<const Transform*>(c.get())) continue;
        json cj;
        const TypeInfo* t = c->type();
        cj["type"] = t ? t->name : "?";
        cj["enabled"] = c->enabledSelf();
        json fields = json::object();
        if (t)
            t->ForEachField([&](const TypeInfo& owner, const FieldInfo& f) {
                fields[f.name] = f.write(owner.fromComponent(c.get()), wc);
            });
        cj["fields"] = fields;
        comps.push_back(cj);
    }
    o["components"] = comps;
    out.push_back(o);
    for (Transform* ch : g.transform().children()) DumpObject(ch->sceneObject(), w, out);
}

json DumpWorld(World& w) {
    json d;
    d["frame"] = w.time().frame;
    d["time"] = Num(w.time().gameTime);
    d["timeScale"] = Num(w.time().timeScale);
    Scene* s = w.scenes().GetActiveScene();
    d["activeScene"] = {{"name", s ? s->name : ""}, {"buildNumber", s ? s->buildNumber : -1}};
    json store = json::object();
    for (auto& [k, v] : w.store().All()) store[k] = v;
    d["store"] = store;
    LogCounts lc = Log::Counts();
    d["log"] = {{"errors", lc.errors}, {"warnings", lc.warnings}};
    json objects = json::array();
    for (auto& g : w.objects())
        if (g && !g->transform().parent() && g->scene() && !g->scene()->dormant)
            DumpObject(*g, w, objects);
    d["objects"] = objects;
    return d;
}

bool WriteDump(World& w, const std::string& path, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = path + ": cannot write the dump";
        return false;
    }
    out << DumpWorld(w).dump(1) << "\n";
    if (!out) {
        error = path + ": writing the dump failed";
        return false;
    }
    return true;
}

}  // namespace hc
