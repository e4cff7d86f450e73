#pragma once
// Small scenes for the walking body and the follow cameras: the project's layers, tags and input
// map, flat ground built from tiles, a humanoid body on the humanoid controller, the main camera
// and the control hub, stepped at the game's 20 frames per second.
#include <gtest/gtest.h>
#include "core/RegisterGame.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputSystem.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ProjectSettings.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"
#include "vehicles/GameControl.h"
#include "vehicles/PlayerCamera.h"
#include "vehicles/Register.h"
#include "vehicles/ThirdPersonCharacter.h"
#include "vehicles/ThirdPersonUserControl.h"
#include "vehicles/VehicleCamera.h"

namespace hc::test {

inline const std::filesystem::path kAssets = std::filesystem::path(HC_SOURCE_DIR) / "assets";

// Calls Move with fixed arguments once per physics step, as the street drivers do.
class ScriptedDriver : public Component {
    HC_TYPE(ScriptedDriver)
  public:
    Vec3 move{0};
    bool crouch = false, jump = false, sprint = false, updateRotation = true, walking = false;
    Vec3 velocityAfterMove{0};  // the body's velocity right after the last Move
    void PhysicsStep() override {
        if (auto* c = Get<ThirdPersonCharacter>()) {
            c->Move(move, crouch, jump, sprint, updateRotation, walking);
            jump = false;
            if (c->rigidbody()) velocityAfterMove = c->rigidbody()->velocity();
        }
    }
};

class CharacterWorld : public ::testing::Test {
  protected:
    static constexpr float kFrame = 0.05f;

    void SetUp() override {
        Log::SetConsoleLevel(LogLevel::Off);
        RegisterGameComponents();
        TypeRegistry::Get().Of<ScriptedDriver>();
        ProjectSettings settings;
        std::vector<std::string> errors;
        ASSERT_TRUE(ProjectSettings::Load((kAssets / "project.json").string(), "project.json",
                                          settings, errors));
        settings.ApplyTo(world);
        world.scenes().SetAssetsRoot(kAssets.string());
        std::string err;
        auto map = InputMap::Load((kAssets / settings.inputMap).string(), &err);
        ASSERT_TRUE(map) << err;
        InputSystem::Of(world).SetMap(std::move(*map));
    }
    void TearDown() override { Log::SetConsoleLevel(LogLevel::Info); }

    Input& input() { return InputSystem::Of(world); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    // Removes every object (between the cases of a table) and lets go of held input.
    void Clear() {
        for (auto& g : world.objects())
            if (g) world.DestroyNow(g.get());
        for (const char* axis :
             {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Camera X", "Camera Y"})
            input().SetAxis(axis, 0);
        for (const char* button : {"Sprint", "Jump"}) input().SetButton(button, false);
        input().SetKey("c", false);
        Frames(1);
    }
    int Layer(const char* name) const { return world.layers().LayerByName(name); }

    SceneObject* Box(const std::string& name, Vec3 center, Vec3 size, int layer = 0) {
        SceneObject* g = world.CreateObject(name);
        g->layer = layer;
        g->transform().SetPosition(center);
        g->Add<BoxCollider>()->SetSize(size);
        return g;
    }
    // Flat ground with its top at y = 0, in 20 m tiles (short rays miss huge boxes).
    void Ground(int tilesPerSide = 3) {
        const float half = tilesPerSide * 10.0f;
        for (int i = 0; i < tilesPerSide; ++i)
            for (int j = 0; j < tilesPerSide; ++j)
                Box("Ground", {-half + 10 + 20.0f * i, -0.5f, -half + 10 + 20.0f * j}, {20, 1, 20},
                    Layer("Ground"));
    }
    std::shared_ptr<const AnimatorController> Humanoid() {
        std::string err;
        auto c = AssetCache<AnimatorController>::Get("anim/humanoid.json", err);
        EXPECT_TRUE(c) << err;
        return c;
    }
    static std::shared_ptr<const AudioClip> Clip(const std::string& name) {
        return AudioClip::FromSamples(name, std::vector<float>(441, 0.1f));
    }
    // A humanoid body standing at `pos`: rigid body, capsule, animator, audio source and the
    // character controller; with `player` also the player driver and the "Player" tag.
    SceneObject* Hero(Vec3 pos = Vec3{0}, bool player = true) {
        SceneObject* g = world.CreateObject("Hero");
        g->layer = Layer("Player");
        g->transform().SetPosition(pos);
        g->Add<RigidBody>()->SetMass(70);
        auto* capsule = g->Add<CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        capsule->SetCenter({0, 0.9f, 0});
        auto* anim = g->Add<Animator>();
        anim->SetController(Humanoid());
        anim->applyRootMotion = true;
        g->Add<AudioSource>()->playOnAwake = false;
        auto* c = g->Add<ThirdPersonCharacter>();
        c->m_FootstepSounds = {Clip("step0"), Clip("step1"), Clip("step2")};
        // The bare default ray ends exactly at the soles; scenes give it some slack.
        c->m_GroundCheckDistance = 0.3f;
        if (player) {
            g->SetTag("Player");
            g->Add<ThirdPersonUserControl>();
        }
        return g;
    }
    SceneObject* MainCamera(Vec3 pos, Vec3 euler, bool orbit = true) {
        SceneObject* g = world.CreateObject("Main Camera");
        g->SetTag("MainCamera");
        g->transform().SetPosition(pos);
        g->transform().SetEuler(euler);
        g->Add<Camera>();
        if (orbit) g->Add<PlayerCamera>();
        return g;
    }
    GameControl* Hub(ControlMode mode = ControlMode::simple) {
        auto* hub = world.CreateObject("GameControl")->Add<GameControl>();
        hub->controlMode = mode;
        return hub;
    }

    World world;
};

}  // namespace hc::test
