#pragma once
// The grapple: a press of the grapple button shoots a rope along the main camera's view; on a hit
// the hero is pulled in a straight line to that point, one fixed distance per physics step, with
// the third-person control off, the body kinematic, the capsule lying along the flight and the
// follow camera on its grapple offset. A flight ends by arrival (closer than 5 units), by the jump
// button or by a second grapple press; the next physics step winds it up, and an arrival at a wall
// on the "Impact" layer hands the hero to the wall crawler. Inputs come from the input router
// (SetGrappleInput); the animator bool "grapple" tells the other powers a flight is on.
#include "engine/math/Math.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class Animator;
class Camera;
class CapsuleCollider;
class PlayerCamera;
class RigidBody;
struct RayHit;
class ThirdPersonUserControl;

class GrappleSystem : public Component {
    HC_TYPE(GrappleSystem)
  public:
    // Closer than this to the grapple point (world units) after a pull step counts as arrival.
    static constexpr float kArrivalDistance = 5.0f;

    bool isGrappling = false;       // a flight is in progress
    Ref<Transform> ropeStartPoint;  // where the rope leaves the hero (the right index finger)
    float grappleMoveSpeed = 0;     // distance pulled per physics step, world units
    float grappleRange = 0;         // longest grapple from the camera, world units
    LayerMask detectableLayers;     // what the grapple ray can hit
    Vec3 grappleCameraOffset{0};    // follow-camera target offset during a flight

    static void Reflect(TypeBuilder<GrappleSystem>& b);

    // Router input of this frame: the grapple button went down; the jump button went down.
    void SetGrappleInput(bool grapple, bool cancel);
    // The point the rope is fastened to (the "Grapple Helper" marker), world units.
    Vec3 GetGrapplePoint() const;
    // What a grapple press would fasten to now: the main camera's forward ray within
    // grappleRange on detectableLayers, past the hero itself. False with no camera or no hit.
    bool AimHit(RayHit& hit);
    // Winds a flight up: camera offset, control, physics and capsule back to normal, the hero
    // upright again with its current heading.
    void CancleGrapple();
    // One pull step: moves the hero `speed` units straight toward `point` (never past it) and
    // ends the flight when it is then closer than kArrivalDistance.
    void MoveTowards(const Vec3& point, float speed);

    void Start() override;
    void Update() override;
    void PhysicsStep() override;
    void OnRemove() override;

  private:
    bool grapple = false;
    bool cancleGrapple = false;
    bool wasGrappling = false;
    bool cancledByJump = false;
    // The last flight was let go by a second grapple press; like a jump it must not start a crawl.
    bool releasedByPress = false;
    bool canGrapple = true;
    Ref<SceneObject> grappleHelper;
    Vec3 originalRotation{0};
    Ref<Transform> grappledTransform;
    Vec3 originalCameraOffset{0};
    Ref<Camera> camera;
    Ref<PlayerCamera> playerCamScript;
    Ref<RigidBody> rb;
    Ref<Animator> animator;
    Ref<CapsuleCollider> capCollider;
    Ref<ThirdPersonUserControl> thirdPersonControls;

    void TryStartFlight();
};

}  // namespace hc
