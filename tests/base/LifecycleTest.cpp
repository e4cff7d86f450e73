/*
 * Checks when components are created, switched on, started, updated, switched off and removed, and
 * how objects are destroyed, found, parented and spawned. Most tests attach a Probe, which writes
 * each call it gets into the shared list behind Calls(), run some frames and compare that list
 * with the exact expected sequence. Tests that care only about the later calls clear the list
 * partway. The remaining tests look at references, poses, lookups or copied fields directly.
 */
#include <gtest/gtest.h>

#include "Probe.h"

using namespace hc;
using namespace hc::test;

namespace {

class LifecycleTest : public ::testing::Test {
  protected:
    // The call list is a static that outlives each test, so it has to be emptied here or one test
    // would read the calls of another.
    void SetUp() override { Calls().clear(); }
    World world;
    void Frame() { world.Frame(0.05f); }
};

// OnCreate/OnSwitchOn at Add, Start before the first Update, Update every frame.
TEST_F(LifecycleTest, OrderOfFirstCalls) {
    SceneObject* g = world.CreateObject("A");
    g->Add<Probe>();  // label set after OnCreate: the first calls say "p"
    Frame();
    Frame();
    std::vector<std::string> want = {"p.OnCreate", "p.OnSwitchOn", "p.Start", "p.Update",
                                     "p.Update"};
    EXPECT_EQ(Calls(), want);
}

TEST_F(LifecycleTest, InactiveObjectGetsNothingUntilActivated) {
    SceneObject* parent = world.CreateObject("Parent");
    parent->SetActive(false);
    SceneObject* child = world.CreateObject("Child", &parent->transform());
    AddProbe(child, "c");
    Frame();
    EXPECT_TRUE(Calls().empty());
    // The child's own switch was never touched; it counts as inactive because its parent is.
    EXPECT_FALSE(child->activeInScene());
    parent->SetActive(true);
    Frame();
    std::vector<std::string> want = {"c.OnCreate", "c.OnSwitchOn", "c.Start", "c.Update"};
    EXPECT_EQ(Calls(), want);
    Calls().clear();
    parent->SetActive(false);
    // No frame runs after SetActive, so the switch-off call must come from within it.
    EXPECT_EQ(Calls(), std::vector<std::string>{"c.OnSwitchOff"});
}

TEST_F(LifecycleTest, DisabledBehaviourIsAwakeButNotEnabled) {
    SceneObject* g = world.CreateObject("A");
    g->SetActive(false);
    auto* p = AddProbe(g, "p");
    // Disabled while the object is still inactive, before OnCreate has run. Activating the object
    // then creates the component but neither switches it on nor starts it.
    p->SetEnabled(false);
    g->SetActive(true);
    Frame();
    EXPECT_EQ(Calls(), std::vector<std::string>{"p.OnCreate"});
    p->SetEnabled(true);
    Frame();
    // The list was not cleared in between, so the single OnCreate is the one from the first half:
    // enabling does not create the component again.
    std::vector<std::string> want = {"p.OnCreate", "p.OnSwitchOn", "p.Start", "p.Update"};
    EXPECT_EQ(Calls(), want);
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameAndRefReadsEmpty) {
    SceneObject* g = world.CreateObject("A");
    SceneObject* child = world.CreateObject("Child", &g->transform());
    AddProbe(g, "a");
    AddProbe(child, "b");
    Frame();
    Ref<SceneObject> ref(g);
    // Only the parent is passed to Destroy, so this reference shows that the child goes with it.
    Ref<SceneObject> childRef(child);
    Calls().clear();
    world.Destroy(g);
    EXPECT_TRUE(ref);  // still there until the frame ends
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    // Updates of the frame still ran, then both were switched off before being destroyed.
    std::vector<std::string> want = {"a.Update",      "b.Update",   "a.OnSwitchOff",
                                     "b.OnSwitchOff", "a.OnRemove", "b.OnRemove"};
    EXPECT_EQ(Calls(), want);
}

TEST_F(LifecycleTest, DelayedDestroyUsesScaledTime) {
    SceneObject* g = world.CreateObject("A");
    Ref<SceneObject> ref(g);
    world.Destroy(g, 0.5f);
    for (int i = 0; i < 5; ++i) Frame();  // t = 0.2
    world.time().timeScale = 0;
    // Fifty frames would be 2.5 seconds at normal speed, but at scale 0 the clock stays at 0.2 and
    // the delay of 0.5 does not run out.
    for (int i = 0; i < 50; ++i) Frame();
    EXPECT_TRUE(ref);
    world.time().timeScale = 1;
    for (int i = 0; i < 6; ++i) Frame();  // t = 0.5
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyComponentOnly) {
    SceneObject* g = world.CreateObject("A");
    auto* p = AddProbe(g, "p");
    Frame();
    Ref<Probe> ref(p);
    world.Destroy(p);
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(g->Get<Probe>(), nullptr);
    EXPECT_EQ(Calls().back(), "p.OnRemove");
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        void Update() override {
            // Update comes every frame; without the flag a new Probe would be added each time.
            if (!done) AddProbe(&sceneObject(), "late");
            done = true;
        }
        bool done = false;
    };
    SceneObject* g = world.CreateObject("A");
    g->Add(std::make_unique<Spawner>(), nullptr);
    Frame();
    // Add runs OnCreate and OnSwitchOn at once, before AddProbe sets the label, so both say "p".
    // Start waits for the next frame and by then says "late".
    EXPECT_EQ(Calls(), (std::vector<std::string>{"p.OnCreate", "p.OnSwitchOn"}));
    Frame();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"p.OnCreate", "p.OnSwitchOn", "late.Start",
                                                 "late.Update"}));
}

TEST_F(LifecycleTest, TransformHierarchyKeepsWorldPose) {
    SceneObject* a = world.CreateObject("A");
    SceneObject* b = world.CreateObject("B");
    a->transform().SetPosition({10, 0, 0});
    a->transform().SetEuler({0, 90, 0});
    b->transform().SetPosition({10, 0, 5});
    b->transform().SetParent(&a->transform(), true);
    Vec3 wp = b->transform().position();
    EXPECT_NEAR(wp.x, 10, 1e-4);
    EXPECT_NEAR(wp.z, 5, 1e-4);
    // local +Z of A points along world +X: B sits 5 m along world +Z, i.e. local -X
    EXPECT_NEAR(b->transform().localPosition().x, -5, 1e-4);
    EXPECT_EQ(b->path(), "/A/B");
    EXPECT_EQ(a->transform().Find("B"), &b->transform());
    // cycles are refused
    a->transform().SetParent(&b->transform());
    // A is already B's parent, so hanging A under B would close a loop, and a walk up the parents
    // would not end.
    EXPECT_EQ(a->transform().parent(), nullptr);
}

TEST_F(LifecycleTest, FindsSkipInactiveObjects) {
    SceneObject* a = world.CreateObject("A");
    a->SetTag("Player");
    AddProbe(a, "p");
    EXPECT_EQ(world.FindTagged("Player"), a);
    EXPECT_NE(world.FindFirst<Probe>(), nullptr);
    a->SetActive(false);
    EXPECT_EQ(world.FindTagged("Player"), nullptr);
    EXPECT_EQ(world.FindFirst<Probe>(), nullptr);
    // Passing true takes in inactive objects, which the default leaves out.
    EXPECT_NE(world.FindFirst<Probe>(true), nullptr);
}

TEST_F(LifecycleTest, InstantiateCopiesFieldsAndRemapsInnerReferences) {
    SceneObject* outside = world.CreateObject("Outside");
    SceneObject* tpl = world.CreateObject("Tpl");
    SceneObject* head = world.CreateObject("Head", &tpl->transform());
    auto* p = AddProbe(tpl, "t");
    auto* hp = AddProbe(head, "h");
    p->value = 7;
    p->list = {1, 2, 3};
    p->other = head;      // inside the template: remapped
    p->peer = hp;         // inside: remapped
    hp->other = outside;  // outside: kept
    p->frames = 99;       // run-time state is not copied
    // The target lies inside the template, so in the copy this call must point at the copied head,
    // just as the references do.
    p->onPoke.AddCall(hp, "Add", 5);
    SceneObject* copy = world.Spawn(*tpl, Vec3{1, 2, 3}, math::kIdentity);
    auto* cp = copy->Get<Probe>();
    ASSERT_NE(cp, nullptr);
    SceneObject* copyHead = &copy->transform().Child(0)->sceneObject();
    EXPECT_EQ(cp->value, 7);
    EXPECT_EQ(cp->list, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(cp->other.get(), copyHead);
    EXPECT_EQ(cp->peer.get(), copyHead->Get<Probe>());
    EXPECT_EQ(copyHead->Get<Probe>()->other.get(), outside);
    EXPECT_EQ(cp->frames, 0);
    EXPECT_EQ(copy->transform().position(), Vec3(1, 2, 3));
    // The copy's event calls Add(5) on the copied head, taking its value from 0 to 5. The
    // template's head must stay at 0, or the call was not remapped.
    cp->Poke();
    EXPECT_EQ(copyHead->Get<Probe>()->value, 5);
    EXPECT_EQ(hp->value, 0);
}

TEST_F(LifecycleTest, EventCallsRunInOrderThenListeners) {
    SceneObject* g = world.CreateObject("A");
    auto* a = AddProbe(g, "a");
    auto* b = AddProbe(world.CreateObject("B"), "b");
    Event e;
    // Methods are given by name and must be among those Probe registers in Reflect.
    e.AddCall(b, "Say", std::string("one"));
    e.AddCall(a, "Add", 2);
    e.Listen([] { Calls().push_back("listener"); });
    e.AddCall(b, "Say", std::string("two"));
    Calls().clear();
    e.Invoke();
    // The listener was added third but comes last: calls run first, in the order they were added,
    // and listeners after them.
    std::vector<std::string> want = {"b.Say(one)", "a.Add(2)", "b.Say(two)", "listener"};
    EXPECT_EQ(Calls(), want);
    // A call to a destroyed target is skipped.
    world.DestroyNow(&b->sceneObject());
    Calls().clear();
    e.Invoke();
    // Both of b's calls drop out while the rest keep their order.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.Add(2)", "listener"}));
    Event empty;
    // An event with nothing attached must do nothing when invoked.
    empty.Invoke();
}

}  // namespace
