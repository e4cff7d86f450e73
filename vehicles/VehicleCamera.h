#pragma once
// The chase camera used while the hero drives: trails the vehicle at a fixed distance and height
// behind it, pulled in by walls on its layer mask, or sits at one of the vehicle's fixed
// viewpoints. Key C (and the HUD's camera button through GameControl) steps through the views.
#include <vector>

#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class VehicleCamera : public Component {
    HC_TYPE(VehicleCamera)
  public:
    Ref<Transform> target;      // the vehicle followed
    float smooth = 0.3f;        // smoothing time of the chase angles, seconds
    float distance = 5;         // metres behind the look point
    float height = 1;           // look point above the vehicle's origin, metres
    float Angle = 20;           // pitch added to the vehicle's own pitch, degrees
    LayerMask lineOfSightMask;  // layers that block the view (none by default)
    std::vector<Ref<Transform>> cameraSwitchView;  // fixed viewpoints of the current vehicle
    // 0 = chase view; k = fixed view k (entry k - 1 of cameraSwitchView).
    int Switch = 0;
    float yVelocity = 0;  // yaw smoothing state
    float xVelocity = 0;  // pitch smoothing state

    static void Reflect(TypeBuilder<VehicleCamera>& b);

    // Distance along `direction` from `target` to the first blocking hit within `distance`, or
    // `distance` when the way is clear.
    float AdjustLineOfSight(const Vec3& target, const Vec3& direction) const;
    // One step of the view index: 0, 1, ..., number of fixed views, then back to 0.
    void StepSwitch();

    void Update() override;
};

}  // namespace hc
