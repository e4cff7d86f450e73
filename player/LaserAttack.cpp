/*
 * Fires a continuous beam from the hero's head at whatever the camera's forward ray meets. Update
 * decides whether firing is allowed, trades energy, keeps one spawned beam alive and aims it, then
 * passes a hit to AddForceOnRigidboy. The laserObj reference doubles as the sign that a beam is
 * out: Update spawns when it is empty and AfterUpdate turns the hero while it is set.
 */
#include "player/LaserAttack.h"

#include "core/AnimatorParams.h"
#include "core/IDamageable.h"
#include "core/VehicleDriving.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/world/Time.h"
#include "player/PlayerHealthManager.h"
#include "player/PowerRaycast.h"

namespace hc {

void LaserAttack::Reflect(TypeBuilder<LaserAttack>& b) {
    b.Base<Component>()
        .Field("laserPrefab", &LaserAttack::laserPrefab)
        .Field("damage", &LaserAttack::damage)
        .Field("range", &LaserAttack::range)
        .Field("detectableLayers", &LaserAttack::detectableLayers)
        .Field("forceToApplyOnObject", &LaserAttack::forceToApplyOnObject)
        .State("canAttack", &LaserAttack::canAttack)
        .State("startLaser", &LaserAttack::startLaser)
        .State("startPoint", &LaserAttack::startPoint)
        .State("laserObj", &LaserAttack::laserObj)
        .State("endPoint", &LaserAttack::endPoint)
        .Method("SetLaserInput", &LaserAttack::SetLaserInput);
}

void LaserAttack::Start() {
    cam = Camera::Main();
    animator = Get<Animator>();
    playerHealthManager = Get<PlayerHealthManager>();
    if (Animator* anim = animator.get()) startPoint = anim->Bone(HumanBone::Head);
    // Without a skeleton the beam leaves from eye height.
    if (!startPoint) {
        SceneObject* eyes = world().CreateObject("Laser Start", &transform());
        eyes->transform().SetLocalPosition({0, 1.65f, 0.1f});
        startPoint = &eyes->transform();
    }
    if (Camera* c = cam.get()) {
        // A child of the camera, range units ahead, so it follows the view and gives the beam an
        // end when the ray hits nothing.
        SceneObject* end = world().CreateObject("Laser End", &c->transform());
        end->transform().SetLocalPosition({0, 0, range});
        endPoint = &end->transform();
    }
    if (!laserPrefab)
        Log::Warning("{}: LaserAttack.laserPrefab is not set: the laser fires without a beam",
                     sceneObject().path());
    if (damage < 0)
        Log::Warning("{}: LaserAttack.damage is negative ({}): the beam does no damage",
                     sceneObject().path(), damage);
}

// Asks for 2 energy units per second, the same rate that firing uses up, so 3 seconds of fire take
// 3 seconds to win back.
void LaserAttack::Regain() {
    if (PlayerHealthManager* h = playerHealthManager.get()) h->RegainEnergy(2 * Time::frameTime());
}

void LaserAttack::RemoveBeam() {
    if (SceneObject* o = laserObj.get()) world().Destroy(o);
    // Both references are cleared so that the next shot spawns a new beam. Update calls this on
    // idle frames too, when there may be nothing to destroy.
    laserObj = nullptr;
    laser = nullptr;
}

void LaserAttack::Update() {
    const Animator* anim = animator.get();
    const PlayerHealthManager* health = playerHealthManager.get();
    // A missing animator blocks nothing, but a missing health manager forbids firing.
    canAttack =
        !(anim &&
          (anim->GetBool(anim_param::kIsSprinting) || anim->GetBool(anim_param::kIsHoldingWeapon) ||
           anim->GetBool(anim_param::kGrapple) || anim->GetBool(anim_param::kIsCrawling))) &&
        health && health->GetEnergy() > 0;
    // Drops the request as well, so the beam stays off after the block ends until startLaser is
    // set again.
    if (!canAttack) startLaser = false;
    if (!canAttack || !startLaser) {
        Regain();
        RemoveBeam();
        return;
    }
    // Needs no null check, because canAttack is true only when the health manager exists.
    playerHealthManager->ConsumeEnergy(2 * Time::frameTime());

    if (!laserObj && laserPrefab) {
        SceneObject* beam = world().Spawn(*laserPrefab);
        beam->SetActive(true);
        laserObj = beam;
        if (auto* b = beam->FindInChildren<BeamEffect>()) {
            // Matches the beam's length limit to the reach of the hit ray.
            b->SetMaxLength(range);
            laser = b;
        }
    }
    Camera* c = cam.get();
    if (!c) return;
    const Transform& ct = c->transform();
    RayHit hit;
    // The ray runs from the camera while the beam is drawn from the head, so the beam ends where
    // the player is looking.
    const bool hitSomething =
        RaycastPastSelf(sceneObject(), ct.position(), ct.forward(), hit, range, detectableLayers);
    const Vec3 aim = hitSomething ? hit.point
                     : endPoint   ? endPoint->position()
                                  : ct.position() + ct.forward() * range;
    if (SceneObject* beam = laserObj.get()) {
        Transform& bt = beam->transform();
        if (const Transform* head = startPoint.get()) bt.SetPosition(head->position());
        bt.LookAt(aim);
        if (BeamEffect* b = laser.get()) b->SetTarget(aim);
    }
    if (hitSomething) AddForceOnRigidboy(hit);
}

// Looks for a body on the hit object, then its parents, then the root, so a hit on a part pushes
// the whole. With a body, damage goes to the IDamageable on the body's object; without one, to the
// hit object's own.
void LaserAttack::AddForceOnRigidboy(const RayHit& hit) {
    if (!hit.collider) return;
    SceneObject& hitObject = hit.collider->sceneObject();
    RigidBody* body = hitObject.Get<RigidBody>();
    if (!body) body = hitObject.FindInParents<RigidBody>();
    if (!body) body = hitObject.transform().root()->sceneObject().Get<RigidBody>();
    const float dt = Time::frameTime();
    Transform* hero = &transform();
    if (body) {
        // Pushes into the surface, against its normal, not along the beam. Scaling by frame time
        // spreads the push: a force of 30 at 0.02 s adds 0.6 per frame.
        body->AddForceAtPosition(-hit.normal * forceToApplyOnObject * dt, hit.point,
                                 ForceKind::VelocityChange);
        TakeOutOfDriving(body->sceneObject());
        // Damage is per second too: 40 at 0.02 s gives 0.8 a frame. Targets with no health left
        // get none.
        if (auto* target = body->sceneObject().Get<IDamageable>())
            if (target->GetCurrentHealth() > 0 && damage > 0) target->GetDamage(damage * dt, hero);
    } else if (auto* target = hitObject.Get<IDamageable>()) {
        if (target->GetCurrentHealth() > 0 && damage > 0) target->GetDamage(damage * dt, hero);
    }
}

void LaserAttack::AfterUpdate() {
    if (!laserObj) return;
    // Takes the camera's heading alone, so the hero faces the shot but stays upright when the view
    // tilts.
    if (const Camera* c = cam.get()) transform().SetEuler({0, c->transform().euler().y, 0});
}

void LaserAttack::OnSwitchOff() {
    // Update is what otherwise removes the beam, and it does not run while the component is off.
    RemoveBeam();
}

}  // namespace hc
