// Closed-form segment tests for boxes, spheres and capsules. They answer in a few dozen
// operations what Bullet's iterative convex casts answer in hundreds, and stay exact on shapes
// far larger than the segment (a short ground ray on a kilometre-wide box).
#include "engine/physics/ShapeRays.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace hc {

namespace {

// Entry of the segment into the ball of `radius` around `center`, if the start lies outside it.
bool IntoBall(const btVector3& from, const btVector3& delta, const btVector3& center,
              btScalar radius, btScalar maxFraction, ShapeEntry& out) {
    const btVector3 o = from - center;
    const btScalar c = o.length2() - radius * radius;
    if (c <= 0) return false;
    const btScalar a = delta.length2();
    const btScalar b = o.dot(delta);
    if (b >= 0 || a <= 0) return false;  // moving away
    const btScalar disc = b * b - a * c;
    if (disc < 0) return false;
    // The root form that keeps precision when the start is far from the ball.
    const btScalar t = c / (-b + std::sqrt(disc));
    if (t > maxFraction) return false;
    out.fraction = t;
    out.normal = (o + delta * t) / radius;
    return true;
}

// Entry through the side of the round rod of `radius` around the axis `axis` through `center`,
// inside |along| <= half; the start must lie outside the infinite rod.
bool IntoRodSide(const btVector3& from, const btVector3& delta, const btVector3& center, int axis,
                 btScalar half, btScalar radius, btScalar maxFraction, ShapeEntry& out) {
    btVector3 o = from - center;
    btVector3 d = delta;
    const btScalar oAlong = o[axis], dAlong = d[axis];
    o[axis] = 0;
    d[axis] = 0;
    const btScalar c = o.length2() - radius * radius;
    if (c <= 0) return false;
    const btScalar a = d.length2();
    const btScalar b = o.dot(d);
    if (b >= 0 || a <= 0) return false;
    const btScalar disc = b * b - a * c;
    if (disc < 0) return false;
    const btScalar t = c / (-b + std::sqrt(disc));
    if (t > maxFraction || std::fabs(oAlong + dAlong * t) > half) return false;
    out.fraction = t;
    out.normal = (o + d * t) / radius;
    return true;
}

// Entry into the axis-aligned box of half extents `h` around the origin; false when the start
// is inside (or on the inner side of every face).
bool IntoBox(const btVector3& o, const btVector3& d, const btVector3& h, btScalar maxFraction,
             ShapeEntry& out) {
    btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        const btScalar inv = 1 / d[i];
        btScalar t0 = (-h[i] - o[i]) * inv, t1 = (h[i] - o[i]) * inv;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
        }
        exit = std::min(exit, t1);
    }
    // Inside on every axis with a parallel segment, or entered behind the start: inside.
    if (axis < 0 || enter < 0 || enter > exit || enter > maxFraction) return false;
    out.fraction = enter;
    out.normal.setZero();
    out.normal[axis] = d[axis] > 0 ? -1 : 1;
    return true;
}

void KeepNearer(bool hit, const ShapeEntry& e, bool& any, ShapeEntry& best) {
    if (hit && (!any || e.fraction < best.fraction)) {
        best = e;
        any = true;
    }
}

// The capsule grown by `grow`: a rod of half length `half` along `axis`, radius r + grow.
ShapeTest IntoCapsule(const btCapsuleShape& cap, btScalar grow, const btVector3& from,
                      const btVector3& delta, btScalar maxFraction, ShapeEntry& out) {
    const int axis = cap.getUpAxis();
    const btScalar half = cap.getHalfHeight();
    const btScalar r = cap.getRadius() + grow;
    btVector3 q = from;
    q[axis] -= btClamped(from[axis], -half, half);
    if (q.length2() <= r * r) return ShapeTest::Miss;  // starts inside
    bool any = false;
    ShapeEntry e;
    KeepNearer(IntoRodSide(from, delta, btVector3(0, 0, 0), axis, half, r, maxFraction, e), e, any,
               out);
    if (any) return ShapeTest::Hit;  // the side is always met before a cap
    btVector3 end(0, 0, 0);
    end[axis] = half;
    KeepNearer(IntoBall(from, delta, end, r, maxFraction, e), e, any, out);
    KeepNearer(IntoBall(from, delta, -end, r, maxFraction, e), e, any, out);
    return any ? ShapeTest::Hit : ShapeTest::Miss;
}

// The box core of half extents `core` grown by `grow` in every direction (rounded edges and
// corners).
ShapeTest IntoRoundedBox(const btVector3& core, btScalar grow, const btVector3& from,
                         const btVector3& delta, btScalar maxFraction, ShapeEntry& out) {
    // Starts inside: within `grow` of the core.
    btVector3 gap;
    for (int i = 0; i < 3; ++i) gap[i] = std::max(std::fabs(from[i]) - core[i], btScalar(0));
    if (gap.length2() <= grow * grow) return ShapeTest::Miss;
    const btVector3 outer = core + btVector3(grow, grow, grow);
    ShapeEntry e;
    if (!IntoBox(from, delta, outer, maxFraction, e)) return ShapeTest::Miss;
    // Entered the grown box on a face part: that is the rounded box's surface too.
    const btVector3 p = from + delta * e.fraction;
    int outside = 0;
    for (int i = 0; i < 3; ++i) outside += std::fabs(p[i]) > core[i];
    if (outside <= 1) {
        out = e;
        return ShapeTest::Hit;
    }
    // Near an edge or a corner: the nearest of the face slabs, edge rods and corner balls.
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        btVector3 slab = core;
        slab[i] += grow;
        KeepNearer(IntoBox(from, delta, slab, maxFraction, e), e, any, out);
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        for (int sj = -1; sj <= 1; sj += 2)
            for (int sk = -1; sk <= 1; sk += 2) {
                btVector3 c(0, 0, 0);
                c[j] = sj * core[j];
                c[k] = sk * core[k];
                KeepNearer(IntoRodSide(from, delta, c, i, core[i], grow, maxFraction, e), e, any,
                           out);
            }
    }
    for (int s = 0; s < 8; ++s) {
        const btVector3 c(s & 1 ? core.x() : -core.x(), s & 2 ? core.y() : -core.y(),
                          s & 4 ? core.z() : -core.z());
        KeepNearer(IntoBall(from, delta, c, grow, maxFraction, e), e, any, out);
    }
    return any ? ShapeTest::Hit : ShapeTest::Miss;
}

}  // namespace

bool IsSimpleShape(const btCollisionShape& shape) {
    const int type = shape.getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE ||
           type == CAPSULE_SHAPE_PROXYTYPE;
}

ShapeTest RayIntoShape(const btCollisionShape& shape, const btVector3& from, const btVector3& delta,
                       btScalar maxFraction, ShapeEntry& out) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            return IntoBox(from, delta,
                           static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(),
                           maxFraction, out)
                       ? ShapeTest::Hit
                       : ShapeTest::Miss;
        case SPHERE_SHAPE_PROXYTYPE:
            return IntoBall(from, delta, btVector3(0, 0, 0),
                            static_cast<const btSphereShape&>(shape).getRadius(), maxFraction, out)
                       ? ShapeTest::Hit
                       : ShapeTest::Miss;
        case CAPSULE_SHAPE_PROXYTYPE:
            return IntoCapsule(static_cast<const btCapsuleShape&>(shape), 0, from, delta,
                               maxFraction, out);
        default:
            return ShapeTest::Unknown;
    }
}

ShapeTest SweepIntoShape(const btCollisionShape& shape, btScalar radius, const btVector3& from,
                         const btVector3& delta, btScalar maxFraction, ShapeEntry& out) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(shape);
            return IntoRoundedBox(box.getHalfExtentsWithoutMargin(), radius + box.getMargin(), from,
                                  delta, maxFraction, out);
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar r = static_cast<const btSphereShape&>(shape).getRadius() + radius;
            const btVector3 zero(0, 0, 0);
            if (from.length2() <= r * r) return ShapeTest::Miss;
            return IntoBall(from, delta, zero, r, maxFraction, out) ? ShapeTest::Hit
                                                                    : ShapeTest::Miss;
        }
        case CAPSULE_SHAPE_PROXYTYPE:
            return IntoCapsule(static_cast<const btCapsuleShape&>(shape), radius, from, delta,
                               maxFraction, out);
        default:
            return ShapeTest::Unknown;
    }
}

}  // namespace hc

namespace hc {

ShapeTest SphereTouchesShape(const btCollisionShape& shape, const btVector3& center,
                             btScalar radius) {
    btVector3 gap;
    btScalar reach;
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(shape);
            const btVector3& core = box.getHalfExtentsWithoutMargin();
            for (int i = 0; i < 3; ++i)
                gap[i] = std::max(std::fabs(center[i]) - core[i], btScalar(0));
            reach = radius + box.getMargin();
            break;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            gap = center;
            reach = radius + static_cast<const btSphereShape&>(shape).getRadius();
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& cap = static_cast<const btCapsuleShape&>(shape);
            const int axis = cap.getUpAxis();
            gap = center;
            gap[axis] -= btClamped(center[axis], -cap.getHalfHeight(), cap.getHalfHeight());
            reach = radius + cap.getRadius();
            break;
        }
        default:
            return ShapeTest::Unknown;
    }
    return gap.length2() <= reach * reach ? ShapeTest::Hit : ShapeTest::Miss;
}

}  // namespace hc
