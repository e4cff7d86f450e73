/*
 * Walks a body by input and trails a camera behind it. Update turns the axes into a step relative
 * to the camera, bends the step along walls, sets the height from a ray cast down and turns the
 * body. AfterUpdate then eases the camera towards FollowSpot, while SnapCamera puts it there at
 * once. Both paths do nothing without a camera, which FindCamera looks up while the reference is
 * empty.
 */
#include "city/SandboxMover.h"

#include <cmath>

#include "engine/input/InputSystem.h"
#include "engine/physics/Physics.h"
#include "engine/world/World.h"

namespace hc {

void SandboxMover::Reflect(TypeBuilder<SandboxMover>& b) {
    b.Base<Component>()
        .Field("cameraTransform", &SandboxMover::cameraTransform)
        .Field("speed", &SandboxMover::speed)
        .Field("turnSpeed", &SandboxMover::turnSpeed)
        .Field("followDistance", &SandboxMover::followDistance)
        .Field("followHeight", &SandboxMover::followHeight)
        .Field("lookHeight", &SandboxMover::lookHeight)
        .Field("followSharpness", &SandboxMover::followSharpness)
        .Field("footOffset", &SandboxMover::footOffset)
        .Field("bodyRadius", &SandboxMover::bodyRadius)
        .Method("SnapCamera", &SandboxMover::SnapCamera);
}

void SandboxMover::FindCamera() {
    if (cameraTransform) return;
    if (SceneObject* cam = world().FindTagged("MainCamera")) cameraTransform = &cam->transform();
}

void SandboxMover::Start() {
    FindCamera();
    SnapCamera();
}

void SandboxMover::Update() {
    // Asked again each frame, so a camera that appears after Start is still picked up.
    FindCamera();
    Input& in = InputSystem::Of(world());
    float h = in.Axis("Horizontal"), v = in.Axis("Vertical");
    Transform& t = transform();
    // Camera-relative directions on the ground plane; the body's own facing without a camera.
    Vec3 fwd = cameraTransform ? cameraTransform->forward() : t.forward();
    fwd.y = 0;
    fwd = math::SqrMagnitude(fwd) > 1e-6f ? math::Normalize(fwd) : t.forward();
    // A quarter turn of fwd on the ground: facing (0, 0, 1) gives right (1, 0, 0).
    Vec3 right{fwd.z, 0, -fwd.x};
    // Full input on both axes would have length 1.41; the clamp keeps diagonal walking no faster
    // than straight.
    Vec3 move = math::ClampLength(fwd * v + right * h, 1);
    const float dt = world().time().frameTime;
    // Everything but triggers and the body itself.
    int playerLayer = world().layers().LayerByName("Player");
    LayerMask mask = LayerMask::Everything();
    if (playerLayer >= 0 && sceneObject().layer == playerLayer)
        mask.value &= ~(1u << static_cast<unsigned>(playerLayer));

    // Walls stop the body: slide along what is ahead at waist height.
    RayHit hit;
    Vec3 step = move * speed * dt;
    float len = math::Magnitude(step);
    // The length test also protects the division by len. The ray is longer than the step by
    // bodyRadius, so a wall is noticed before the body's edge reaches it.
    if (len > 1e-6f && Physics::CastRay(t.position(), step / len, hit, len + bodyRadius, mask,
                                        TriggerHits::Ignore)) {
        Vec3 n{hit.normal.x, 0, hit.normal.z};
        if (math::SqrMagnitude(n) > 1e-6f) {
            n = math::Normalize(n);
            // Takes out the part of the step that runs into the wall: step (0.1, 0, 0.1) against
            // normal (-1, 0, 0) leaves (0, 0, 0.1).
            step -= n * glm::dot(step, n);
            // Keep the body's radius off the wall.
            float gap = hit.distance - bodyRadius;
            // With radius 0.4 and a hit at 0.3 the gap is -0.1, which moves the body 0.1 m back
            // along the normal.
            if (gap < 0) step -= n * gap;
        }
    }
    Vec3 pos = t.position() + step;

    // Stand on whatever is below (ground, sidewalk, lot).
    if (Physics::CastRay(pos + Vec3{0, 2, 0}, {0, -1, 0}, hit, 6, mask, TriggerHits::Ignore))
        pos.y = hit.point.y + footOffset;
    // The ray down spans from 2 m above the origin to 4 m below it; when it hits nothing, the old
    // height stays.
    t.SetPosition(pos);

    if (math::SqrMagnitude(move) > 1e-4f) {
        Quat want = math::FacingRotation(move);
        t.SetRotation(math::RotateTowards(t.rotation(), want, turnSpeed * dt));
    }
}

Vec3 SandboxMover::FollowSpot() const {
    const Transform& t = transform();
    Vec3 back = t.forward();
    back.y = 0;
    back = math::SqrMagnitude(back) > 1e-6f ? math::Normalize(back) : Vec3{0, 0, 1};
    Vec3 feet = t.position() - Vec3{0, footOffset, 0};
    return feet - back * followDistance + Vec3{0, followHeight, 0};
}

void SandboxMover::AfterUpdate() {
    Transform* cam = cameraTransform.get();
    if (!cam) return;
    const float dt = world().time().frameTime;
    // Exponential easing makes the catch-up independent of frame rate: sharpness 8 at 1/60 s
    // closes about 12.5% of the remaining distance.
    float k = 1 - std::exp(-followSharpness * dt);
    cam->SetPosition(math::Lerp(cam->position(), FollowSpot(), k));
    cam->LookAt(transform().position() - Vec3{0, footOffset, 0} + Vec3{0, lookHeight, 0});
}

void SandboxMover::SnapCamera() {
    Transform* cam = cameraTransform.get();
    if (!cam) return;
    cam->SetPosition(FollowSpot());
    cam->LookAt(transform().position() - Vec3{0, footOffset, 0} + Vec3{0, lookHeight, 0});
}

}  // namespace hc
