#pragma once
// The arcade helicopter: HeliControls reads the player's controls while the engine runs, Movement
// flies the body by moving its position along its own axes with smoothed speeds and tilts the
// model, Rotator spins the blades and says when they are fast enough to fly, HeliAudioManager
// slides the engine pitch. Below flying speed the body falls under ordinary physics.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class GameplayUIHandler;
class HeliAudioManager;
class Rotator;

struct FanSettings {
    Ref<Transform> fan;
    Vec3 rotationDirection{0, 1, 0};  // spin axis and rate in the rotor's own frame
    static void Reflect(TypeBuilder<FanSettings>& b);
};

class Rotator : public Component {
    HC_TYPE(Rotator)
  public:
    std::vector<FanSettings> fans;
    float currentRotationSpeed = 0;
    bool isTimeLine = false;  // spins by itself (helicopters of scripted scenes)

    static void Reflect(TypeBuilder<Rotator>& b);
    // One frame of spin-up (value) or spin-down by 0.2 toward `speed`, then the blades turn.
    void Rotate(bool value, float speed);
    float GetCurrentRotationSpeed() const { return currentRotationSpeed; }
    void Start() override;
    void Update() override;
};

class HeliAudioManager : public Component {
    HC_TYPE(HeliAudioManager)
  public:
    float onPitch = 1, movingPitch = 1.3f, offPitch = 0, pitchSmoothness = 1;
    std::shared_ptr<const AudioClip> audioClip;
    Ref<AudioSource> audioSource;
    float pitchVel = 0, finalPitch = 0;

    static void Reflect(TypeBuilder<HeliAudioManager>& b);
    void SetPitch(bool isEnable, bool isMoving);
    void Start() override;
};

class Movement : public Component {
    HC_TYPE(Movement)
  public:
    float movementSpeed = 0, movementSmoothness = 0;
    float movementAngle = 30, yRotationSpeed = 10;
    float moveOnPercentage = 0, upDownSpeed = 0, upDownSmoothness = 0, fanRotationSpeed = 0;
    Ref<Transform> bodyTransform;

    static void Reflect(TypeBuilder<Movement>& b);
    void SetInputs(float vertical, float horizontal, float upDown, bool engineEnabled,
                   float rotate);
    // Flying: the rotor is above its share of full speed.
    bool Flying() const;
    void Start() override;
    void Update() override;

  private:
    float vertical = 0, horizontal = 0, upDown = 0, rotate = 0;
    bool engineEnabled = false;
    float zVel = 0, verticalVel = 0, xVel = 0, horizontalVel = 0, yVelocity = 0, upDownVel = 0;
    float yAngle = 0, yAngleVelocity = 0, xAngle = 0, xAngleVelocity = 0, zAngle = 0,
          zAngleVelocity = 0;
    Ref<RigidBody> rb;
    Ref<Rotator> rotator;
    Ref<HeliAudioManager> audioManager;
};

class HeliControls : public Component {
    HC_TYPE(HeliControls)
  public:
    Ref<Movement> move;
    bool engineEnabled = false;

    static void Reflect(TypeBuilder<HeliControls>& b);
    void Start() override;
    void Update() override;

  private:
    float vertical = 0, horizontal = 0, upDown = 0, rotate = 0;
    Ref<GameplayUIHandler> ui;
};

}  // namespace hc
