#pragma once
// The seat-and-door points of a car (and of the helicopter) or a bike, the view settings its
// chase camera gets, and the hand-over that makes a street driver leave when the hero takes over.
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

struct CameraViewSetting {
    std::vector<Ref<Transform>> cameraViews;  // fixed viewpoints
    float distance = 5;
    float height = 1;
    float Angle = 20;
    static void Reflect(TypeBuilder<CameraViewSetting>& b);
};

// What both components share: the points, the seated street driver and the camera settings.
class SeatPoints : public Component {
    HC_TYPE(SeatPoints)
  public:
    Ref<Transform> handleTrigger;  // beside the door; its trigger carries the tag "HandleTrigger"
    Ref<Transform> sitPoint;       // the seated body becomes its child
    Ref<SceneObject> driver;       // the street agent seated as driver
    CameraViewSetting cameraViewSetting;
    bool driving = true;  // a street agent drives; false once the hero sits or it was hit

    static void Reflect(TypeBuilder<SeatPoints>& b);

  protected:
    // Fills unset points from the vehicle's own children ("HandleTrigger", "SitPoint") and warns
    // about what is still missing.
    void FindPoints(const char* kind);
    // The seated driver starts getting out and turns on the hero.
    void ReleaseDriver();
};

class CarComponents : public SeatPoints {
    HC_TYPE(CarComponents)
  public:
    Ref<Transform> door;  // closed = identity local rotation, open = 45 degrees about local up

    static void Reflect(TypeBuilder<CarComponents>& b);
    void OnCreate() override;
    void Update() override;
};

class BikeComponents : public SeatPoints {
    HC_TYPE(BikeComponents)
  public:
    static void Reflect(TypeBuilder<BikeComponents>& b);
    void OnCreate() override;
    void Update() override;
};

}  // namespace hc
