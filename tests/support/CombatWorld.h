#pragma once
// A small street for the fighting tests: tiled ground, a main camera, and builders for the parts
// of a fight, each set up like its counterpart in the play scene but with only what a test needs:
// a hero (humanoid body, animator, walking body) that tests give powers to, standing people with
// health, parked cars with vehicle health and a burning effect, loose crates and templates.
#include <string>

#include "city/NPCHealthManager.h"
#include "city/VehicleHealthManager.h"
#include "engine/anim/RagdollController.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/InputSystem.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/Effects.h"
#include "tests/support/StreetWorld.h"

namespace hc::test {

class CombatWorld : public StreetWorld {
  protected:
    Input& input = InputSystem::Of(world);

    void SetUp() override { BuildStreet(-2, 2, -2, 2); }

    static LayerMask Mask(std::initializer_list<int> layers) {
        uint32_t bits = 0;
        for (int l : layers) bits |= 1u << l;
        return LayerMask(bits);
    }

    // An object kept switched off to be copied, as templates are.
    SceneObject* Template(const std::string& name) {
        SceneObject* t = world.CreateObject(name);
        t->SetActive(false);
        return t;
    }

    // The hero at `pos` facing `yaw`: the walking body, tagged "Player" when `tagged`.
    SceneObject* MakeHero(Vec3 pos = {0, 0, 0}, float yaw = 0, bool tagged = true) {
        SceneObject* hero = MakeHeroBody(pos, yaw);
        if (tagged) hero->SetTag("Player");
        return hero;
    }

    // A person's body on the human layer at `pos` facing `yaw`: capsule, 70 kg rigid body, the
    // game's animator and an audio source.
    SceneObject* PersonBody(const std::string& name, Vec3 pos, float yaw) {
        SceneObject* p = world.CreateObject(name);
        p->layer = kHuman;
        p->transform().SetPosition(pos);
        p->transform().SetEuler({0, yaw, 0});
        auto* cap = p->Add<CapsuleCollider>();
        cap->SetRadius(0.3f);
        cap->SetHeight(1.8f);
        cap->SetCenter({0, 0.9f, 0});
        auto* body = p->Add<RigidBody>();
        body->SetMass(70);
        body->SetConstraints(kFreezeRotation);
        auto* anim = p->Add<Animator>();
        std::string err;
        anim->SetController(AssetCache<AnimatorController>::Get("anim/humanoid.json", err));
        p->Add<AudioSource>();
        return p;
    }

    // A standing person with `health`, facing `yaw`.
    NPCHealthManager* MakePerson(Vec3 pos, float health = 100, float yaw = 0,
                                 const std::string& name = "Person") {
        SceneObject* p = PersonBody(name, pos, yaw);
        auto* h = p->Add<NPCHealthManager>();
        h->maxHealth = health;
        return h;
    }

    // A parked car (a box body on the vehicle layer) with health and a hidden fire child.
    VehicleHealthManager* MakeCar(Vec3 pos, float health = 100, const std::string& name = "Car") {
        SceneObject* car = world.CreateObject(name);
        car->layer = kVehicle;
        car->SetTag("Vehicle");
        car->transform().SetPosition(pos);
        auto* box = car->Add<BoxCollider>();
        box->SetSize({1.8f, 1.3f, 4.2f});
        box->SetCenter({0, 0.85f, 0});
        car->Add<RigidBody>()->SetMass(1200);
        SceneObject* fire = world.CreateObject("Fire", &car->transform());
        fire->Add<ParticleSystem>()->kind = ParticleKind::Fire;
        auto* h = car->Add<VehicleHealthManager>();
        h->maxHealth = health;
        h->fireEffect = fire;
        return h;
    }

    template <class T>
    static T Field(Component& c, std::string_view name) {
        return FieldOf(c, name).get<T>();
    }

    int Count(std::string_view name) const {
        int n = 0;
        for (const auto& o : world.objects())
            if (o && o->name == name && o->activeInScene()) ++n;
        return n;
    }
};

}  // namespace hc::test
