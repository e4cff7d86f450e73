#pragma once
// The play scene's traffic manager. It publishes the two camera components (the orbit camera
// on foot, the chase camera in vehicles) that the vehicle entry and the map read, and the
// traffic centre.
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class PlayerCamera;
class VehicleCamera;

class AIContoller : public Component {
    HC_TYPE(AIContoller)
  public:
    Ref<VehicleCamera> vehicleCamera;
    Ref<PlayerCamera> playerCamera;
    Ref<Transform> player;  // the traffic centre: the orbit camera's transform

    static void Reflect(TypeBuilder<AIContoller>& b);
    // The scene's instance (cached; refound when empty), or null when there is none.
    static AIContoller* manager();

    void OnCreate() override;

  private:
    static Ref<AIContoller> manager_;
};

}  // namespace hc
