// Answers the world keeps at hand between changes (tagged objects, world poses) must follow every
// change: each case changes something after a first look and compares with a fresh reckoning.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Probe.h"
#include "engine/scene/Scene.h"

using namespace hc;
using namespace hc::test;

namespace {

// Keeps the order of the list, so the comparisons below check order as well as membership. Each
// pointer is dereferenced, so the list must hold no nulls.
std::vector<std::string> Names(const std::vector<SceneObject*>& v) {
    std::vector<std::string> out;
    for (const SceneObject* g : v) out.push_back(g->name);
    return out;
}

class TaggedTest : public ::testing::Test {
  protected:
    // A, B and C tagged "Enemy", D "Ally", E untagged; each case looks once before it changes.
    void SetUp() override {
        for (const char* n : {"A", "B", "C"}) Make(n, "Enemy");
        Make("D", "Ally");
        Make("E", "");
    }
    SceneObject* Make(const std::string& name, const std::string& tag) {
        SceneObject* g = world.CreateObject(name);
        g->SetTag(tag);
        return g;
    }
    World world;
};

// Each row gets its own world with the same five objects, so no change leaks into the next row.
// The expected order is the world's, not the order in which tags were given.
TEST(TaggedListTest, FollowsChangesInWorldOrder) {
    struct Case {
        const char* what;
        std::function<void(World&)> change;
        std::vector<std::string> enemies, untagged;
    };
    const std::vector<Case> cases = {
        {"nothing", [](World&) {}, {"A", "B", "C"}, {"E"}},
        {"an old object takes the tag",
         [](World& w) { w.Find("D")->SetTag("Enemy"); },
         {"A", "B", "C", "D"},
         {"E"}},
        {"one between others takes it and keeps its place",
         [](World& w) {
             // The tags are given in the order A, C, E, B, yet A, B, C, E is expected: a list that
             // merely appended B when its tag came back would fail.
             w.Find("B")->SetTag("");
             w.Find("E")->SetTag("Enemy");
             w.Find("B")->SetTag("Enemy");
         },
         {"A", "B", "C", "E"},
         {}},
        {"a tag goes", [](World& w) { w.Find("A")->SetTag(""); }, {"B", "C"}, {"A", "E"}},
        {"a new object, then tagged",
         [](World& w) { w.CreateObject("F")->SetTag("Enemy"); },
         {"A", "B", "C", "F"},
         {"E"}},
        {"a new untagged object",
         [](World& w) { w.CreateObject("F"); },
         {"A", "B", "C"},
         {"E", "F"}},
        {"destroyed now", [](World& w) { w.DestroyNow(w.Find("B")); }, {"A", "C"}, {"E"}},
        {"destroyed at the end of the frame, then a new one",
         [](World& w) {
             w.Destroy(w.Find("A"));
             w.Destroy(w.Find("E"));
             // The two destroyed objects stay until this frame ends, so it must run before F and G
             // are made. After it B and C are left with the tag, and nothing is untagged until G
             // comes.
             w.Frame(0.05f);
             w.CreateObject("F")->SetTag("Enemy");
             w.CreateObject("G");
         },
         {"B", "C", "F"},
         {"G"}},
        {"switched off", [](World& w) { w.Find("C")->SetActive(false); }, {"A", "B"}, {"E"}},
        {"a child that takes the tag",
         [](World& w) {
             SceneObject* child = w.CreateObject("F", &w.Find("E")->transform());
             child->SetTag("Enemy");
         },
         {"A", "B", "C", "F"},
         {"E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        for (const char* n : {"A", "B", "C"}) w.CreateObject(n)->SetTag("Enemy");
        w.CreateObject("D")->SetTag("Ally");
        w.CreateObject("E");
        // These looks come before the change so that a kept list is already filled; without them
        // the later calls could build their answers from scratch and a stale list would go unseen.
        ASSERT_EQ(w.FindAllTagged("Enemy").size(), 3u);
        ASSERT_EQ(w.FindAllTagged("").size(), 1u);
        c.change(w);
        EXPECT_EQ(Names(w.FindAllTagged("Enemy")), c.enemies);
        EXPECT_EQ(Names(w.FindAllTagged("")), c.untagged);
        // The single lookup must agree with the front of the list. Null reads as an empty name,
        // which matches an empty list.
        SceneObject* first = w.FindTagged("Enemy");
        EXPECT_EQ(first ? first->name : "", c.enemies.empty() ? "" : c.enemies.front());
        // The other tag's list follows D alone.
        EXPECT_EQ(w.FindAllTagged("Ally").size(), w.Find("D")->HasTag("Ally") ? 1u : 0u);
    }
}

TEST_F(TaggedTest, DestroyedObjectsStayOutAfterCompaction) {
    EXPECT_EQ(world.FindAllTagged("Enemy").size(), 3u);
    // Many frames of making and destroying: the lists keep only the living, in order.
    for (int i = 0; i < 20; ++i) {
        // The names are unique, so Find gives back the object just made. Those with i divisible by
        // 3 go at the end of the same frame: T0, T3 and so on to T18, seven of the twenty.
        Make("T" + std::to_string(i), "Enemy");
        if (i % 3 == 0) world.Destroy(world.Find("T" + std::to_string(i)));
        world.Frame(0.05f);
    }
    world.DestroyNow(world.Find("B"));
    world.Frame(0.05f);
    // A and C from the set-up, then the thirteen survivors from T1 to T19 in creation order:
    // fifteen names.
    std::vector<std::string> want = {"A", "C"};
    for (int i = 0; i < 20; ++i)
        if (i % 3 != 0) want.push_back("T" + std::to_string(i));
    EXPECT_EQ(Names(world.FindAllTagged("Enemy")), want);
    EXPECT_EQ(world.FindTagged("Ally")->name, "D");
}

// One chain A, B, C goes through all the cases and each change builds on those before it, so
// reordering the rows changes the poses reached. The leaf C is compared, since a change above has
// to reach it.
TEST(WorldPoseTest, FollowsEveryChangeAlongTheChain) {
    World world;
    SceneObject* a = world.CreateObject("A");
    SceneObject* b = world.CreateObject("B", &a->transform());
    SceneObject* c = world.CreateObject("C", &b->transform());
    SceneObject* other = world.CreateObject("Other");
    a->transform().SetLocalPosition({1, 2, 3});
    b->transform().SetLocalPosition({0, 0, 4});
    b->transform().SetLocalEuler({0, 30, 0});
    c->transform().SetLocalPosition({2, 0, 0});
    other->transform().SetLocalPosition({-5, 0, 0});
    other->transform().SetLocalEuler({10, 0, 0});

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}},
        {"something elsewhere moves",
         [&] {
             other->transform().SetLocalPosition({9, 1, 1});
         }},
        {"the root moves",
         [&] {
             a->transform().SetLocalPosition({7, 0, -2});
         }},
        {"the root turns",
         [&] {
             a->transform().SetLocalEuler({0, 90, 0});
         }},
        {"the root grows",
         [&] {
             a->transform().SetLocalScale({2, 2, 2});
         }},
        {"the middle turns",
         [&] {
             b->transform().Rotate({0, 15, 0});
         }},
        {"the leaf moves in the world",
         [&] {
             // This sets the world position, so C's local position has to be worked back through
             // its parents; the reckoning below starts from that new local value.
             c->transform().SetPosition({3, 3, 3});
         }},
        {"the middle goes under another root",
         [&] { b->transform().SetParent(&other->transform(), false); }},
        {"the middle becomes a root", [&] { b->transform().SetParent(nullptr, false); }},
        {"the middle comes back keeping its pose",
         [&] { b->transform().SetParent(&a->transform(), true); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        (void)c->transform().position();  // looked at before the change
        (void)c->transform().rotation();
        k.change();
        // A fresh reckoning up the chain, the same way the transform works it out.
        Vec3 p = c->transform().localPosition();
        Quat r = c->transform().localRotation();
        // Each parent applies its scale, then its rotation, then its position. With the starting
        // values, C's (2, 0, 0) turned by B's 30 degrees is about (1.73, 0, -1); B's position
        // makes it (1.73, 0, 3) and A's gives (2.73, 2, 6).
        for (const Transform* t = c->transform().parent(); t; t = t->parent()) {
            p = t->localRotation() * (t->localScale() * p) + t->localPosition();
            r = t->localRotation() * r;
        }
        // Compared exactly, so the loop above must keep its order of operations; another grouping
        // could round differently.
        EXPECT_EQ(c->transform().position(), p);
        const Quat got = c->transform().rotation();
        // A quaternion and its negative are the same rotation, hence the absolute value of the dot
        // product.
        EXPECT_NEAR(std::abs(glm::dot(got, r)), 1.0f, 1e-5f);
        EXPECT_EQ(c->transform().LocalToWorldPoint(Vec3(0)), p);
    }
}

}  // namespace
