/*
 * Builds plain box, sphere and body descriptions, leaving the unset fields at their defaults, and
 * advances a world in equal steps so that test results depend on step counts alone.
 */
#pragma once
// Small builders shared by the physics tests.
#include "engine/physics/PhysicsWorld.h"

namespace hc::test {

inline constexpr float kDt = 0.02f;

inline ColliderDesc Box(const Vec3& center, const Vec3& size, int layer = 0, bool trigger = false) {
    ColliderDesc d;
    d.shape = ColliderShape::Box;
    d.center = center;
    d.size = size;
    d.layer = layer;
    d.isTrigger = trigger;
    return d;
}

inline ColliderDesc Sphere(const Vec3& center, float radius, int layer = 0, bool trigger = false) {
    ColliderDesc d;
    d.shape = ColliderShape::Sphere;
    d.center = center;
    d.radius = radius;
    d.layer = layer;
    d.isTrigger = trigger;
    return d;
}

inline BodyDesc BodyAt(const Vec3& p, float mass = 1.0f, bool kinematic = false) {
    BodyDesc d;
    d.pose.position = p;
    d.mass = mass;
    d.isKinematic = kinematic;
    return d;
}

// With kDt at 0.02, fifty steps make one simulated second; n = 0 leaves the world untouched.
inline void StepN(PhysicsWorld& w, int n) {
    for (int i = 0; i < n; ++i) w.Step(kDt);
}

}  // namespace hc::test
