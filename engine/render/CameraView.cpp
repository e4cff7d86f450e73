/*
 * Turns a camera's placement and lens into matrices, and derives from them the conversions between
 * world and viewport points and the planes used for culling. World points pass through View and
 * then Projection into clip space, and ViewportPointToRay runs the same product backwards. Clip
 * depth runs from -1 to 1, and both the ray's end points and the frustum's near plane rely on
 * that, so the convention can only change in all of these places together.
 */
#include "engine/render/CameraView.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace hc {

Mat4 CameraView::View() const {
    // Inverse of translate * rotate: the camera frame is rigid, so the inverse is cheap.
    const Mat4 inverseRotation = glm::mat4_cast(glm::conjugate(glm::normalize(rotation)));
    return glm::translate(inverseRotation, -position);
}

Mat4 CameraView::Projection(float aspect) const {
    // The negated comparison also sends NaN, such as 0 / 0 from an empty target, to 1.
    if (!(aspect > 0)) aspect = 1;
    const float nearPlane = std::max(nearClip, 1e-4f);
    // Both projections divide by far - near, so far is pushed beyond near: near 5 with far 2
    // becomes far 5.001.
    const float farPlane = std::max(farClip, nearPlane + 1e-3f);
    if (orthographic) {
        // Only an exact zero is replaced, as it would give an empty volume; a negative size passes
        // through and swaps left with right and bottom with top.
        const float h = orthographicSize == 0 ? 1e-3f : orthographicSize;
        return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, nearPlane, farPlane);
    }
    const float fov = math::Clamp(fieldOfView, 1e-3f, 179.0f);
    return glm::perspectiveLH_NO(fov * math::kDeg2Rad, aspect, nearPlane, farPlane);
}

Mat4 CameraView::ViewProjection(float aspect) const {
    return Projection(aspect) * View();
}

CameraView LookAtCamera(const Vec3& eye, const Vec3& target, float fieldOfView) {
    CameraView camera;
    camera.position = eye;
    camera.rotation = math::FacingRotation(target - eye);
    camera.fieldOfView = fieldOfView;
    return camera;
}

Vec3 WorldToViewportPoint(const CameraView& camera, float aspect, const Vec3& world) {
    const Vec4 viewPoint = camera.View() * Vec4(world, 1);
    const Vec4 clip = camera.Projection(aspect) * viewPoint;
    // Behind a perspective camera w is negative; dividing keeps x, y mirrored there as usual.
    const float w = std::fabs(clip.w) < 1e-8f ? 1e-8f : clip.w;
    // Maps -1..1 to 0..1, so the view axis lands on 0.5; z comes from view space because clip
    // depth is not in metres.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, viewPoint.z};
}

Ray ViewportPointToRay(const CameraView& camera, float aspect, Vec2 viewportPoint) {
    const Mat4 inverse = glm::inverse(camera.ViewProjection(aspect));
    const Vec2 ndc = viewportPoint * 2.0f - 1.0f;
    // Depths -1 and 1 put the two points on the near and far planes; each needs its own division
    // by w to become a world point.
    Vec4 nearPoint = inverse * Vec4(ndc, -1, 1);
    Vec4 farPoint = inverse * Vec4(ndc, 1, 1);
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    Ray ray;
    ray.origin = camera.orthographic ? Vec3(nearPoint) : camera.position;
    ray.direction = math::Normalize(Vec3(farPoint) - Vec3(nearPoint));
    return ray;
}

Frustum::Frustum(const Mat4& m) {
    // glm indexes columns first, so each row is gathered across the four columns. A point is
    // inside when -w <= x <= w, which gives the planes row3 + row0 and row3 - row0; y and z follow
    // the same pattern.
    const Vec4 row0{m[0][0], m[1][0], m[2][0], m[3][0]}, row1{m[0][1], m[1][1], m[2][1], m[3][1]},
        row2{m[0][2], m[1][2], m[2][2], m[3][2]}, row3{m[0][3], m[1][3], m[2][3], m[3][3]};
    const Vec4 all[6] = {row3 + row0, row3 - row0, row3 + row1,
                         row3 - row1, row3 + row2, row3 - row2};
    // Unit normals make the plane test a distance in world units, which Sphere compares directly
    // with the radius.
    for (int i = 0; i < 6; ++i) planes[i] = all[i] / std::max(glm::length(Vec3(all[i])), 1e-12f);
}

bool Frustum::Sphere(const Vec3& c, float r) const {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
}

bool Frustum::Box(const Vec3& min, const Vec3& max) const {
    for (const Vec4& p : planes) {
        // The corner farthest along the plane's normal; when even it is outside, all are.
        const Vec3 far{p.x >= 0 ? max.x : min.x, p.y >= 0 ? max.y : min.y,
                       p.z >= 0 ? max.z : min.z};
        if (glm::dot(Vec3(p), far) + p.w < 0) return false;
    }
    return true;
}

void SortByDepth(CameraView* cameras, int count) {
    std::stable_sort(cameras, cameras + count,
                     [](const CameraView& a, const CameraView& b) { return a.depth < b.depth; });
}

}  // namespace hc
