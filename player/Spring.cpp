/*
 * Advances a damped spring by one time step and puts it back to rest.
 */
#include "player/Spring.h"

#include "engine/reflect/TypeBuilder.h"

namespace hc {

void Spring::Reflect(TypeBuilder<Spring>& b) {
    b.Field("strength", &Spring::strength, kState)
        .Field("damper", &Spring::damper, kState)
        .Field("target", &Spring::target, kState)
        .Field("velocity", &Spring::velocity, kState)
        .Field("value", &Spring::value, kState);
}

void Spring::Update(float frameTime) {
    const float force = strength * (target - value);
    // With strength 100, damper 10, target 1, a step of 0.01 and the rest 0, force is 100,
    // velocity becomes 1 and value 0.01.
    velocity += (force - velocity * damper) * frameTime;
    value += velocity * frameTime;
}

void Spring::Reset() {
    velocity = 0;
    value = 0;
}

}  // namespace hc
