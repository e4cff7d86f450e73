#pragma once
// What a camera sees: placement, lens and where on the target it draws. Plain data; the
// Camera component fills one per frame from its transform.
#include "engine/math/Math.h"

namespace hc {

// A rectangle in normalised target coordinates: (0,0) bottom-left, (1,1) top-right.
struct ViewportRect {
    float x = 0, y = 0, width = 1, height = 1;
};

// What a camera does to its target before drawing.
enum class ClearMode {
    Sky,         // sky gradient of the Environment, and depth
    SolidColor,  // CameraView::background, and depth
    DepthOnly,   // keep colour (draw over an earlier camera), clear depth
    Nothing,     // keep both
};

// A ray in world space; `direction` is unit length.
struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
};

struct CameraView {
    Vec3 position{0};            // world position, metres
    Quat rotation{1, 0, 0, 0};   // the camera looks along its local +Z with +Y up
    bool orthographic = false;   // false: perspective
    float fieldOfView = 60.0f;   // vertical, degrees (perspective)
    float orthographicSize = 5;  // half of the view height in metres; negative turns it 180 deg
    float nearClip = 0.3f;       // metres
    float farClip = 1000.0f;     // metres
    ViewportRect viewport{};     // part of the target drawn into
    int depth = 0;               // cameras draw in increasing depth order
    ClearMode clear = ClearMode::Sky;
    Color background{0.19f, 0.3f, 0.47f, 1};  // used by ClearMode::SolidColor

    // World to view space (left-handed, +Z into the screen).
    Mat4 View() const;
    // View to clip space for a viewport of the given width / height.
    Mat4 Projection(float aspect) const;
    // Projection() * View().
    Mat4 ViewProjection(float aspect) const;
    // Unit vectors of the camera in world space.
    Vec3 Forward() const { return rotation * Vec3{0, 0, 1}; }
    Vec3 Right() const { return rotation * Vec3{1, 0, 0}; }
    Vec3 Up() const { return rotation * Vec3{0, 1, 0}; }
};

// Places a camera at `eye` looking at `target`.
CameraView LookAtCamera(const Vec3& eye, const Vec3& target, float fieldOfView = 60.0f);

// World point to viewport coordinates: x, y in 0..1 from the bottom-left of the viewport, z the
// distance in front of the camera in metres (negative behind it).
Vec3 WorldToViewportPoint(const CameraView& camera, float aspect, const Vec3& world);

// Ray from the camera through a viewport point (x, y in 0..1 from the bottom-left). For an
// orthographic camera the rays are parallel and start on the near plane.
Ray ViewportPointToRay(const CameraView& camera, float aspect, Vec2 viewportPoint);

// The six planes of a view volume (a x + b y + c z + d >= 0 inside), from a view-projection.
// The tests are conservative: a shape reported outside is surely out of view.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& viewProjection);
    // Whether any part of the sphere may be in view.
    bool Sphere(const Vec3& centre, float radius) const;
    // Whether any part of the axis-aligned box from `min` to `max` may be in view.
    bool Box(const Vec3& min, const Vec3& max) const;
};

// Sorts cameras by `depth`, keeping the given order among equal depths.
void SortByDepth(CameraView* cameras, int count);

}  // namespace hc
