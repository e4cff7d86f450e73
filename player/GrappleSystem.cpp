/*
 * Turns a grapple press into a flight in two stages. Update toggles isGrappling, and PhysicsStep
 * pulls the hero while it is set, then winds the flight up in the first step that finds it
 * cleared. wasGrappling remembers that a flight has changed the hero, so jump, arrival and second
 * press need only clear isGrappling and leave the restoring to CancleGrapple. That method relies
 * on the camera offset and rotation saved in Start. AimHit serves both the press and the aim
 * reticle, so the mark and the rope use the same ray.
 */
#include "player/GrappleSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/Camera.h"
#include "player/PowerRaycast.h"
#include "player/WallCrawlingSystem.h"
#include "vehicles/PlayerCamera.h"
#include "vehicles/ThirdPersonUserControl.h"

namespace hc {

void GrappleSystem::Reflect(TypeBuilder<GrappleSystem>& b) {
    b.Base<Component>()
        .Field("ropeStartPoint", &GrappleSystem::ropeStartPoint)
        .Field("grappleMoveSpeed", &GrappleSystem::grappleMoveSpeed)
        .Field("grappleRange", &GrappleSystem::grappleRange)
        .Field("detectableLayers", &GrappleSystem::detectableLayers)
        .Field("grappleCameraOffset", &GrappleSystem::grappleCameraOffset)
        .State("isGrappling", &GrappleSystem::isGrappling)
        .State("grapple", &GrappleSystem::grapple)
        .State("cancleGrapple", &GrappleSystem::cancleGrapple)
        .State("wasGrappling", &GrappleSystem::wasGrappling)
        .State("cancledByJump", &GrappleSystem::cancledByJump)
        .State("releasedByPress", &GrappleSystem::releasedByPress)
        .State("canGrapple", &GrappleSystem::canGrapple)
        .State("grappleHelper", &GrappleSystem::grappleHelper)
        .State("originalRotation", &GrappleSystem::originalRotation)
        .State("grappledTransform", &GrappleSystem::grappledTransform)
        .State("originalCameraOffset", &GrappleSystem::originalCameraOffset)
        .State("camera", &GrappleSystem::camera)
        .State("playerCamScript", &GrappleSystem::playerCamScript)
        .State("rb", &GrappleSystem::rb)
        .State("animator", &GrappleSystem::animator)
        .State("capCollider", &GrappleSystem::capCollider)
        .State("thirdPersonControls", &GrappleSystem::thirdPersonControls)
        .Method("CancleGrapple", &GrappleSystem::CancleGrapple);
}

void GrappleSystem::SetGrappleInput(bool grapplePressed, bool cancel) {
    grapple = grapplePressed;
    cancleGrapple = cancel;
}

Vec3 GrappleSystem::GetGrapplePoint() const {
    const SceneObject* helper = grappleHelper.get();
    return helper ? helper->transform().position() : transform().position();
}

void GrappleSystem::Start() {
    // The marker is created without a parent, so the rope's end does not move along with the hero;
    // OnRemove has to destroy it separately.
    grappleHelper = world().CreateObject("Grapple Helper");
    if (Camera* cam = Camera::Main()) {
        camera = cam;
        playerCamScript = cam->Get<PlayerCamera>();
    }
    // Saved before a flight can overwrite the offset; CancleGrapple puts this value back.
    if (const PlayerCamera* pc = playerCamScript.get()) originalCameraOffset = pc->targetOffset;
    originalRotation = transform().euler();
    rb = Get<RigidBody>();
    animator = Get<Animator>();
    capCollider = Get<CapsuleCollider>();
    thirdPersonControls = Get<ThirdPersonUserControl>();
    // A body without the finger bone keeps the designer's start point (or, lacking one, the hero).
    if (Animator* anim = animator.get())
        if (Transform* finger = anim->Bone(HumanBone::RightIndexIntermediate))
            ropeStartPoint = finger;
    if (!ropeStartPoint) ropeStartPoint = &transform();
}

void GrappleSystem::OnRemove() {
    if (SceneObject* helper = grappleHelper.get()) Destroy(helper);
}

void GrappleSystem::Update() {
    if (canGrapple && grapple) {
        if (isGrappling) {
            // Clearing the flag is enough to let go: the next physics step sees wasGrappling and
            // restores the hero. releasedByPress tells it not to start a crawl.
            isGrappling = false;
            releasedByPress = true;
        } else {
            TryStartFlight();
        }
    }
    // One press is one toggle, even if the router skips a frame.
    grapple = false;
    // Written after the toggle, so a new flight shows in the animator in the same frame. An
    // arrival in PhysicsStep shows at the next Update.
    if (Animator* anim = animator.get()) anim->SetBool("grapple", isGrappling);
}

bool GrappleSystem::AimHit(RayHit& hit) {
    // Looks again when Start found no main camera or the stored one is gone.
    if (!camera) camera = Camera::Main();
    const Camera* cam = camera.get();
    if (!cam) return false;
    const Transform& view = cam->transform();
    // The range counts from the camera, not from the hero, so a camera 4 units behind the hero
    // uses up about 4 units of grappleRange.
    return RaycastPastSelf(sceneObject(), view.position(), view.forward(), hit, grappleRange,
                           detectableLayers);
}

void GrappleSystem::TryStartFlight() {
    RayHit hit;
    if (!AimHit(hit)) return;
    isGrappling = true;
    // Each flight ends for its own reason; nothing carries over from the last one.
    cancledByJump = false;
    releasedByPress = false;
    // Kept until the wind-up, which checks the layer of the object that was hit.
    grappledTransform = hit.transform;
    if (SceneObject* helper = grappleHelper.get()) helper->transform().SetPosition(hit.point);
    // Points the hero along the flight, pitch included; CancleGrapple levels it again.
    transform().LookAt(hit.point);
}

void GrappleSystem::PhysicsStep() {
    if (isGrappling) {
        wasGrappling = true;
        if (Animator* anim = animator.get()) anim->SetBool("OnGround", false);
        if (cancleGrapple) {
            isGrappling = false;
            cancledByJump = true;
        }
        // Kinematic before the move, so the body follows the transform from this very step.
        if (RigidBody* body = rb.get()) body->SetKinematic(true);
        MoveTowards(GetGrapplePoint(), grappleMoveSpeed);
        if (CapsuleCollider* cap = capCollider.get()) cap->SetDirection(CapsuleAxis::Z);
        if (PlayerCamera* pc = playerCamScript.get()) pc->targetOffset = grappleCameraOffset;
        if (ThirdPersonUserControl* tpc = thirdPersonControls.get()) tpc->SetEnabled(false);
    } else if (wasGrappling) {
        // The wind-up comes before the crawl: run afterwards, it would switch control, physics and
        // capsule back to walking over whatever the crawler had set.
        CancleGrapple();
        const Transform* grappled = grappledTransform.get();
        const int impact = world().layers().LayerByName("Impact");
        // A crawl needs a flight that ended by arrival, a target that still exists, and an
        // "Impact" layer index that is not negative.
        if (!cancledByJump && !releasedByPress && grappled && impact >= 0 &&
            grappled->sceneObject().layer == impact)
            if (WallCrawlingSystem* crawl = Get<WallCrawlingSystem>()) crawl->StartCrawling(true);
        grappledTransform.reset();
    }
}

// With speed 4 and 12 units to go, the steps leave 8, then 4, which is under kArrivalDistance and
// ends the flight. With speed 20 the step is cut to 12 and the hero arrives at once.
void GrappleSystem::MoveTowards(const Vec3& point, float speed) {
    Transform& t = transform();
    const Vec3 toPoint = point - t.position();
    const float distance = math::Magnitude(toPoint);
    // At the point itself there is no direction; a zero vector avoids dividing by a distance near
    // zero.
    const Vec3 d = distance > 1e-5f ? toPoint / distance : Vec3{0};
    // A step longer than the way left stops at the point instead of jumping past it, so a fast
    // pull still arrives rather than swinging around the point for ever.
    t.SetPosition(t.position() + d * std::min(speed, distance));
    if (math::Distance(t.position(), point) < kArrivalDistance) {
        isGrappling = false;
        cancledByJump = false;
    }
}

void GrappleSystem::CancleGrapple() {
    if (PlayerCamera* pc = playerCamScript.get()) pc->targetOffset = originalCameraOffset;
    if (ThirdPersonUserControl* tpc = thirdPersonControls.get()) tpc->SetEnabled(true);
    if (RigidBody* body = rb.get()) {
        body->SetKinematic(false);
        // The pull set positions, not speeds: the hero leaves the line at rest, not with the
        // speed the body had while following its transform.
        body->SetVelocity(Vec3{0});
        body->SetAngularVelocity(Vec3{0});
    }
    Transform& t = transform();
    // Pitch and roll come from Start, the heading from the flight: a start of (0, 90, 0) and a
    // landing at (-20, 140, 0) give (0, 140, 0).
    t.SetEuler({originalRotation.x, t.euler().y, originalRotation.z});
    if (CapsuleCollider* cap = capCollider.get()) cap->SetDirection(CapsuleAxis::Y);
    // Marks the flight as wound up, so later physics steps do not repeat this.
    wasGrappling = false;
}

}  // namespace hc
