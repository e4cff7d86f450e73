#pragma once
// Moves a street agent's body through its ThirdPersonCharacter: toward the hero while an
// aggressive person chases or fights, straight away from him otherwise, turning away from
// obstacles that five short rays in front of the body find.
#include "engine/math/Math.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class AIBehaviour;
class RigidBody;
class ThirdPersonCharacter;

class AIAgent : public Component {
    HC_TYPE(AIAgent)
  public:
    float rayLength = 0;  // metres, the side rays; the front ray is 1.3 times as long
    float maxAngle = 0;   // degrees of the outer side rays; the inner ones use half of it
    LayerMask detectableLayers;
    float turnSpeed = 0;  // degrees per second of avoidance turning
    Ref<Transform> player;

    static void Reflect(TypeBuilder<AIAgent>& b);

    // Horizontal unit vector at the body's yaw + `angle` degrees.
    Vec3 DirectionFormAngle(float angle) const;

    bool frontHit() const { return frontRayHit; }
    bool rightHit() const { return rightSideRayHit; }
    bool leftHit() const { return leftSideRayHit; }

    void Start() override;
    void Update() override;

  private:
    Vec3 moveDir{0};
    bool frontRayHit = false;
    bool rightSideRayHit = false;
    bool leftSideRayHit = false;
    Ref<AIBehaviour> aiBehaviour;
    Ref<ThirdPersonCharacter> character;
    Ref<RigidBody> ownBody;

    bool Ray(float angle, float length) const;
    // Turns away from what the rays found; true when nothing was found.
    bool Avoid();
};

}  // namespace hc
