// The world's per-type lists and its frame loops stay in step with components going on, off and
// away, in the order they went live; engine systems run in their declared order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"

using namespace hc;

namespace {

class Lamp : public Component {
    HC_TYPE(Lamp)
};
class Beacon : public Lamp {
    HC_TYPE(Beacon)
  public:
    static void Reflect(TypeBuilder<Beacon>& b) { b.Base<Lamp>(); }
};
// Counts its Update calls and, once, switches a lamp on from inside the loop.
class Ticker : public Component {
    HC_TYPE(Ticker)
  public:
    int updates = 0;
    Lamp* wake = nullptr;
    void Update() override {
        ++updates;
        if (wake) {
            wake->SetEnabled(true);
            wake = nullptr;
        }
    }
};

template <class T>
std::vector<std::string> Names(const World& w) {
    std::vector<std::string> out;
    for (T* c : w.Live<T>()) out.push_back(c->sceneObject().name);
    return out;
}

TEST(LiveListTest, FollowsSwitchingAndRemovalInGoLiveOrder) {
    World w;
    auto* a = w.CreateObject("A")->Add<Lamp>();
    auto* b = w.CreateObject("B")->Add<Beacon>();
    SceneObject* c = w.CreateObject("C");
    c->Add<Lamp>();
    EXPECT_EQ(Names<Lamp>(w), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Names<Beacon>(w), (std::vector<std::string>{"B"}));

    a->SetEnabled(false);
    c->SetActive(false);
    w.Frame(0.05f);
    EXPECT_EQ(Names<Lamp>(w), (std::vector<std::string>{"B"}));
    // Switched on again, a lamp goes to the back; the attached list keeps everything in add order.
    a->SetEnabled(true);
    EXPECT_EQ(Names<Lamp>(w), (std::vector<std::string>{"B", "A"}));
    std::vector<std::string> attached;
    for (Lamp* l : w.Attached<Lamp>()) attached.push_back(l->sceneObject().name);
    EXPECT_EQ(attached, (std::vector<std::string>{"A", "B", "C"}));

    w.DestroyNow(&b->sceneObject());
    w.DestroyNow(c);
    w.Frame(0.05f);
    EXPECT_EQ(Names<Lamp>(w), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(Names<Beacon>(w).empty());
    attached.clear();
    for (Lamp* l : w.Attached<Lamp>()) attached.push_back(l->sceneObject().name);
    EXPECT_EQ(attached, (std::vector<std::string>{"A"}));
}

TEST(LiveListTest, ComponentsSwitchedOnDuringALoopAreSeenByIt) {
    World w;
    auto* t = w.CreateObject("T")->Add<Ticker>();
    auto* lamp = w.CreateObject("L")->Add<Lamp>();
    lamp->SetEnabled(false);
    (void)w.Live<Lamp>();  // the list exists before the loop runs
    t->wake = lamp;
    std::vector<std::string> seen;
    w.Frame(0.05f);
    for (Lamp* l : w.Live<Lamp>()) seen.push_back(l->sceneObject().name);
    EXPECT_EQ(seen, (std::vector<std::string>{"L"}));
    EXPECT_EQ(t->updates, 1);
    t->SetEnabled(false);
    w.Frame(0.05f);
    EXPECT_EQ(t->updates, 1);
    t->SetEnabled(true);
    w.Frame(0.05f);
    EXPECT_EQ(t->updates, 2);
}

std::vector<std::string>& SystemCalls() {
    static std::vector<std::string> calls;
    return calls;
}
struct DrawSystem : WorldSystem {
    static constexpr SystemOrder kOrder = SystemOrder::Render;
    void BeginFrame(World&) override { SystemCalls().push_back("draw"); }
};
struct ReadSystem : WorldSystem {
    static constexpr SystemOrder kOrder = SystemOrder::Input;
    void BeginFrame(World&) override { SystemCalls().push_back("read"); }
};

TEST(LiveListTest, SystemsRunInTheirDeclaredOrderWhicheverCameFirst) {
    SystemCalls().clear();
    World w;
    w.GetOrAddSystem<DrawSystem>();
    w.GetOrAddSystem<ReadSystem>();
    w.Frame(0.05f);
    EXPECT_EQ(SystemCalls(), (std::vector<std::string>{"read", "draw"}));
}

#ifndef NDEBUG
TEST(LiveListTest, AComponentOnTwoObjectsStopsADebugBuild) {
    World w;
    auto lamp = std::make_unique<Lamp>();
    Lamp* raw = lamp.get();
    w.CreateObject("A")->Add(std::move(lamp), SceneObject::TypeOf<Lamp>());
    EXPECT_DEATH(
        w.CreateObject("B")->Add(std::unique_ptr<Component>(raw), SceneObject::TypeOf<Lamp>()),
        "exactly one object");
}
#endif

}  // namespace
