#pragma once
// Test components that record what the engine calls on them.
#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/world/World.h"

namespace hc::test {

inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class Probe : public Behaviour {
    HC_TYPE(Probe)
public:
    std::string label = "p";
    int value = 0;
    float speed = 1.5f;
    std::vector<int> list;
    Ref<GameObject> other;
    Ref<Probe> peer;
    Event onPoke;
    int frames = 0;

    static void Reflect(TypeBuilder<Probe>& b) {
        b.Base<Behaviour>()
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

    void Awake() override { Calls().push_back(label + ".Awake"); }
    void OnEnable() override { Calls().push_back(label + ".OnEnable"); }
    void Start() override { Calls().push_back(label + ".Start"); }
    void Update() override {
        ++frames;
        Calls().push_back(label + ".Update");
    }
    void OnDisable() override { Calls().push_back(label + ".OnDisable"); }
    void OnDestroy() override { Calls().push_back(label + ".OnDestroy"); }
};

inline Probe* AddProbe(GameObject* g, const std::string& label) {
    auto* p = g->AddComponent<Probe>();
    p->label = label;
    return p;
}

}  // namespace hc::test
