#pragma once
// A small scene for the hero's movement powers: tiled ground, walls on chosen layers, a main
// camera with the follow-camera component (left in place: the hero is not tagged "Player", so the
// camera aims where a test puts it), and a hero built like the real one: humanoid body,
// capsule rigid body, humanoid animator, the third-person driver and body, the grapple with its
// rope and the wall crawler.
#include <gtest/gtest.h>
#include "core/RegisterGame.h"

#include <string>

#include "content/HumanoidModel.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/Context.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/scene/SceneManager.h"
#include "player/GrappleSystem.h"
#include "player/GrapplingRope.h"
#include "player/OtherInputs.h"
#include "player/Register.h"
#include "player/WallCrawlingSystem.h"
#include "vehicles/PlayerCamera.h"
#include "vehicles/Register.h"
#include "vehicles/ThirdPersonCharacter.h"
#include "vehicles/ThirdPersonUserControl.h"

namespace hc::test {

class HeroWorld : public ::testing::Test {
  protected:
    static constexpr int kImpact = 8;
    static constexpr int kPlayer = 10;
    static constexpr int kGround = 12;
    static constexpr int kBuilding = 16;
    static inline const Vec3 kCamOffset{0.5f, 0.2f, 0};
    static inline const Vec3 kGrappleCamOffset{1, 0.5f, 0};
    static inline const Vec3 kCrawlCamOffset{0, 1, -1};

    World world;
    SceneObject* hero = nullptr;
    GrappleSystem* grapple = nullptr;
    WallCrawlingSystem* crawl = nullptr;
    GrapplingRope* rope = nullptr;
    LineRenderer* line = nullptr;
    RigidBody* rb = nullptr;
    CapsuleCollider* capsule = nullptr;
    Animator* anim = nullptr;
    ThirdPersonUserControl* userControl = nullptr;
    ThirdPersonCharacter* character = nullptr;
    SceneObject* cameraObject = nullptr;
    PlayerCamera* playerCam = nullptr;

    void SetUp() override {
        Log::SetConsoleLevel(LogLevel::Off);
        RegisterGameComponents();
        world.layers().SetLayerName(kImpact, "Impact");
        world.layers().SetLayerName(kPlayer, "Player");
        world.layers().SetLayerName(kGround, "Ground");
        world.layers().SetLayerName(kBuilding, "Building");
        world.scenes().SetAssetsRoot(std::string(HC_SOURCE_DIR) + "/assets");
        // Tiles, not one huge box: short ground rays miss huge boxes in single precision.
        for (int x = -1; x <= 6; ++x)
            for (int z = -1; z <= 1; ++z)
                Box("Ground", {x * 40.0f, -0.5f, z * 40.0f}, {40, 1, 40}, kGround);
        cameraObject = world.CreateObject("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->Add<Camera>();
        playerCam = cameraObject->Add<PlayerCamera>();
        playerCam->targetOffset = kCamOffset;
    }
    void TearDown() override { Log::SetConsoleLevel(LogLevel::Info); }

    SceneObject* Box(const std::string& name, Vec3 center, Vec3 size, int layer) {
        SceneObject* g = world.CreateObject(name);
        g->layer = layer;
        g->transform().SetPosition(center);
        g->Add<BoxCollider>()->size = size;
        return g;
    }

    // The hero standing at `pos`, facing `yaw` degrees. Designer values are typical ones; tests
    // change what they are about before the first frame.
    // One hero at a time: the heroes of a table's earlier rows are removed, since every hero
    // writes the one follow camera.
    // With `router` the input router sits in front of the powers, as on the real hero.
    void MakeHero(Vec3 pos = {0, 0, 0}, float yaw = 0, bool router = false) {
        if (hero) world.DestroyNow(hero);
        playerCam->targetOffset = kCamOffset;
        hero = world.CreateObject("Hero");
        hero->layer = kPlayer;
        hero->transform().SetPosition(pos);
        hero->transform().SetEuler({0, yaw, 0});
        hero->Add<HumanoidModel>()->style = HumanoidStyle::Hero;
        rb = hero->Add<RigidBody>();
        rb->SetMass(70);
        rb->SetConstraints(kFreezeRotation);
        capsule = hero->Add<CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = 1.8f;
        capsule->center = {0, 0.9f, 0};
        anim = hero->Add<Animator>();
        std::string err;
        auto controller = AssetCache<AnimatorController>::Get("anim/humanoid.json", err);
        ASSERT_TRUE(controller) << err;
        anim->SetController(controller);
        anim->applyRootMotion = true;
        character = hero->Add<ThirdPersonCharacter>();
        userControl = hero->Add<ThirdPersonUserControl>();
        if (router) hero->Add<OtherInputs>();
        grapple = hero->Add<GrappleSystem>();
        grapple->grappleMoveSpeed = 1.5f;
        grapple->grappleRange = 100;
        grapple->detectableLayers =
            LayerMask((1u << 0) | (1u << kImpact) | (1u << kBuilding) | (1u << kPlayer));
        grapple->grappleCameraOffset = kGrappleCamOffset;
        crawl = hero->Add<WallCrawlingSystem>();
        crawl->crawlSpeed = 2;
        crawl->wallDetectionRange = 1;
        crawl->wallLayer = LayerMask((1u << kImpact) | (1u << kBuilding));
        crawl->crawlingCamOffset = kCrawlCamOffset;
        line = hero->Add<LineRenderer>();
        rope = hero->Add<GrapplingRope>();
        rope->quality = 10;
        rope->damper = 14;
        rope->strength = 800;
        rope->velocity = 15;
        rope->waveCount = 3;
        rope->waveHeight = 1;
        rope->affectCurve = AnimationCurve::Constant(1);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(0.05f);
    }
    // Frames with the router's crawl input written before each one, as the router does.
    void CrawlFrames(int n, Vec3 stick, bool jump = false) {
        for (int i = 0; i < n; ++i) {
            crawl->SetCrawlInput(stick, jump && i == 0);
            world.Frame(0.05f);
        }
        crawl->SetCrawlInput(stick, false);
    }
    // Points the main camera from `from` at `to`.
    void Aim(Vec3 from, Vec3 to) {
        cameraObject->transform().SetPositionAndRotation(from, math::FacingRotation(to - from));
    }
    // One frame with the grapple button down, then the press is over.
    void PressGrapple() {
        grapple->SetGrappleInput(true, false);
        world.Frame(0.05f);
        grapple->SetGrappleInput(false, false);
    }
    // One frame with the jump button down.
    void PressJumpDuringFlight() {
        grapple->SetGrappleInput(false, true);
        world.Frame(0.05f);
        grapple->SetGrappleInput(false, false);
    }
    Vec3 HeroPos() const { return hero->transform().position(); }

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
    bool Crawling() { return FieldOf(*crawl, "isCrawling").get<bool>(); }
};

}  // namespace hc::test
