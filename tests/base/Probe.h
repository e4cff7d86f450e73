/*
 * Gives the tests a component that logs its engine callbacks and its own method calls as
 * "label.Call" lines in one shared list, in the order they happen. Its registered fields,
 * references and event also serve the tests of spawning and of calls by name.
 */
#pragma once
// Test components that record what the engine calls on them.
#include <string>
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/world/World.h"

namespace hc::test {

// The static inside an inline function is one list for the whole test program. Nothing here
// empties it; tests clear it themselves.
inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class Probe : public Component {
    HC_TYPE(Probe)
  public:
    std::string label = "p";
    int value = 0;
    float speed = 1.5f;
    std::vector<int> list;
    Ref<SceneObject> other;
    Ref<Probe> peer;
    Event onPoke;
    int frames = 0;

    // Names registered as methods can be used as event calls. State, unlike Field, is not copied
    // to a spawned object, so frames starts again at 0.
    static void Reflect(TypeBuilder<Probe>& b) {
        b.Base<Component>()
            .Field("label", &Probe::label)
            .Field("value", &Probe::value)
            .Field("speed", &Probe::speed)
            .Field("list", &Probe::list)
            .Field("other", &Probe::other)
            .Field("peer", &Probe::peer)
            .Field("onPoke", &Probe::onPoke)
            .State("frames", &Probe::frames)
            .Method("Add", &Probe::Add)
            .Method("Say", &Probe::Say)
            .Method("Poke", &Probe::Poke);
    }
    void Add(int n) {
        value += n;
        Calls().push_back(label + ".Add(" + std::to_string(n) + ")");
    }
    void Say(std::string s) { Calls().push_back(label + ".Say(" + s + ")"); }
    void Poke() { onPoke.Invoke(); }

    void OnCreate() override { Calls().push_back(label + ".OnCreate"); }
    void OnSwitchOn() override { Calls().push_back(label + ".OnSwitchOn"); }
    void Start() override { Calls().push_back(label + ".Start"); }
    void Update() override {
        ++frames;
        Calls().push_back(label + ".Update");
    }
    void OnSwitchOff() override { Calls().push_back(label + ".OnSwitchOff"); }
    void OnRemove() override { Calls().push_back(label + ".OnRemove"); }
};

// On an active object OnCreate and OnSwitchOn run inside Add and still say "p"; on an inactive one
// they come later and carry the given label.
inline Probe* AddProbe(SceneObject* g, const std::string& label) {
    auto* p = g->Add<Probe>();
    p->label = label;
    return p;
}

}  // namespace hc::test
