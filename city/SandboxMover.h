#pragma once
// Stand-in walker for the sandbox: moves its body with the input axes "Horizontal" / "Vertical"
// relative to the camera's view, keeps it on the ground, and keeps the camera behind it at the
// follow height, looking at it. Replaced by the real character controller and follow camera.
#include "engine/object/SceneObject.h"

namespace hc {

class SandboxMover : public Component {
    HC_TYPE(SandboxMover)
  public:
    Ref<Transform> cameraTransform;  // the camera that follows; found by tag "MainCamera" if empty
    float speed = 6;                 // metres per second at full input
    float turnSpeed = 540;           // degrees per second the body turns toward its motion
    float followDistance = 6;        // metres behind the body
    float followHeight = 3;          // metres above the body's feet
    float lookHeight = 1.5f;         // metres above the feet the camera looks at
    float followSharpness = 8;       // 1 / seconds: how fast the camera catches up
    float footOffset = 1;            // metres from the body's origin down to its feet
    float bodyRadius = 0.4f;         // metres kept between the body's centre and walls

    static void Reflect(TypeBuilder<SandboxMover>& b);
    void Start() override;
    void Update() override;
    void AfterUpdate() override;
    // Puts the camera at its follow spot at once.
    void SnapCamera();

  private:
    Vec3 FollowSpot() const;
    void FindCamera();
};

}  // namespace hc
