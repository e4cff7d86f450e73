#pragma once
// The ground under the hero tests: a world with the game's components and the project's layer
// names, tiled ground, a main camera, boxes, and the hero's walking body built as in the play
// scene (humanoid look, capsule rigid body, the game's humanoid animator, the third-person body
// and its driver). CombatWorld and HeroWorld give it fights and movement powers.
#include <gtest/gtest.h>

#include <string>

#include "content/HumanoidModel.h"
#include "core/RegisterGame.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/Context.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "vehicles/ThirdPersonCharacter.h"
#include "vehicles/ThirdPersonUserControl.h"

namespace hc::test {

class StreetWorld : public ::testing::Test {
  protected:
    static constexpr int kImpact = 8;
    static constexpr int kPlayer = 10;
    static constexpr int kVehicle = 11;
    static constexpr int kGround = 12;
    static constexpr int kHuman = 13;
    static constexpr int kPickup = 14;
    static constexpr int kBuilding = 16;
    static constexpr float kDt = 0.05f;

    World world;
    SceneObject* cameraObject = nullptr;

    // The game's components and layer names, ground tiles of 40 m from tile (x0, z0) to (x1, z1)
    // (tiles, not one huge box: short ground rays miss huge boxes in single precision) and the
    // main camera. Fixtures call it from their SetUp.
    void BuildStreet(int x0, int x1, int z0, int z1) {
        Log::SetConsoleLevel(LogLevel::Off);
        RegisterGameComponents();
        for (auto [layer, name] : {std::pair{kImpact, "Impact"},
                                   {kPlayer, "Player"},
                                   {kVehicle, "Vehicle"},
                                   {kGround, "Ground"},
                                   {kHuman, "Human"},
                                   {kPickup, "Pickup"},
                                   {kBuilding, "Building"}})
            world.layers().SetLayerName(layer, name);
        world.scenes().SetAssetsRoot(std::string(HC_SOURCE_DIR) + "/assets");
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z)
                Box("Ground", {x * 40.0f, -0.5f, z * 40.0f}, {40, 1, 40}, kGround);
        cameraObject = world.CreateObject("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->Add<Camera>();
    }
    void TearDown() override { Log::SetConsoleLevel(LogLevel::Info); }

    SceneObject* Box(const std::string& name, Vec3 center, Vec3 size, int layer = 0,
                     float mass = 0) {
        SceneObject* g = world.CreateObject(name);
        g->layer = layer;
        g->transform().SetPosition(center);
        g->Add<BoxCollider>()->SetSize(size);
        if (mass > 0) g->Add<RigidBody>()->SetMass(mass);
        return g;
    }

    // The hero's walking body at `pos` facing `yaw` degrees, on the player layer, untagged.
    SceneObject* MakeHeroBody(Vec3 pos, float yaw) {
        SceneObject* hero = world.CreateObject("Hero");
        hero->layer = kPlayer;
        hero->transform().SetPosition(pos);
        hero->transform().SetEuler({0, yaw, 0});
        hero->Add<HumanoidModel>()->style = HumanoidStyle::Hero;
        auto* body = hero->Add<RigidBody>();
        body->SetMass(70);
        body->SetConstraints(kFreezeRotation);
        auto* cap = hero->Add<CapsuleCollider>();
        cap->SetRadius(0.3f);
        cap->SetHeight(1.8f);
        cap->SetCenter({0, 0.9f, 0});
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
};

}  // namespace hc::test
