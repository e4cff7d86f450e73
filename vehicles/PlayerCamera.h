#pragma once
// The orbit camera that follows the hero on foot: turned by the mouse (keyboard-style controls)
// or by the camera stick and touch drags (touch controls), smoothed, pulled in when a wall on its
// layer mask blocks the view, swaying slightly with the turning input and closing in when looking
// up. At start it applies the day or night look saved by the mode menu.
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class Light;

// A sky look: the colours it gives the scene's SceneLighting.
struct SkyMaterial {
    Color skyTop{0.25f, 0.45f, 0.8f, 1};
    Color skyHorizon{0.75f, 0.85f, 0.95f, 1};
    Color ambient{0.45f, 0.47f, 0.5f, 1};
    static void Reflect(TypeBuilder<SkyMaterial>& b);
};

class PlayerCamera : public Component {
    HC_TYPE(PlayerCamera)
  public:
    SkyMaterial mat1;                         // night sky
    SkyMaterial mat2;                         // day sky
    Ref<SceneObject> directionalLightObject;  // the scene's sun
    Ref<Light> directionalLight;              // its light, found at start
    Ref<Transform> target;                    // the body followed
    LayerMask lineOfSightMask;                // layers that block the view (none by default)
    float smoothTime = 0.15f;                 // yaw and pitch smoothing, seconds
    float smoothRotate = 0.1f;                // pivot offset smoothing, seconds
    float xSpeed = 150;
    float ySpeed = 150;
    float yMinLimit = -40;  // pitch limits, degrees (negative looks up)
    float yMaxLimit = 60;
    float cameraDistance = 2.5f;  // wanted distance behind the pivot, metres
    // x: sideways shift in camera space; y: raises the pivot; z: unused.
    Vec3 targetOffset{0};
    bool visibleMouseCursor = true;

    float x = 0;  // wanted yaw, degrees
    float y = 0;  // wanted pitch, degrees
    float xSmooth = 0;
    float ySmooth = 0;
    float zSmooth = 0;   // roll, degrees
    float xSmooth2 = 0;  // smoothed turning input, for the sway
    float ySmooth2 = 0;
    float distance = 10;  // current smoothed distance
    float xVelocity = 0;
    float yVelocity = 0;
    float xSmooth2Velocity = 0;
    float ySmooth2Velocity = 0;
    float distanceVelocity = 0;
    Vec3 posVelocity{0};
    Vec3 targetPos{0};  // smoothed pivot offset from the target's position
    Quat rotation = math::kIdentity;

    static void Reflect(TypeBuilder<PlayerCamera>& b);

    // Adds 360 once below -360, subtracts 360 once above 360, then clamps to [min, max].
    static float ClampAngle(float angle, float min, float max);
    // Distance along `direction` from `target` to the first hit on lineOfSightMask within
    // `distance`, or `distance` when the way is clear.
    float AdjustLineOfSight(const Vec3& target, const Vec3& direction) const;

    void Start() override;
    void Update() override;
    void AfterUpdate() override;

  private:
    void ApplySkyLook();
};

}  // namespace hc
