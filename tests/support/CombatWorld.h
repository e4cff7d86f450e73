#pragma once
// A small street for the fighting tests: tiled ground, a main camera, and builders for the parts
// of a fight, each set up like its counterpart in the play scene but with only what a test needs:
// a hero (humanoid body, animator, walking body) that tests give powers to, standing people with
// health, parked cars with vehicle health and a burning effect, loose crates and templates.
#include <gtest/gtest.h>

#include <string>

#include "city/NPCHealthManager.h"
#include "city/VehicleHealthManager.h"
#include "content/HumanoidModel.h"
#include "core/RegisterGame.h"
#include "engine/anim/Animator.h"
#include "engine/anim/RagdollController.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/InputSystem.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/Context.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/scene/SceneManager.h"
#include "vehicles/ThirdPersonCharacter.h"
#include "vehicles/ThirdPersonUserControl.h"

namespace hc::test {

class CombatWorld : public ::testing::Test {
  protected:
    static constexpr int kPlayer = 10;
    static constexpr int kVehicle = 11;
    static constexpr int kGround = 12;
    static constexpr int kHuman = 13;
    static constexpr int kPickup = 14;
    static constexpr float kDt = 0.05f;

    World world;
    Input& input = InputSystem::Of(world);
    SceneObject* cameraObject = nullptr;

    void SetUp() override {
        Log::SetConsoleLevel(LogLevel::Off);
        RegisterGameComponents();
        world.layers().SetLayerName(kPlayer, "Player");
        world.layers().SetLayerName(kVehicle, "Vehicle");
        world.layers().SetLayerName(kGround, "Ground");
        world.layers().SetLayerName(kHuman, "Human");
        world.layers().SetLayerName(kPickup, "Pickup");
        world.scenes().SetAssetsRoot(std::string(HC_SOURCE_DIR) + "/assets");
        // Tiles, not one huge box: short ground rays miss huge boxes in single precision.
        for (int x = -2; x <= 2; ++x)
            for (int z = -2; z <= 2; ++z)
                Box("Ground", {x * 40.0f, -0.5f, z * 40.0f}, {40, 1, 40}, kGround);
        cameraObject = world.CreateObject("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->Add<Camera>();
    }
    void TearDown() override { Log::SetConsoleLevel(LogLevel::Info); }

    static LayerMask Mask(std::initializer_list<int> layers) {
        uint32_t bits = 0;
        for (int l : layers) bits |= 1u << l;
        return LayerMask(bits);
    }

    SceneObject* Box(const std::string& name, Vec3 center, Vec3 size, int layer = 0,
                     float mass = 0) {
        SceneObject* g = world.CreateObject(name);
        g->layer = layer;
        g->transform().SetPosition(center);
        g->Add<BoxCollider>()->size = size;
        if (mass > 0) g->Add<RigidBody>()->SetMass(mass);
        return g;
    }

    // An object kept switched off to be copied, as templates are.
    SceneObject* Template(const std::string& name) {
        SceneObject* t = world.CreateObject(name);
        t->SetActive(false);
        return t;
    }

    // The hero at `pos` facing `yaw`: humanoid look, body, capsule, animator with the game's
    // controller and the walking body. Tagged "Player" when `tagged`.
    SceneObject* MakeHero(Vec3 pos = {0, 0, 0}, float yaw = 0, bool tagged = true) {
        SceneObject* hero = world.CreateObject("Hero");
        hero->layer = kPlayer;
        if (tagged) hero->SetTag("Player");
        hero->transform().SetPosition(pos);
        hero->transform().SetEuler({0, yaw, 0});
        hero->Add<HumanoidModel>()->style = HumanoidStyle::Hero;
        auto* body = hero->Add<RigidBody>();
        body->SetMass(70);
        body->SetConstraints(kFreezeRotation);
        auto* cap = hero->Add<CapsuleCollider>();
        cap->radius = 0.3f;
        cap->height = 1.8f;
        cap->center = {0, 0.9f, 0};
        auto* anim = hero->Add<Animator>();
        std::string err;
        auto controller = AssetCache<AnimatorController>::Get("anim/humanoid.json", err);
        EXPECT_TRUE(controller) << err;
        anim->SetController(controller);
        anim->applyRootMotion = true;
        hero->Add<ThirdPersonCharacter>();
        hero->Add<ThirdPersonUserControl>();
        return hero;
    }

    // A standing person with `health`, facing `yaw`.
    NPCHealthManager* MakePerson(Vec3 pos, float health = 100, float yaw = 0,
                                 const std::string& name = "Person") {
        SceneObject* p = world.CreateObject(name);
        p->layer = kHuman;
        p->transform().SetPosition(pos);
        p->transform().SetEuler({0, yaw, 0});
        auto* cap = p->Add<CapsuleCollider>();
        cap->radius = 0.3f;
        cap->height = 1.8f;
        cap->center = {0, 0.9f, 0};
        auto* body = p->Add<RigidBody>();
        body->SetMass(70);
        body->SetConstraints(kFreezeRotation);
        auto* anim = p->Add<Animator>();
        std::string err;
        anim->SetController(AssetCache<AnimatorController>::Get("anim/humanoid.json", err));
        p->Add<AudioSource>();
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
        box->size = {1.8f, 1.3f, 4.2f};
        box->center = {0, 0.85f, 0};
        car->Add<RigidBody>()->SetMass(1200);
        SceneObject* fire = world.CreateObject("Fire", &car->transform());
        fire->Add<ParticleSystem>()->kind = ParticleKind::Fire;
        auto* h = car->Add<VehicleHealthManager>();
        h->maxHealth = health;
        h->fireEffect = fire;
        return h;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kDt);
    }

    // Points the main camera from `from` at `to`.
    void Aim(Vec3 from, Vec3 to) {
        cameraObject->transform().SetPositionAndRotation(from, math::FacingRotation(to - from));
    }

    // A reflected field of a component as the state dump shows it (private run-time state too).
    static json FieldOf(Component& c, std::string_view name) {
        json out;
        WriteContext ctx;
        bool found = false;
        c.type()->ForEachField([&](const TypeInfo& t, const FieldInfo& f) {
            if (f.name != name) return;
            out = f.write(t.fromComponent(&c), ctx);
            found = true;
        });
        EXPECT_TRUE(found) << "no field " << name;
        return out;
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
