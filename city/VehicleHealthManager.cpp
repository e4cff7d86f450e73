/*
 * Takes a vehicle from full health through burning to its explosion. Hits and the burning in
 * Update both go through GetDamage, so there is one path to death, and isAlive lets it run only
 * once. The effect, sound and material helpers each do nothing when their asset is not set.
 */
#include "city/VehicleHealthManager.h"

#include "core/KillReport.h"
#include "core/VehicleDriving.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"

namespace hc {

void VehicleHealthManager::Reflect(TypeBuilder<VehicleHealthManager>& b) {
    b.Base<Component>()
        .Field("OnDie", &VehicleHealthManager::OnDie)
        .Field("hitImpact", &VehicleHealthManager::hitImpact)
        .Field("maxHealth", &VehicleHealthManager::maxHealth)
        .Field("fireEffect", &VehicleHealthManager::fireEffect)
        .Field("explosionEffect", &VehicleHealthManager::explosionEffect)
        .Field("explosionSound", &VehicleHealthManager::explosionSound)
        .Field("bodyParts", &VehicleHealthManager::bodyParts)
        .Field("destroyedMaterial", &VehicleHealthManager::destroyedMaterial)
        .Field("hasDestroyedMaterial", &VehicleHealthManager::hasDestroyedMaterial)
        .State("isAlive", &VehicleHealthManager::isAlive)
        .State("health", &VehicleHealthManager::health);
}

void VehicleHealthManager::Start() {
    isAlive = true;
    health = maxHealth;
    if (SceneObject* fire = fireEffect.get())
        fire->SetActive(false);
    else
        Log::Warning("{}: VehicleHealthManager.fireEffect is not set: the vehicle burns unseen",
                     sceneObject().path());
}

void VehicleHealthManager::ShowFire() {
    if (SceneObject* fire = fireEffect.get())
        if (!fire->switchedOn()) fire->SetActive(true);
}

void VehicleHealthManager::GetDamage(float amount, Transform*) {
    if (!isAlive) return;
    // Only a vehicle with health left is reduced and taken out of driving; the test for death
    // below stands apart, so one that starts with zero health explodes on its first hit.
    if (health > 0) {
        health -= amount;
        TakeOutOfDriving(sceneObject());
    }
    if (health <= 0) {
        // Cleared before anything else, so that damage dealt back to this vehicle by an OnDie
        // listener or the occupant's death returns at the top.
        isAlive = false;
        AddExplosionEffect();
        PlayDestroySound();
        ChangeMaterial();
        OnDie.Invoke();
        ReportVehicleDestroyed(world(), sceneObject());
        if (Transform* seat = VehicleSeat(sceneObject()))
            if (auto* occupant = seat->sceneObject().FindInChildren<IDamageable>())
                occupant->GetDamage(5000, &transform());
        world().Destroy(&sceneObject(), 30);
    } else if (health < 0.25f * maxHealth) {
        ShowFire();
    }
}

void VehicleHealthManager::Update() {
    // With maxHealth 100, burning starts below 25, not at 25 itself. From 24 it takes about 240
    // frames to reach zero, as the loss does not depend on frame time.
    if (health > 0 && health < 0.25f * maxHealth) {
        GetDamage(0.1f, &transform());
        ShowFire();
    }
}

void VehicleHealthManager::AddExplosionEffect() {
    SceneObject* effect = explosionEffect.get();
    if (!effect) return;
    const Vec3 at = transform().position();
    world().Spawn(*effect, at, math::kIdentity, &transform())->SetActive(true);
    // The blast centre lies half a metre under the vehicle's origin, so the push comes from below.
    if (auto* body = Get<RigidBody>())
        body->ApplyExplosion(20, at - Vec3{0, 0.5f, 0}, 7, 3, ForceKind::VelocityChange);
}

void VehicleHealthManager::PlayDestroySound() {
    if (!explosionSound) return;
    // The sound gets an object of its own, placed at the wreck and removed after 3 seconds
    // whatever becomes of the vehicle.
    SceneObject* holder = world().CreateObject("audioObj");
    holder->transform().SetPosition(transform().position());
    auto* source = holder->Add<AudioSource>();
    source->playOnAwake = false;
    source->PlayOnce(explosionSound);
    world().Destroy(holder, 3);
}

void VehicleHealthManager::ChangeMaterial() {
    if (!hasDestroyedMaterial) return;
    if (bodyParts.empty()) {
        const SceneObject* fire = fireEffect.get();
        // The fire's own meshes are left out, or the flames would take the burnt material too.
        for (MeshRenderer* r : sceneObject().FindAllInChildren<MeshRenderer>(true))
            if (!fire || !r->transform().IsChildOf(fire->transform())) bodyParts.push_back(r);
    }
    for (const Ref<MeshRenderer>& part : bodyParts)
        if (MeshRenderer* r = part.get()) r->material = destroyedMaterial;
}

}  // namespace hc
