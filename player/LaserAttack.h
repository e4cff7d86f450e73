#pragma once
// The eye laser: while the laser button is held (not sprinting, armed, on the rope or crawling,
// and with energy left) a beam runs from the hero's head to what the camera looks at. It costs 2
// energy per second, damages what it touches at `damage` per second, pushes bodies away and takes
// a car or bike it hits out of driving. While the beam exists the hero faces the camera's heading.
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class Animator;
class BeamEffect;
class Camera;
class PlayerHealthManager;
struct RayHit;

class LaserAttack : public Component {
    HC_TYPE(LaserAttack)
  public:
    Ref<SceneObject> laserPrefab;  // template with a BeamEffect
    float damage = 0;              // per second of contact
    float range = 0;
    LayerMask detectableLayers;
    float forceToApplyOnObject = 0;  // velocity change per second

    static void Reflect(TypeBuilder<LaserAttack>& b);

    void SetLaserInput(bool on) { startLaser = on; }
    // One frame of beam contact at `hit`.
    void AddForceOnRigidboy(const RayHit& hit);

    void Start() override;
    void Update() override;
    void AfterUpdate() override;
    void OnSwitchOff() override;

  private:
    bool canAttack = true;
    bool startLaser = false;
    Ref<Transform> startPoint;
    Ref<SceneObject> laserObj;
    Ref<Transform> endPoint;
    Ref<BeamEffect> laser;
    Ref<Camera> cam;
    Ref<Animator> animator;
    Ref<PlayerHealthManager> playerHealthManager;

    void Regain();
    void RemoveBeam();
};

}  // namespace hc
