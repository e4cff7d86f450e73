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
    if (!(aspect > 0)) aspect = 1;
    const float nearPlane = std::max(nearClip, 1e-4f);
    const float farPlane = std::max(farClip, nearPlane + 1e-3f);
    if (orthographic) {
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
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, viewPoint.z};
}

Ray ViewportPointToRay(const CameraView& camera, float aspect, Vec2 viewportPoint) {
    const Mat4 inverse = glm::inverse(camera.ViewProjection(aspect));
    const Vec2 ndc = viewportPoint * 2.0f - 1.0f;
    Vec4 nearPoint = inverse * Vec4(ndc, -1, 1);
    Vec4 farPoint = inverse * Vec4(ndc, 1, 1);
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    Ray ray;
    ray.origin = camera.orthographic ? Vec3(nearPoint) : camera.position;
    ray.direction = math::Normalize(Vec3(farPoint) - Vec3(nearPoint));
    return ray;
}

void SortByDepth(CameraView* cameras, int count) {
    std::stable_sort(cameras, cameras + count,
                     [](const CameraView& a, const CameraView& b) { return a.depth < b.depth; });
}

}  // namespace hc
