#pragma once
// The bottom of the world: bodies that fall below `floorHeight` (off the edge of the ground, or
// through it) are dealt with instead of falling for ever. Objects tagged `keepTag` (the player)
// are put back on the ground at the last place they stood near where they fell; every other
// body is removed. One per scene; checks run a few times a second, not every step.
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class RigidBody;

class FallLimit : public Component {
    HC_TYPE(FallLimit)
  public:
    static void Reflect(TypeBuilder<FallLimit>& b);

    // World height (m) below which a body has left the world.
    float floorHeight = -50;
    // Objects with this tag are put back; others are removed. Empty: every body is removed.
    std::string keepTag = "Player";
    // Corners (x, z in m) of the ground a kept object is put back on when no standing place is
    // known yet; the default covers everything.
    Vec2 areaMin{-1e4f, -1e4f};
    Vec2 areaMax{1e4f, 1e4f};
    // Seconds between checks.
    float checkEvery = 0.25f;

    void PhysicsStep() override;

    // Checks now (tests; PhysicsStep calls it every `checkEvery` seconds).
    void CheckBodies();
    int putBack() const { return putBack_; }
    int removed() const { return removed_; }

  private:
    struct Standing {
        Ref<SceneObject> object;
        Vec3 position{0};
    };
    Vec3* LastStanding(SceneObject& g);
    std::vector<RigidBody*> BodiesInWorldOrder() const;
    void PutBack(SceneObject& g, RigidBody* body);

    float sinceCheck_ = 0;
    std::vector<Standing> standing_;
    int putBack_ = 0;
    int removed_ = 0;
};

}  // namespace hc
