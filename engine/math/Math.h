#pragma once
// Vector and rotation helpers in the game's conventions: a left-handed world, +X right, +Y up,
// +Z forward, metres. Yaw is atan2(d.x, d.z) in degrees (positive yaw turns +Z toward +X).
// Euler angles are degrees, applied roll (Z), then pitch (X), then yaw (Y).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>

namespace hc {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // (w, x, y, z) constructor order
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
inline constexpr float kEpsilon = 1e-6f;

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};
inline const Quat kIdentity{1, 0, 0, 0};

// Scalars
inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Saturate(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
// Unclamped linear blend when `clamp` is false.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Saturate(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Saturate((v - a) / (b - a));
}
// Wraps t into [0, length).
float Repeat(float t, float length);
float PingPong(float t, float length);
// Shortest signed difference between two angles in degrees, in (-180, 180].
float AngleDiff(float current, float target);
float LerpAngle(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
float StepAngle(float current, float target, float maxDelta);
// Critically damped spring toward `target`; `velocity` is the caller's state across calls.
float Damp(float current, float target, float& velocity, float smoothTime, float frameTime,
           float maxSpeed = kInfinity);
float DampAngle(float current, float target, float& velocity, float smoothTime, float frameTime,
                float maxSpeed = kInfinity);
inline float Sign(float v) {
    return v >= 0 ? 1.0f : -1.0f;
}
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 1e-6f);
}

// Vectors
inline float Magnitude(const Vec3& v) {
    return glm::length(v);
}
inline float SqrMagnitude(const Vec3& v) {
    return glm::dot(v, v);
}
inline float Distance(const Vec3& a, const Vec3& b) {
    return glm::length(a - b);
}
// Unit vector, or zero for a (near) zero vector.
Vec3 Normalize(const Vec3& v);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta);
Vec3 Damp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
          float frameTime, float maxSpeed = kInfinity);
Vec3 ClampLength(const Vec3& v, float maxLength);
Vec3 Project(const Vec3& v, const Vec3& onNormal);
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal);
// Unsigned angle in degrees between two directions.
float Angle(const Vec3& from, const Vec3& to);
// Angle in degrees from `from` to `to`, signed by rotation about `axis`.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
// Heading of a direction in degrees: atan2(x, z).
inline float Yaw(const Vec3& d) {
    return std::atan2(d.x, d.z) * kRad2Deg;
}

// Rotations
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation from Euler degrees (roll Z, then pitch X, then yaw Y).
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) {
    return Euler(Vec3{x, y, z});
}
// Euler degrees of a rotation, each in [0, 360).
Vec3 EulerAngles(const Quat& q);
// Rotation whose +Z looks along `forward` with +Y as close to `up` as possible.
// A zero forward gives the identity.
Quat FacingRotation(const Vec3& forward, const Vec3& up = Vec3{0, 1, 0});
Quat FromToRotation(const Vec3& from, const Vec3& to);
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat Lerp(const Quat& a, const Quat& b, float t);
// Rotates `from` toward `to` by at most maxDegrees.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
// Angle in degrees between two rotations.
float Angle(const Quat& a, const Quat& b);
Quat Inverse(const Quat& q);
inline Vec3 Rotate(const Quat& q, const Vec3& v) {
    return q * v;
}

// Translation * rotation * scale.
Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s);

}  // namespace math
}  // namespace hc
