/*
 * Scalar, vector and quaternion arithmetic that stores nothing between calls: the springs keep
 * their velocity in the caller's variable. The angle helpers build on one another: Repeat wraps,
 * AngleDiff makes that the shortest signed turn, and LerpAngle, StepAngle and DampAngle add it to
 * the current angle, so their results can leave 0 to 360. Normalize returns zero for a tiny
 * vector, which the functions that build a rotation from directions answer with the identity.
 */
#include "engine/math/Math.h"

#include <algorithm>

namespace hc::math {

float Repeat(float t, float length) {
    if (length <= 0) return 0;
    // Rounding down, not toward zero, makes negative values wrap upward: Repeat(-30, 360) is -30 +
    // 360 = 330.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // Rises to length, then falls back: with length 3, t = 4 gives 3 - |4 - 3| = 2.
    return length - std::fabs(t - length);
}

float AngleDiff(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference is 340, which becomes -20; exactly 180 stays positive.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float LerpAngle(float a, float b, float t) {
    return a + AngleDiff(a, b) * Saturate(t);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float StepAngle(float current, float target, float maxDelta) {
    float d = AngleDiff(current, target);
    // Within reach, target is returned as given, so a caller can compare for arrival even when
    // current + d differs from it by full turns.
    if (-maxDelta < d && d < maxDelta) return target;
    return MoveTowards(current, current + d, maxDelta);
}

float Damp(float current, float target, float& velocity, float smoothTime, float frameTime,
           float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    // Leaves velocity untouched and keeps the division by frameTime below away from zero.
    if (frameTime <= 0) return current;
    float omega = 2.0f / smoothTime;
    float x = omega * frameTime;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the pull and so the speed; the default infinite maxSpeed clamps
    // nothing.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * frameTime;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Do not overshoot.
    if ((originalTo - current > 0.0f) == (out > originalTo)) {
        out = originalTo;
        // out already equals originalTo, so this sets velocity to 0 and the spring rests at the
        // target.
        velocity = (out - originalTo) / frameTime;
    }
    return out;
}

float DampAngle(float current, float target, float& velocity, float smoothTime, float frameTime,
                float maxSpeed) {
    // Moves the target to within half a turn of current: 350 to 10 is damped as 350 to 370.
    target = current + AngleDiff(current, target);
    return Damp(current, target, velocity, smoothTime, frameTime, maxSpeed);
}

Vec3 Normalize(const Vec3& v) {
    float m = glm::length(v);
    return m > 1e-5f ? v / m : Vec3{0};
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Saturate(t);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta) {
    Vec3 d = target - current;
    float m = glm::length(d);
    // The zero test matters for a negative maxDistanceDelta, where the first test fails and d / m
    // would divide by zero.
    if (m <= maxDistanceDelta || m == 0.0f) return target;
    return current + d / m * maxDistanceDelta;
}

Vec3 Damp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
          float frameTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    if (frameTime <= 0) return current;
    float omega = 2.0f / smoothTime;
    float x = omega * frameTime;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    Vec3 originalTo = target;
    change = ClampLength(change, maxSpeed * smoothTime);
    Vec3 tgt = current - change;
    Vec3 temp = (velocity + omega * change) * frameTime;
    velocity = (velocity - omega * temp) * e;
    Vec3 out = tgt + (change + temp) * e;
    // A positive dot product means out lies beyond the target as seen from current.
    if (glm::dot(originalTo - current, out - originalTo) > 0) {
        out = originalTo;
        velocity = (out - originalTo) / frameTime;
    }
    return out;
}

Vec3 ClampLength(const Vec3& v, float maxLength) {
    float sq = glm::dot(v, v);
    if (sq > maxLength * maxLength && sq > 0) return v / std::sqrt(sq) * maxLength;
    return v;
}

Vec3 Project(const Vec3& v, const Vec3& onNormal) {
    float sq = glm::dot(onNormal, onNormal);
    // The limit applies to the squared length, so normals shorter than 0.001 count as zero and
    // ProjectOnPlane then returns v unchanged.
    if (sq < kEpsilon) return Vec3{0};
    return onNormal * (glm::dot(v, onNormal) / sq);
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal) {
    return v - Project(v, planeNormal);
}

float Angle(const Vec3& from, const Vec3& to) {
    float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    float c = Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    float a = Angle(from, to);
    Vec3 c = glm::cross(from, to);
    return glm::dot(axis, c) < 0 ? -a : a;
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    Vec3 n = Normalize(axis);
    if (n == Vec3{0}) return kIdentity;
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat Euler(const Vec3& d) {
    // A zero angle turns about nothing: its factor is left out, which also saves its sine and
    // cosine (wheels and bodies mostly turn about one or two axes).
    Quat q = d.y != 0 ? glm::angleAxis(d.y * kDeg2Rad, Vec3{0, 1, 0}) : kIdentity;
    // Factors on the right act first, so the order of these lines gives roll, pitch, yaw.
    if (d.x != 0) q = q * glm::angleAxis(d.x * kDeg2Rad, Vec3{1, 0, 0});
    if (d.z != 0) q = q * glm::angleAxis(d.z * kDeg2Rad, Vec3{0, 0, 1});
    return q;
}

static float Wrap360(float deg) {
    float r = Repeat(deg, 360.0f);
    if (r >= 359.9995f) r = 0;  // keep the documented [0, 360) range after rounding
    return r;
}

Vec3 EulerAngles(const Quat& qIn) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // glm is column-major: m[col][row]. R = Ry * Rx * Rz.
    float m12 = m[2][1], m10 = m[0][1], m11 = m[1][1], m02 = m[2][0], m22 = m[2][2];
    // asin covers only -90 to 90, so Euler(120, 0, 0) reads back as about (60, 180, 180), the same
    // rotation.
    float x = std::asin(Clamp(-m12, -1.0f, 1.0f));
    float y, z;
    if (std::fabs(m12) < 0.99999f) {
        y = std::atan2(m02, m22);
        z = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: fold roll into yaw.
        float m20 = m[0][2], m00 = m[0][0];
        y = std::atan2(-m20, m00);
        z = 0;
    }
    return Vec3{Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat FacingRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = Normalize(forward);
    if (f == Vec3{0}) return kIdentity;
    Vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-10f) {
        // forward parallel to up: pick any right axis
        r = glm::cross(std::fabs(f.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0}, f);
    }
    r = glm::normalize(r);
    // f and r are perpendicular unit vectors, so u needs no normalizing.
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = Normalize(from), b = Normalize(to);
    if (a == Vec3{0} || b == Vec3{0}) return kIdentity;
    float d = glm::dot(a, b);
    if (d > 0.999999f) return kIdentity;
    if (d < -0.999999f) {
        // Opposite directions have a zero cross product, so another perpendicular axis is found:
        // from X, or from Y when a lies nearly along X.
        Vec3 axis = glm::cross(Vec3{1, 0, 0}, a);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Vec3{0, 1, 0}, a);
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    Vec3 c = glm::cross(a, b);
    // Normalizing gives the half-angle form without trigonometry: at 90 degrees d is 0 and w
    // becomes 0.707.
    return glm::normalize(Quat{1 + d, c.x, c.y, c.z});
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, Saturate(t));
}

Quat Lerp(const Quat& a, const Quat& b, float t) {
    t = Saturate(t);
    // q and -q are the same rotation; the flip makes the blend take the shorter way.
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(Quat{a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t,
                               a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t});
}

float Angle(const Quat& a, const Quat& b) {
    float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    // Angles below about 0.16 degrees count as 0, which makes RotateTowards finish on `to`.
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Quat Inverse(const Quat& q) {
    return glm::inverse(q);
}

Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the columns applies scale before rotation, along the object's own axes.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4{t, 1};
    return m;
}

}  // namespace hc::math
