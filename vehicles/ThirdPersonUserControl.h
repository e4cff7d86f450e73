#pragma once
// The player's driver of ThirdPersonCharacter: reads the controls of the hub's control mode and
// moves the hero relative to the main camera once per physics step. Its presence marks the
// player's body among all humans.
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class Animator;
class ThirdPersonCharacter;

class ThirdPersonUserControl : public Component {
    HC_TYPE(ThirdPersonUserControl)
  public:
    static void Reflect(TypeBuilder<ThirdPersonUserControl>& b);

    void Start() override;
    void Update() override;
    void PhysicsStep() override;

    Ref<ThirdPersonCharacter> m_Character;
    Ref<Transform> m_Cam;  // main camera, or none: input is then taken along world axes
    Vec3 m_CamForward{0};  // the camera's forward, flattened
    Vec3 m_Move{0};        // world-space move of this step
    bool m_Jump = false;   // jump latched in Update, consumed by the next physics step
    bool isSprinting = false;
    Ref<Animator> animator;
    float h = 0;
    float v = 0;
};

}  // namespace hc
