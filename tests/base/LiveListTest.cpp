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
class Flare final : public Lamp {
    HC_TYPE(Flare)
  public:
    static void Reflect(TypeBuilder<Flare>& b) { b.Base<Lamp>(); }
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

// Components are found by their own type or any type they derive from, whether or not anything
// can derive from the type asked for.
TEST(LiveListTest, ComponentsAreFoundByTheirTypeOrAnyBase) {
    World w;
    SceneObject* g = w.CreateObject("G");
    auto* beacon = g->Add<Beacon>();
    auto* flare = g->Add<Flare>();
    auto* plain = g->Add<Lamp>();
    EXPECT_EQ(g->Get<Lamp>(), beacon);  // the first that is a lamp of any kind
    EXPECT_EQ(g->Get<Flare>(), flare);
    EXPECT_EQ(g->Get<const Flare>(), flare);
    EXPECT_EQ(g->Get<Beacon>(), beacon);
    EXPECT_EQ(g->GetAll<Lamp>(), (std::vector<Lamp*>{beacon, flare, plain}));
    EXPECT_EQ(g->GetAll<Flare>(), (std::vector<Flare*>{flare}));
    EXPECT_EQ(g->Get<Transform>(), &g->transform());
    EXPECT_EQ(w.CreateObject("H")->Get<Flare>(), nullptr);
    EXPECT_EQ(g->Get<Ticker>(), nullptr);
}

// Slots of components gone off are closed in bulk, not every frame: until then they are skipped
// and not counted, and removals still find their components.
TEST(LiveListTest, EmptySlotsAreSkippedUntilClosedInBulk) {
    std::vector<Lamp> lamps(32);
    LiveList list;
    for (size_t i = 0; i < lamps.size(); ++i) list.Add(&lamps[i], i + 1);
    auto live = [&] {
        std::vector<size_t> out;
        for (Component* c : list.items())
            if (c) out.push_back(static_cast<size_t>(static_cast<Lamp*>(c) - lamps.data()));
        return out;
    };
    auto remove = [&](std::initializer_list<size_t> which) {
        for (size_t i : which) list.Remove(&lamps[i], i + 1);
    };
    remove({0, 7, 31});
    list.Compact();  // three of 32: left for later
    EXPECT_EQ(list.items().size(), 32u);
    EXPECT_EQ(list.size(), 29u);
    remove({7, 3});  // a second removal of the same slot changes nothing
    EXPECT_EQ(list.size(), 28u);
    list.Compact();  // four of 32: closed
    EXPECT_EQ(list.items().size(), 28u);
    EXPECT_EQ(list.holes(), 0u);
    std::vector<size_t> want;
    for (size_t i = 0; i < lamps.size(); ++i)
        if (i != 0 && i != 3 && i != 7 && i != 31) want.push_back(i);
    EXPECT_EQ(live(), want);
    // A removal after the closing still finds its slot; a forced closing takes a single hole.
    remove({16});
    list.Compact(true);
    EXPECT_EQ(list.items().size(), 27u);
    std::erase(want, 16);
    EXPECT_EQ(live(), want);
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
