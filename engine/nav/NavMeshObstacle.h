#pragma once
// A volume agents keep out of. Carving cuts it out of the mesh (paths go round it; for things
// that stand still, like parked cars and crates); without carving agents steer round it
// through the crowd's avoidance (for things that move, like characters). A non-carving obstacle
// on a body that also has an agent (on it, a parent or a child) is left to that agent.
#include <cstdint>

#include "engine/math/Math.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavObstacle.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class NavSystem;

enum class NavMeshObstacleShape { Box = 0, Capsule = 1 };
HC_ENUM_NAMES(NavMeshObstacleShape, {"Box", 0}, {"Capsule", 1})

class NavMeshObstacle : public Component {
    HC_TYPE(NavMeshObstacle)
  public:
    NavMeshObstacleShape shape = NavMeshObstacleShape::Box;
    Vec3 center{0};                        // local centre of the volume
    Vec3 size{1};                          // box: local full size
    float radius = 0.5f;                   // capsule: local radius
    float height = 2.0f;                   // capsule: local full height (upright)
    bool carving = false;                  // cut out of the mesh instead of avoided
    float carvingMoveThreshold = 0.1f;     // metres (or 10 x this in degrees) before a re-carve
    bool carveOnlyStationary = true;       // lift the carve while moving, re-cut once at rest
    float carvingTimeToStationary = 0.5f;  // seconds without motion that count as at rest

    static void Reflect(TypeBuilder<NavMeshObstacle>& b);

    // The volume in world space (scale and heading of the transform applied).
    NavObstacleShape WorldShape() const;
    // Velocity measured over the last step, m/s.
    Vec3 velocity() const { return velocity_; }
    // True while the volume is cut out of the mesh.
    bool isCarved() const { return carveId_ >= 0; }

    void OnSwitchOn() override;
    void OnSwitchOff() override;

    // Called by NavSystem before each crowd step.
    void Step(NavSystem& system, float dt);

  private:
    void Release(NavSystem* system);
    // An enabled NavMeshAgent on this object, a child or a parent.
    bool HasOwnAgent() const;

    NavObstacleId carveId_ = -1;
    NavAgentId avoidId_ = -1;
    std::uint64_t generation_ = 0;
    NavObstacleShape carved_;  // the shape last cut out
    Vec3 last_{0};
    bool seen_ = false;
    float still_ = 0;
    Vec3 velocity_{0};
};

}  // namespace hc
