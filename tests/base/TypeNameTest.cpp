// A component type's registered name is its own: a subclass without one never takes its base's
// place, and two types that share a name both stay usable.
#include <gtest/gtest.h>

#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"

using namespace hc;

namespace {

class Lantern : public Component {
    HC_TYPE(Lantern)
};

class PlainLantern : public Lantern {};

namespace first {
class Twin : public Component {
    HC_TYPE(Twin)
};
}  // namespace first
namespace second {
class Twin : public Component {
    HC_TYPE(Twin)
};
}  // namespace second

}  // namespace

TEST(TypeNameTest, ASubclassWithoutItsOwnNameLeavesItsBaseInPlace) {
    TypeRegistry& r = TypeRegistry::Get();
    const TypeInfo* base = r.Of<Lantern>();
    const TypeInfo* plain = r.Of<PlainLantern>();
    EXPECT_NE(plain->name, "Lantern");
    EXPECT_EQ(r.Find("Lantern"), base);
    EXPECT_EQ(base->name, "Lantern");
    // The world walks a component's type chain when it goes on; the base's info must be alive.
    World w;
    SceneObject* o = w.CreateObject("Lamp");
    EXPECT_NE(o->Add<PlainLantern>(), nullptr);
    EXPECT_EQ(w.FindFirst<Lantern>(), o->Get<Lantern>());
}

TEST(TypeNameTest, TwoTypesWithOneNameBothStayRegistered) {
    TypeRegistry& r = TypeRegistry::Get();
    const TypeInfo* a = r.Of<first::Twin>();
    const TypeInfo* b = r.Of<second::Twin>();
    ASSERT_NE(a, b);
    EXPECT_EQ(a->name, "Twin");  // still readable after the second took the name
    EXPECT_EQ(b->name, "Twin");
    World w;
    SceneObject* o = w.CreateObject("Pair");
    o->Add<first::Twin>();
    o->Add<second::Twin>();
    EXPECT_NE(o->Get<first::Twin>(), nullptr);
    EXPECT_NE(o->Get<second::Twin>(), nullptr);
}
