/*
 * Sticks the hero to a wall and moves it over the surface as the stick points. SetCrawlInput
 * stores the input, Update decides when a crawl starts, and CrawlStep then holds, turns and moves
 * the hero each frame. isCrawling says that the crawl goes on; wasCrawling says that a step has
 * taken over body, controls, collider and camera and that they are not yet given back. When a step
 * clears isCrawling, the next Update therefore sees wasCrawling alone and has WindUp restore them
 * and make the exit move.
 */
#include "player/WallCrawlingSystem.h"

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/Camera.h"
#include "engine/world/Time.h"
#include "player/PowerRaycast.h"
#include "vehicles/PlayerCamera.h"
#include "vehicles/ThirdPersonCharacter.h"
#include "vehicles/ThirdPersonUserControl.h"

namespace hc {

namespace {

// The rotation that makes the hero face into a surface with this normal.
Quat FacingInto(const Vec3& normal) {
    return math::FromToRotation(math::kForward, -normal);
}

}  // namespace

void WallCrawlingSystem::Reflect(TypeBuilder<WallCrawlingSystem>& b) {
    b.Base<Component>()
        .Field("crawlSpeed", &WallCrawlingSystem::crawlSpeed)
        .Field("wallDetectionRange", &WallCrawlingSystem::wallDetectionRange)
        .Field("wallLayer", &WallCrawlingSystem::wallLayer)
        .Field("crawlingCamOffset", &WallCrawlingSystem::crawlingCamOffset)
        .State("canCrawl", &WallCrawlingSystem::canCrawl)
        .State("move", &WallCrawlingSystem::move)
        .State("isCrawling", &WallCrawlingSystem::isCrawling)
        .State("cancleCrawl", &WallCrawlingSystem::cancleCrawl)
        .State("wasCrawling", &WallCrawlingSystem::wasCrawling)
        .State("cancledWithJump", &WallCrawlingSystem::cancledWithJump)
        .State("originalCamOffset", &WallCrawlingSystem::originalCamOffset)
        .State("newPosition", &WallCrawlingSystem::newPosition)
        .State("newRotation", &WallCrawlingSystem::newRotation)
        .State("smoothMove", &WallCrawlingSystem::smoothMove)
        .State("colliderOriginalOffset", &WallCrawlingSystem::colliderOriginalOffset)
        .State("rb", &WallCrawlingSystem::rb)
        .State("thirdPersonControls", &WallCrawlingSystem::thirdPersonControls)
        .State("thirdPersonCharacter", &WallCrawlingSystem::thirdPersonCharacter)
        .State("animator", &WallCrawlingSystem::animator)
        .State("capCollider", &WallCrawlingSystem::capCollider)
        .State("gliding", &WallCrawlingSystem::gliding)
        .State("playerCam", &WallCrawlingSystem::playerCam)
        .Method("StartCrawling", &WallCrawlingSystem::StartCrawling)
        .Method("CancleCrawl", &WallCrawlingSystem::CancleCrawl);
}

void WallCrawlingSystem::SetCrawlInput(const Vec3& stick, bool cancel) {
    // The length is dropped, so a half-pushed stick crawls at full speed: (0.3, 0, 0.4) becomes
    // (0.6, 0, 0.8). The threshold keeps a resting stick from being divided by a length near zero.
    move = math::Magnitude(stick) > 1e-5f ? glm::normalize(stick) : Vec3{0};
    cancleCrawl = cancel;
}

void WallCrawlingSystem::Start() {
    rb = Get<RigidBody>();
    thirdPersonControls = Get<ThirdPersonUserControl>();
    thirdPersonCharacter = Get<ThirdPersonCharacter>();
    animator = Get<Animator>();
    capCollider = Get<CapsuleCollider>();
    // The glider is found by its registered name, so the crawler does not depend on its code.
    if (const TypeInfo* glider = TypeRegistry::Get().Find("GlidingSystem"))
        gliding = dynamic_cast<Component*>(sceneObject().Get(*glider));
    if (const CapsuleCollider* cap = capCollider.get()) colliderOriginalOffset = cap->center();
    if (Camera* cam = Camera::Main()) playerCam = cam->Get<PlayerCamera>();
    if (const PlayerCamera* pc = playerCam.get()) originalCamOffset = pc->targetOffset;
}

void WallCrawlingSystem::StartCrawling(bool _wasGappling) {
    if (isCrawling) return;
    Transform& t = transform();
    // Coming off a grapple, the wall may be much further away: a range of 0.5 reaches 50.
    const float length = _wasGappling ? wallDetectionRange * 100 : wallDetectionRange;
    const Vec3 forward = t.forward();
    RayHit hit;
    // The ray starts 0.2 behind the hero, so a wall it already touches still lies ahead of the
    // origin.
    if (RaycastPastSelf(sceneObject(), t.position() + t.up() - forward * 0.2f, forward, hit, length,
                        wallLayer)) {
        isCrawling = true;
        // The target lies 0.3 short of the hit, measured back along the hero's forward and not
        // along the wall's normal.
        newPosition = hit.point - forward * 0.3f;
        newRotation = FacingInto(hit.normal);
        // The follow camera swings round behind the hero, facing the wall (looking along the
        // wall, the wall itself hides the hero), and back to the player's view when the crawl ends.
        if (PlayerCamera* pc = playerCam.get()) {
            // Saved only when nothing is held, so a crawl started again before the last one was
            // wound up keeps the player's own view, not the one turned to the wall.
            if (!camYawBeforeCrawl) camYawBeforeCrawl = pc->x;
            pc->x += math::AngleDiff(pc->x, math::Yaw(-hit.normal));
        }
    }
    // This part runs when no wall was found too. After a start from Update, the cleared move makes
    // the first CrawlStep hold the hero without crawling.
    move = Vec3{0};
    const Vec3 e = t.euler();
    t.SetEuler({e.x, e.y, 0});
}

void WallCrawlingSystem::Update() {
    Animator* anim = animator.get();
    const bool glidingNow = anim && anim->GetBool("isGliding");
    const bool grappling = anim && anim->GetBool("grapple");
    // Without an animator this is false, so Update starts no crawl. A direct call to StartCrawling
    // does not check it.
    canCrawl = !glidingNow && !grappling && anim && anim->GetBool("OnGround");

    // A grapple takes the hero off the wall once and for all; the flight carries it from here.
    if (grappling && wasCrawling) {
        // With this flag and, through WindUp, wasCrawling both cleared, neither branch further
        // down runs in this frame.
        isCrawling = false;
        WindUp(Exit::InPlace);
    }
    // A crawl that is ending is wound up first: the wall is still right in front, and starting
    // again here would swallow the jump off it.
    if (canCrawl && math::Magnitude(move) > 0 && !wasCrawling) StartCrawling(false);

    if (isCrawling)
        CrawlStep();
    else if (wasCrawling)
        CancleCrawl();

    if (anim) anim->SetBool("isCrawling", isCrawling);
}

void WallCrawlingSystem::CrawlStep() {
    Transform& t = transform();
    RigidBody* body = rb.get();
    if (body) body->SetUseGravity(false);
    SetBodyControl(false);

    wasCrawling = true;
    // The step still runs to its end; the jump off the wall happens in the next Update.
    if (cancleCrawl) {
        isCrawling = false;
        cancledWithJump = true;
    }

    // A zero newPosition means that the hero has arrived. Each frame covers 70 percent of the gap,
    // so from 1 unit away 0.3 is left, then 0.09, which is under 0.1 and snaps into place.
    if (math::SqrMagnitude(newPosition) >= 1e-10f) {
        t.SetPosition(math::Lerp(t.position(), newPosition, 0.7f));
        t.SetRotation(math::Slerp(t.rotation(), newRotation, 0.7f));
        if (math::Distance(t.position(), newPosition) < 0.1f) {
            t.SetPositionAndRotation(newPosition, newRotation);
            newPosition = Vec3{0};
        }
    }

    RayHit hit;
    // Looks twice as far as an ordinary start does. A hit turns the hero to the surface in front
    // of it, so it follows a wall that bends; a miss means the wall has ended.
    if (RaycastPastSelf(sceneObject(), t.position(), t.forward(), hit, 2 * wallDetectionRange,
                        wallLayer)) {
        t.SetRotation(FacingInto(hit.normal));
    } else {
        // A miss overrides a jump made in the same frame, so the exit goes over the edge.
        cancledWithJump = false;
        isCrawling = false;
    }

    // Moves 5 percent of the way each frame: toward 1 it runs 0.05, then 0.0975. When the stick is
    // let go the vector shrinks but keeps its direction, so the hero keeps its heading.
    smoothMove += (move - smoothMove) * 0.05f;
    if (math::Magnitude(smoothMove) > 0) {
        // Forward gives 0 degrees, right gives -90 and left 90. The present roll is subtracted so
        // that the turn ends at this angle instead of adding to it. The roll steers the crawl,
        // because the movement below follows the hero's own up.
        const float stickAngle = std::atan2(-smoothMove.x, smoothMove.z) * math::kRad2Deg;
        t.Rotate(math::kForward, stickAngle - t.euler().z);
    }

    const float amount = math::Magnitude(move);
    if (body) {
        // With no input the body is kinematic and hangs on the wall. The amount is 0 or 1, since
        // the move is normalised or zero.
        body->SetKinematic(amount == 0);
        // The crawl alone moves the body: velocity left from walking, falling or a push from the
        // wall would slide the hero off the surface.
        if (!body->isKinematic()) body->SetVelocity(Vec3{0});
        body->MoveKinematic(t.position() + t.up() * crawlSpeed * amount * Time::frameTime());
    } else {
        t.SetPosition(t.position() + t.up() * crawlSpeed * amount * Time::frameTime());
    }

    if (Animator* anim = animator.get()) {
        anim->SetFloat("Forward", amount);
        anim->SetBool("OnGround", true);
    }
    // WindUp puts the centre saved in Start back, as it does with the camera offset set below.
    if (CapsuleCollider* cap = capCollider.get()) cap->SetCenter(Vec3{0});
    if (PlayerCamera* pc = playerCam.get()) pc->targetOffset = crawlingCamOffset;
}

void WallCrawlingSystem::CancleCrawl() {
    WindUp(cancledWithJump ? Exit::OffTheWall : Exit::OverTheEdge);
}

void WallCrawlingSystem::WindUp(Exit exit) {
    if (RigidBody* body = rb.get()) {
        body->SetUseGravity(true);
        body->SetKinematic(false);
        // Off the wall at rest: a body that hung kinematic keeps no speed from following its
        // transform.
        body->SetVelocity(Vec3{0});
        body->SetAngularVelocity(Vec3{0});
    }
    SetBodyControl(true);
    Transform& t = transform();
    // Levelled before the exit moves below, which read forward and up: the hero keeps its heading
    // but loses the pitch and roll of the wall.
    t.SetEuler({0, t.euler().y, 0});
    if (CapsuleCollider* cap = capCollider.get()) cap->SetCenter(colliderOriginalOffset);
    if (PlayerCamera* pc = playerCam.get()) {
        pc->targetOffset = originalCamOffset;
        if (camYawBeforeCrawl) pc->x = *camYawBeforeCrawl;
    }
    camYawBeforeCrawl.reset();
    switch (exit) {
        case Exit::OffTheWall:
            // One unit back from the wall.
            t.SetPosition(t.position() - t.forward());
            break;
        case Exit::OverTheEdge:
            // Half a unit up and one forward, past the edge where the wall ended.
            t.SetPosition(t.position() + t.up() * 0.5f + t.forward());
            break;
        case Exit::InPlace:
            break;
    }
    // Cleared last; from here on Update may start a new crawl.
    wasCrawling = false;
}

// Switches walking and gliding together, so that they do not drive the hero while the crawl does.
// Components the hero lacks are skipped.
void WallCrawlingSystem::SetBodyControl(bool on) {
    if (ThirdPersonUserControl* c = thirdPersonControls.get()) c->SetEnabled(on);
    if (ThirdPersonCharacter* c = thirdPersonCharacter.get()) c->SetEnabled(on);
    if (Component* g = gliding.get()) g->SetEnabled(on);
}

}  // namespace hc
