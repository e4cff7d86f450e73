/*
 * Runs one weapon frame by frame: Update aims, reads the trigger, advances the interval counter,
 * fires if a round is loaded and then asks the animator for a reload once the magazine is spent. A
 * shot passes through FinalizeFire, which holds it back for the interval or for a bystander, and
 * then Fire, which turns the muzzles and spawns the projectiles. Reload is called from outside and
 * moves rounds from the reserve to the magazine. Start has to run first: it finds the animator and
 * the hero and sets the flag that keeps an incomplete gun from firing.
 */
#include "weapons/Gun.h"

#include <algorithm>
#include <cmath>

#include "city/NPCHealthManager.h"
#include "core/AnimatorParams.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/InputSystem.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/Time.h"
#include "player/GlidingSystem.h"
#include "weapons/Projectiles.h"
#include "weapons/WeaponManager.h"

namespace hc {

// Yaw runs from +z toward +x, hence atan2(x, z). Height is dropped first, so an offset of (1, 5,
// 1) gives 45 degrees. The length test also prevents a division by zero when one point is straight
// above the other.
float YawToward(const Vec3& from, const Vec3& to) {
    Vec3 d = to - from;
    d.y = 0;
    const float len = math::Magnitude(d);
    if (len <= 1e-5f) return 0;
    d /= len;
    return std::atan2(d.x, d.z) * math::kRad2Deg;
}

// `broken` is not registered; Start works it out from bulletPrefab and shootPoints.
void Gun::Reflect(TypeBuilder<Gun>& b) {
    b.Base<Component>()
        .Field("autoFire", &Gun::autoFire)
        .Field("aimTowardsPlayer", &Gun::aimTowardsPlayer)
        .Field("fireButton", &Gun::fireButton)
        .Field("weaponName", &Gun::weaponName)
        .Field("gunType", &Gun::gunType)
        .Field("shootingMode", &Gun::shootingMode)
        .Field("damage", &Gun::damage)
        .Field("force", &Gun::force)
        .Field("fireRate", &Gun::fireRate)
        .Field("magLimit", &Gun::magLimit)
        .Field("totalBullets", &Gun::totalBullets)
        .Field("bulletsInCurrentMag", &Gun::bulletsInCurrentMag)
        .Field("isReloading", &Gun::isReloading)
        .Field("correctAiming", &Gun::correctAiming)
        .Field("enableAiming", &Gun::enableAiming)
        .Field("bulletPrefab", &Gun::bulletPrefab)
        .Field("shootPoints", &Gun::shootPoints)
        .Field("aimCorrector", &Gun::aimCorrector)
        .Field("bulletSpeed", &Gun::bulletSpeed)
        .Field("bulletRotationCorrector", &Gun::bulletRotationCorrector)
        .Field("bulletDestroyTime", &Gun::bulletDestroyTime)
        .Field("fireClip", &Gun::fireClip)
        .Field("dryFireClip", &Gun::dryFireClip)
        .Field("reloadClip", &Gun::reloadClip)
        .Field("muzzleFlash", &Gun::muzzleFlash)
        .Field("flashPositionCorrector", &Gun::flashPositionCorrector)
        .Field("flashRotationCorrector", &Gun::flashRotationCorrector)
        .Field("flashDestroyTime", &Gun::flashDestroyTime)
        .Field("shellPrefab", &Gun::shellPrefab)
        .Field("shellExitPoints", &Gun::shellExitPoints)
        .Field("shellRotationCorrector", &Gun::shellRotationCorrector)
        .Field("shellDestroyTime", &Gun::shellDestroyTime)
        .Field("audioSource", &Gun::audioSource)
        .State("fire", &Gun::fire)
        .State("fireCounter", &Gun::fireCounter)
        .State("targetPosition", &Gun::targetPosition)
        .State("animator", &Gun::animator)
        .State("player", &Gun::player)
        .Method("Reload", &Gun::Reload);
}

void Gun::Start() {
    if (auto* wm = sceneObject().FindInParents<WeaponManager>()) animator = wm->Get<Animator>();
    if (SceneObject* p = world().FindTagged("Player")) player = &p->transform();
    const std::string where = sceneObject().path();
    // fireRate is the number of seconds between shots, not shots per second. At 0 or below, the
    // test in FinalizeFire never holds a shot back.
    if (fireRate <= 0)
        Log::Warning("{}: Gun.fireRate is {}: every frame may fire", where, fireRate);
    if (damage < 0) {
        Log::Warning("{}: Gun.damage is negative ({}): its shots do no damage", where, damage);
        damage = 0;
    }
    if (!bulletPrefab || shootPoints.empty()) {
        Log::Error("No Bullet or ShootPoint found!");
        Log::Warning("{}: Gun.bulletPrefab or Gun.shootPoints is empty: the gun cannot fire",
                     where);
        // Fire dereferences bulletPrefab without a check and relies on Update testing this flag
        // first.
        broken = true;
        return;
    }
    if (!audioSource) audioSource = Get<AudioSource>();
}

void Gun::Update() {
    if (aimTowardsPlayer) CorrectAiming();
    UpdateInputs();
    // Counting stops once the interval is reached, so waiting longer does not save up extra shots.
    // With fireRate 0.1 and frames of 0.04 s the counter goes 0.04, 0.08, 0.12 and the third frame
    // fires; Fire then resets it to 0 and the extra 0.02 is dropped.
    if (fireCounter < fireRate) fireCounter += Time::frameTime();
    if (fire && !isReloading && !broken) {
        if (bulletsInCurrentMag >= 1)
            FinalizeFire();
        else if (dryFireClip)
            if (AudioSource* s = audioSource.get()) s->PlayOnce(dryFireClip);
    }
    // isReloading set here blocks firing in the next Update, which clears it again. The animator's
    // bool is separate: in this class only Reload turns it off. With no reserve left no reload is
    // requested.
    if (isReloading) {
        isReloading = false;
    } else if (bulletsInCurrentMag <= 0 && totalBullets >= 1) {
        isReloading = true;
        SetReloadingBool(true);
    }
    if (enableAiming) FinalizeAim();
}

void Gun::UpdateInputs() {
    if (autoFire) {
        fire = true;
        return;
    }
    const Input& in = InputSystem::Current();
    // Semi needs a new press for each shot, while Auto goes on as long as the button is held.
    fire = shootingMode == ShootingMode::Semi ? in.VirtualPressed(fireButton)
                                              : in.VirtualHeld(fireButton);
}

void Gun::FinalizeFire() {
    // Returning here or below leaves fireCounter as it is, so a shot held back by a bystander goes
    // off in the first frame the line is clear.
    if (fireCounter < fireRate) return;
    // A gun that aims itself waits, loaded, until no one else stands between it and the hero.
    if (aimTowardsPlayer && SomeoneInTheLineOfFire()) return;
    Fire();
    if (Animator* anim = animator.get())
        if (const Transform* aim = aimCorrector.get()) {
            // Only yaw is set, which keeps the body upright even when the aim point is above or
            // below it.
            Transform& body = anim->transform();
            body.SetEuler({0, YawToward(body.position(), aim->position()), 0});
        }
}

// The first thing on the line from the muzzle to the aim point, past the shooter's own body, is a
// living person: a fellow officer or a bystander, not the hero.
bool Gun::SomeoneInTheLineOfFire() const {
    const Transform* aim = aimCorrector.get();
    const Transform* muzzle = nullptr;
    // The first muzzle that still exists stands for all of them.
    for (const Ref<Transform>& ref : shootPoints)
        if ((muzzle = ref.get())) break;
    if (!aim || !muzzle) return false;
    const Vec3 from = muzzle->position();
    const Vec3 line = aim->position() - from;
    const float length = math::Magnitude(line);
    // Guards the division by length in the ray direction below.
    if (length <= 1e-4f) return false;
    std::vector<RayHit> hits = Physics::CastRayAll(from, line / length, length,
                                                   LayerMask::Everything(), TriggerHits::Ignore);
    // The verdict depends on the nearest hit, so the hits are put in order of distance first.
    std::sort(hits.begin(), hits.end(),
              [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
    const Transform* shooter = transform().root();
    for (const RayHit& hit : hits) {
        if (!hit.collider || hit.collider->transform().root() == shooter) continue;
        const auto* person = hit.collider->sceneObject().FindInParents<NPCHealthManager>();
        // The first foreign hit decides alone. A wall in front of a bystander gives false, as does
        // a body with no health left, and the gun fires.
        return person && person->GetCurrentHealth() > 0;
    }
    return false;
}

void Gun::Fire() {
    // For a gun that does not aim at the hero this is the only call that turns its muzzles, since
    // Update skips it.
    CorrectAiming();
    fireCounter = 0;
    for (const Ref<Transform>& ref : shootPoints) {
        Transform* point = ref.get();
        if (!point) continue;
        SceneObject* shot = SpawnFor(world(), *bulletPrefab, point->position(), point->rotation(),
                                     bulletDestroyTime);
        // This turns only the projectile itself; the impulse below still follows the muzzle's
        // forward direction.
        shot->transform().Rotate(bulletRotationCorrector);
        if (auto* body = shot->Get<RigidBody>())
            body->AddForce(point->forward() * bulletSpeed, ForceKind::Impulse);
        if (auto* bullet = shot->Get<Bullet>()) {
            bullet->damage = damage;
            bullet->force = force * 10;
        }
        if (auto* rocket = shot->Get<WarheadRPG>()) rocket->damage = damage;
        InstantiateMuzzleFlash(*point);
        InstantiateBulletShell();
        // Each muzzle costs a round, but Update asks for only one. With two muzzles and one round
        // left the count ends at -1, which the `<= 0` tests in Update and Reload still treat as
        // empty.
        --bulletsInCurrentMag;
    }
    PlayFireAudio();
}

// The aim point moves first because the body and the muzzles both turn toward it. The muzzles come
// last, as turning the body would carry along any that hang under it. Without a hero the aim point
// stays where it was.
void Gun::CorrectAiming() {
    Transform* aim = aimCorrector.get();
    if (aimTowardsPlayer && aim) {
        if (const Transform* hero = player.get())
            aim->SetPosition(hero->position() + hero->up() * 1.5f);
        if (auto* ik = sceneObject().FindInParents<IK>()) {
            ik->lookAtTransform = aim;
            Transform& body = ik->transform();
            body.SetEuler({0, YawToward(body.position(), aim->position()), 0});
        }
    }
    if (correctAiming && aim)
        for (const Ref<Transform>& ref : shootPoints)
            if (Transform* p = ref.get()) p->LookAt(aim->position());
}

void Gun::InstantiateMuzzleFlash(Transform& point) {
    if (!muzzleFlash) return;
    SceneObject* flash = SpawnFor(world(), *muzzleFlash, point.position(), point.rotation(),
                                  flashDestroyTime, &point);
    // The corrector is an offset in the muzzle's own space and replaces the position given at the
    // spawn.
    flash->transform().SetLocalPosition(flashPositionCorrector);
    flash->transform().Rotate(flashRotationCorrector);
}

void Gun::InstantiateBulletShell() {
    if (!shellPrefab) return;
    for (const Ref<Transform>& ref : shellExitPoints) {
        Transform* p = ref.get();
        if (!p) continue;
        SceneObject* shell =
            SpawnFor(world(), *shellPrefab, p->position(), p->rotation(), shellDestroyTime);
        shell->transform().Rotate(shellRotationCorrector);
        if (auto* body = shell->Get<RigidBody>())
            body->AddForce(p->up() * 2.5f + p->right() * 3.0f, ForceKind::Impulse);
    }
}

void Gun::PlayFireAudio() {
    if (AudioSource* s = audioSource.get())
        if (fireClip) s->PlayOnce(fireClip);
}

// Plays the clip it is handed, not reloadClip; the caller chooses.
void Gun::PlayReloadAudio(std::shared_ptr<const AudioClip> clip) {
    if (AudioSource* s = audioSource.get())
        if (clip) s->PlayOnce(clip);
}

// Rounds are only moved, so magazine plus reserve keeps its sum. With magLimit 30, an empty
// magazine and 100 in reserve become 30 and 70; 12 loaded and 10 in reserve become 22 and 0. With
// nothing in reserve an empty magazine stays empty, yet both reloading flags are still cleared.
void Gun::Reload() {
    if (bulletsInCurrentMag <= 0) {
        if (totalBullets >= magLimit) {
            totalBullets -= magLimit;
            // Added rather than assigned, so a magazine at -1 comes out at 29 of 30 and the
            // overdrawn round is paid for.
            bulletsInCurrentMag += magLimit;
        } else if (totalBullets >= 1) {
            bulletsInCurrentMag += totalBullets;
            totalBullets = 0;
        }
    } else {
        // Negative when more than magLimit is loaded: 35 of 30 gives -5, and the surplus 5 goes
        // back to the reserve.
        const int room = magLimit - bulletsInCurrentMag;
        if (totalBullets > room) {
            totalBullets -= room;
            bulletsInCurrentMag = magLimit;
        } else {
            bulletsInCurrentMag += totalBullets;
            totalBullets = 0;
        }
    }
    isReloading = false;
    SetReloadingBool(false);
}

void Gun::SetReloadingBool(bool on) {
    if (Animator* anim = animator.get()) anim->SetBool(anim_param::kIsReloading, on);
}

void Gun::FinalizeAim() {
    Aim();
}

void Gun::Aim() {
    // Written every frame while enableAiming is on, so any other change to the gun's local
    // position is overwritten.
    transform().SetLocalPosition(targetPosition);
}

}  // namespace hc
