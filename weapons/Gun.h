#pragma once
// A gun on a slot of a weapon holder. While its slot is shown it reads its trigger, keeps the fire
// interval and fires one projectile per muzzle point with a flash, shells and a sound. It counts
// a magazine and a reserve and asks the animator for a reload when the magazine runs dry; the
// reload animation completes it through WeaponManager.Reload, which also plays the reload clip.
// Agents' guns fire on their own and aim at the hero.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class Animator;
class AudioSource;

class Gun : public Component {
    HC_TYPE(Gun)
  public:
    enum class GunType { Pistol = 0, Rifle = 1 };
    enum class ShootingMode { Auto = 0, Semi = 1 };

    bool autoFire = false;
    bool aimTowardsPlayer = false;
    std::string fireButton;
    std::string weaponName = "weapon";
    GunType gunType = GunType::Pistol;
    ShootingMode shootingMode = ShootingMode::Semi;
    int damage = 0;
    float force = 0;
    float fireRate = 0;
    int magLimit = 0;
    int totalBullets = 0;
    int bulletsInCurrentMag = 0;
    bool isReloading = false;
    bool correctAiming = true;
    bool enableAiming = true;
    Ref<SceneObject> bulletPrefab;
    std::vector<Ref<Transform>> shootPoints;
    Ref<Transform> aimCorrector;
    float bulletSpeed = 0;
    Vec3 bulletRotationCorrector{0};
    float bulletDestroyTime = 0;
    std::shared_ptr<const AudioClip> fireClip;
    std::shared_ptr<const AudioClip> dryFireClip;
    std::shared_ptr<const AudioClip> reloadClip;  // played when a reload completes
    Ref<SceneObject> muzzleFlash;
    Vec3 flashPositionCorrector{0};
    Vec3 flashRotationCorrector{0};
    float flashDestroyTime = 0;
    Ref<SceneObject> shellPrefab;
    std::vector<Ref<Transform>> shellExitPoints;
    Vec3 shellRotationCorrector{0};
    float shellDestroyTime = 0;
    Ref<AudioSource> audioSource;

    static void Reflect(TypeBuilder<Gun>& b);

    void Reload();
    void PlayReloadAudio(std::shared_ptr<const AudioClip> clip);

    void Start() override;
    void Update() override;

  private:
    bool fire = false;
    float fireCounter = 0;
    Vec3 targetPosition{0};
    Ref<Animator> animator;
    Ref<Transform> player;
    bool broken = false;  // no projectile or muzzle: the gun never fires

    void UpdateInputs();
    void FinalizeFire();
    bool SomeoneInTheLineOfFire() const;
    void Fire();
    void CorrectAiming();
    void InstantiateMuzzleFlash(Transform& point);
    void InstantiateBulletShell();
    void PlayFireAudio();
    void FinalizeAim();
    void Aim();
    void SetReloadingBool(bool on);
};

HC_ENUM_NAMES(Gun::GunType, {"Pistol", 0}, {"Rifle", 1})
HC_ENUM_NAMES(Gun::ShootingMode, {"Auto", 0}, {"Semi", 1})

// Yaw in degrees that faces from `from` toward `to` on the ground plane (0 for a tiny offset).
float YawToward(const Vec3& from, const Vec3& to);

}  // namespace hc
