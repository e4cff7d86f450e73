#pragma once
// A small scene for the hero's movement powers: tiled ground, walls on chosen layers, a main
// camera with the follow-camera component (left in place: the hero is not tagged "Player", so the
// camera aims where a test puts it), and a hero built like the real one: humanoid body,
// capsule rigid body, humanoid animator, the third-person driver and body, the grapple with its
// rope and the wall crawler.
#include "engine/render/Effects.h"
#include "player/GrappleSystem.h"
#include "player/GrapplingRope.h"
#include "player/OtherInputs.h"
#include "player/WallCrawlingSystem.h"
#include "tests/support/StreetWorld.h"
#include "vehicles/PlayerCamera.h"

namespace hc::test {

class HeroWorld : public StreetWorld {
  protected:
    static inline const Vec3 kCamOffset{0.5f, 0.2f, 0};
    static inline const Vec3 kGrappleCamOffset{1, 0.5f, 0};
    static inline const Vec3 kCrawlCamOffset{0, 1, -1};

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
    PlayerCamera* playerCam = nullptr;

    void SetUp() override {
        BuildStreet(-1, 6, -1, 1);
        playerCam = cameraObject->Add<PlayerCamera>();
        playerCam->targetOffset = kCamOffset;
    }

    // The hero standing at `pos`, facing `yaw` degrees. Designer values are typical ones; tests
    // change what they are about before the first frame.
    // One hero at a time: the heroes of a table's earlier rows are removed, since every hero
    // writes the one follow camera.
    // With `router` the input router sits in front of the powers, as on the real hero.
    void MakeHero(Vec3 pos = {0, 0, 0}, float yaw = 0, bool router = false) {
        if (hero) world.DestroyNow(hero);
        playerCam->targetOffset = kCamOffset;
        hero = MakeHeroBody(pos, yaw);
        rb = hero->Get<RigidBody>();
        capsule = hero->Get<CapsuleCollider>();
        anim = hero->Get<Animator>();
        character = hero->Get<ThirdPersonCharacter>();
        userControl = hero->Get<ThirdPersonUserControl>();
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

    // Frames with the router's crawl input written before each one, as the router does.
    void CrawlFrames(int n, Vec3 stick, bool jump = false) {
        for (int i = 0; i < n; ++i) {
            crawl->SetCrawlInput(stick, jump && i == 0);
            world.Frame(0.05f);
        }
        crawl->SetCrawlInput(stick, false);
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

    bool Crawling() { return FieldOf(*crawl, "isCrawling").get<bool>(); }
};

}  // namespace hc::test
