#pragma once
// A damped spring value: pulled toward its target with `strength`, slowed by `damper`. The rope's
// wave amplitude rides on one, so a fresh rope shakes once and settles.
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class Spring {
  public:
    static void Reflect(TypeBuilder<Spring>& b);

    // One semi-implicit Euler step of `frameTime` seconds: the new velocity moves the value.
    void Update(float frameTime);
    // Velocity and value back to 0 (strength, damper and target are kept).
    void Reset();
    void SetValue(float v) { value = v; }
    void SetTarget(float t) { target = t; }
    void SetDamper(float d) { damper = d; }
    void SetStrength(float s) { strength = s; }
    void SetVelocity(float v) { velocity = v; }
    float Value() const { return value; }

  private:
    float strength = 0;
    float damper = 0;
    float target = 0;
    float velocity = 0;
    float value = 0;
};

}  // namespace hc
