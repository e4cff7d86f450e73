#pragma once
// Closed-form ray and sphere-sweep tests against the simple convex shapes the engine builds (box,
// sphere, capsule along any axis). Everything is in the shape's own frame; the segment runs from
// `from` to `from + delta`, fractions are along it.
#include <btBulletDynamicsCommon.h>

namespace hc {

enum class ShapeTest {
    Miss,     // no entry on the segment, or the start is already inside
    Hit,      // entered at `fraction`, outward `normal` there
    Unknown,  // not one of the simple shapes: ask Bullet
};

struct ShapeEntry {
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0};
};

// First entry of the segment into the shape, at a fraction no larger than `maxFraction`. A
// segment that starts inside the shape never hits it.
ShapeTest RayIntoShape(const btCollisionShape& shape, const btVector3& from, const btVector3& delta,
                       btScalar maxFraction, ShapeEntry& out);

// Whether the shape is one RayIntoShape and SweepIntoShape know.
bool IsSimpleShape(const btCollisionShape& shape);

// First touch of a sphere of `radius` moving along the segment with the shape, rounded the way
// Bullet's sweeps see it (a box's edges are rounded by its collision margin). A sphere that
// starts touching or inside the shape never hits it.
ShapeTest SweepIntoShape(const btCollisionShape& shape, btScalar radius, const btVector3& from,
                         const btVector3& delta, btScalar maxFraction, ShapeEntry& out);

// Whether a sphere of `radius` around `center` (in the shape's frame) touches or overlaps the
// shape, rounded as in SweepIntoShape. Unknown for other shapes.
ShapeTest SphereTouchesShape(const btCollisionShape& shape, const btVector3& center,
                             btScalar radius);

}  // namespace hc
