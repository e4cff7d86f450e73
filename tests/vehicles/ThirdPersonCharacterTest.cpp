// The walking body: camera-relative walking through root motion, sprint, jump and landing,
// crouching under ceilings, footsteps and the edge cases of Move.
#include <cmath>

#include "CharacterWorld.h"
#include "content/HumanoidModel.h"
#include "engine/anim/RagdollController.h"
#include "vehicles/AIContoller.h"

using namespace hc;
using namespace hc::test;

namespace {

class CharacterTest : public CharacterWorld {
  protected:
    ThirdPersonCharacter* Character(SceneObject* g) { return g->Get<ThirdPersonCharacter>(); }
    Animator* Anim(SceneObject* g) { return g->Get<Animator>(); }
    // A body driven by a ScriptedDriver instead of the player's controls.
    ScriptedDriver* Driven(SceneObject*& body, Vec3 pos = Vec3{0}) {
        body = Hero(pos, false);
        return body->Add<ScriptedDriver>();
    }
};

TEST_F(CharacterTest, WalksAlongTheCameraForwardThroughRootMotion) {
    Ground();
    Hub();
    // The camera looks along +X: "Vertical" must carry the hero that way, not along world +Z.
    MainCamera({-3, 2, 0}, {10, 90, 0}, false);
    SceneObject* hero = Hero();
    input().SetAxis("Vertical", 1);
    Frames(40);
    const Vec3 p = hero->transform().position();
    EXPECT_GT(p.x, 4.0f);
    EXPECT_LT(std::abs(p.z), 0.5f);
    EXPECT_NEAR(p.y, 0, 0.05f);
    EXPECT_NEAR(hero->transform().euler().y, 90, 2);
    EXPECT_TRUE(Character(hero)->m_IsGrounded);
    EXPECT_NEAR(Anim(hero)->GetFloat("Forward"), 1, 0.02f);
    // Ground speed is the animation's root motion at "Forward" 1 (4 m/s in the humanoid set).
    EXPECT_NEAR(Character(hero)->rigidbody()->velocity().x, 4, 0.2f);

    input().SetAxis("Vertical", 0);
    Frames(30);
    EXPECT_NEAR(math::Magnitude(Character(hero)->rigidbody()->velocity()), 0, 0.05f);
}

TEST_F(CharacterTest, WithoutAMainCameraInputFollowsTheWorldAxesAndWarns) {
    Log::Capture log;
    Ground();
    Hub();
    SceneObject* hero = Hero();
    input().SetAxis("Horizontal", 1);
    Frames(40);
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "Warning: no main camera found. Third person character needs a Camera "
                        "tagged \"MainCamera\", for camera-relative controls."),
              1);
    EXPECT_GT(hero->transform().position().x, 3.0f);
    EXPECT_LT(std::abs(hero->transform().position().z), 0.5f);
}

TEST_F(CharacterTest, SprintIsFasterAndRefusedWithAWeaponInHand) {
    struct Case {
        const char* name;
        bool sprint, holdingWeapon;
        bool wantSprinting;
    };
    const Case cases[] = {
        {"walk", false, false, false},
        {"sprint", true, false, true},
        {"sprint with weapon", true, true, false},
    };
    float distance[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(k.name);
        Ground();
        Hub();
        MainCamera({0, 2, -3}, {0, 0, 0}, false);
        SceneObject* hero = Hero();
        auto* c = Character(hero);
        auto* anim = Anim(hero);
        auto* control = hero->Get<ThirdPersonUserControl>();
        anim->SetBool("isHoldingWeapon", k.holdingWeapon);
        // Walking is full "Vertical"; a sprint ignores the axes and runs straight ahead.
        input().SetButton("Sprint", k.sprint);
        input().SetAxis("Vertical", k.sprint ? 0.0f : 1.0f);
        Frames(30);
        EXPECT_EQ(control->isSprinting, k.wantSprinting);
        EXPECT_EQ(anim->GetBool("isSprinting"), k.wantSprinting);
        EXPECT_FLOAT_EQ(c->m_ForwardAmount, k.wantSprinting ? 2.0f : (k.sprint ? 0.0f : 1.0f));
        EXPECT_FLOAT_EQ(c->m_JumpPower, k.wantSprinting ? 15.0f : 12.0f);
        distance[i] = hero->transform().position().z;
        Clear();
    }
    EXPECT_GT(distance[0], 3.0f);
    EXPECT_GT(distance[1], distance[0] * 1.5f);
    // A refused sprint falls back to the (here idle) normal controls.
    EXPECT_NEAR(distance[2], 0, 0.1f);
}

TEST_F(CharacterTest, JumpLeavesTheGroundAndLands) {
    Ground();
    Hub();
    MainCamera({0, 2, -3}, {10, 0, 0}, false);
    SceneObject* hero = Hero();
    auto* c = Character(hero);
    Frames(5);
    input().SetButton("Jump", true);
    Frames(1);
    input().SetButton("Jump", false);
    bool leftGround = false, flipSeen = false;
    float top = 0;
    int airborneFrames = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        if (!Anim(hero)->GetBool("OnGround")) {
            leftGround = true;
            ++airborneFrames;
            flipSeen = flipSeen || Anim(hero)->GetInteger("flip") != 0;
        }
        top = std::max(top, hero->transform().position().y);
    }
    EXPECT_TRUE(leftGround);
    EXPECT_TRUE(flipSeen);
    // 0.8 x 15 m/s up. The extra gravity is a plain force, so on a 70 kg body it adds only g / 70.
    EXPECT_NEAR(top, 12.0f * 12.0f / (2 * 9.81f * (1 + 1 / 70.0f)), 0.3f);
    EXPECT_GT(airborneFrames, 15);
    EXPECT_TRUE(Anim(hero)->GetBool("OnGround"));
    EXPECT_TRUE(c->m_IsGrounded);
    EXPECT_NEAR(hero->transform().position().y, 0, 0.05f);
    EXPECT_FLOAT_EQ(c->m_GroundCheckDistance, 0.3f);
}

TEST_F(CharacterTest, JumpIsIgnoredWhileCrouchingOrOutsideTheGroundedState) {
    struct Case {
        const char* name;
        bool crouch;
        const char* state;
        bool wantJump;
    };
    const Case cases[] = {
        {"standing in Grounded", false, "Grounded", true},
        {"crouching", true, "Grounded", false},
        {"mid reaction", false, "HitReaction", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Ground();
        SceneObject* body = nullptr;
        ScriptedDriver* d = Driven(body, {0, 0, 0});
        Frames(3);
        d->crouch = k.crouch;
        Anim(body)->Play(k.state, 0);
        d->jump = true;
        world.Frame(0.02f);
        EXPECT_EQ(Character(body)->rigidbody()->velocity().y > 5, k.wantJump);
        EXPECT_EQ(Character(body)->m_IsGrounded, !k.wantJump);
        Clear();
    }
}

TEST_F(CharacterTest, CrouchAndCeilings) {
    struct Case {
        const char* name;
        float ceilingBottom;  // height of the ceiling's underside above the hero's feet
        bool crouchFirst;     // crouch in the open, then slide under and let go of C
        bool wantCrouching;
        float wantHeight;
        bool ragdoll = false;  // the body carries its ragdoll's parts inside the capsule
        bool lookUp = true;    // a standing body looks for a low ceiling
    };
    const Case cases[] = {
        {"low ceiling keeps a crouch", 1.2f, true, true, 0.9f},
        {"open sky lets the body stand", 50.0f, true, false, 1.8f},
        {"head just below a beam is marked crouched", 1.9f, false, true, 1.8f},
        {"high ceiling", 3.0f, false, false, 1.8f},
        {"its own ragdoll is no ceiling", 3.0f, false, false, 1.8f, true},
        {"with a ragdoll, head just below a beam", 1.9f, false, true, 1.8f, true},
        {"not looking up, head just below a beam", 1.9f, false, false, 1.8f, false, false},
        {"not looking up, a low ceiling still keeps a crouch", 1.2f, true, true, 0.9f, false,
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Ground();
        SceneObject* body = Hero({0, 0, -5}, true);
        if (k.ragdoll) {
            body->Add<HumanoidModel>();
            body->Add<RagdollController>();
        }
        Hub();
        auto* c = Character(body);
        c->lookUpWhileStanding = k.lookUp;
        Box("Ceiling", {0, k.ceilingBottom + 0.25f, 5}, {4, 0.5f, 4});
        Frames(3);
        if (k.crouchFirst) {
            input().SetKey("c", true);
            Frames(3);
            EXPECT_TRUE(c->m_Crouching);
            EXPECT_FLOAT_EQ(c->capsule()->height(), 0.9f);
            EXPECT_FLOAT_EQ(c->capsule()->center().y, 0.45f);
        }
        body->transform().SetPosition({0, 0, 5});
        Frames(2);
        input().SetKey("c", false);
        Frames(5);
        EXPECT_EQ(c->m_Crouching, k.wantCrouching);
        EXPECT_EQ(Anim(body)->GetBool("Crouch"), k.wantCrouching);
        EXPECT_FLOAT_EQ(c->capsule()->height(), k.wantHeight);
        // Back in the open the body always stands up again.
        body->transform().SetPosition({0, 0, -5});
        Frames(3);
        EXPECT_FALSE(c->m_Crouching);
        EXPECT_FLOAT_EQ(c->capsule()->height(), 1.8f);
        EXPECT_FLOAT_EQ(c->capsule()->center().y, 0.9f);
        Clear();
    }
}

TEST_F(CharacterTest, FootstepsPlayWhileWalkingAndNeverRepeatAClip) {
    struct Case {
        const char* name;
        float vertical;
        bool audible;
        bool wantSteps;
    };
    const Case cases[] = {
        {"walking", 1, true, true},
        {"standing", 0, true, false},
        {"walking muted", 1, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Ground();
        Hub();
        SceneObject* hero = Hero();
        auto* c = Character(hero);
        c->footsSoundActive = k.audible;
        c->m_StepInterval = 0.3f;
        auto* source = hero->Get<AudioSource>();
        input().SetAxis("Vertical", k.vertical);
        int steps = 0;
        const AudioClip* last = nullptr;
        float lastNext = c->m_NextStep;
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            if (c->m_NextStep != lastNext && source->clip) {
                lastNext = c->m_NextStep;
                if (source->clip.get() == last) ADD_FAILURE() << "same clip twice in a row";
                last = source->clip.get();
                EXPECT_EQ(c->m_FootstepSounds[0].get(), last);
                ++steps;
            }
        }
        if (k.wantSteps) {
            EXPECT_GT(steps, 5);  // a step per 0.3 of run cycle, 3 s of walking
        } else {
            EXPECT_EQ(steps, 0);
            EXPECT_EQ(source->clip, nullptr);
        }
        input().SetAxis("Vertical", 0);
        Clear();
    }
}

TEST_F(CharacterTest, MoveArguments) {
    struct Case {
        const char* name;
        Vec3 move;
        bool sprint, updateRotation, walking;
        float wantForwardAmount;
        float wantForwardParameter;
        bool wantTurned;
    };
    const Case cases[] = {
        {"long move is normalised", {0, 0, 3}, false, true, false, 1, 1, false},
        {"zero move", {0, 0, 0}, false, true, false, 0, 0, false},
        {"walking gait halves the animator's forward",
         {0, 0, 1},
         false,
         true,
         true,
         1,
         0.5f,
         false},
        {"sprint", {0, 0, 1}, true, true, false, 2, 2, false},
        {"turn toward the move", {1, 0, 0}, false, true, false, 1, 1, true},
        {"drivers that turn the body themselves", {1, 0, 0}, false, false, false, 0, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Ground();
        SceneObject* body = nullptr;
        ScriptedDriver* d = Driven(body);
        auto* c = Character(body);
        c->m_AnimSpeedMultiplier = 1.5f;
        d->move = k.move;
        d->sprint = k.sprint;
        d->updateRotation = k.updateRotation;
        d->walking = k.walking;
        world.Frame(0.02f);  // Start and one physics step
        // Right after the first step: the local move's heading, before the body turned.
        EXPECT_NEAR(c->m_TurnAmount, std::atan2(k.move.x, k.move.z), 1e-4f);
        Frames(30);
        EXPECT_NEAR(c->m_ForwardAmount, k.wantForwardAmount, 1e-3f);
        EXPECT_NEAR(Anim(body)->GetFloat("Forward"), k.wantForwardParameter, 0.02f);
        const float yaw = math::AngleDiff(0, body->transform().euler().y);
        EXPECT_EQ(std::abs(yaw) > 45, k.wantTurned) << yaw;
        if (!k.updateRotation) {
            EXPECT_FLOAT_EQ(Anim(body)->GetFloat("Turn"), 0);
        }
        const bool moving = math::Magnitude(k.move) > 0;
        EXPECT_FLOAT_EQ(Anim(body)->speed, moving ? 1.5f : 1.0f);
        Clear();
    }
}

TEST_F(CharacterTest, SprintPushesTheBodyEveryStepAndJumpsWithFullPower) {
    Ground();
    SceneObject* body = nullptr;
    ScriptedDriver* d = Driven(body);
    auto* c = Character(body);
    d->move = {0, 0, 1};
    d->sprint = true;
    Frames(10);
    // Root motion sets the velocity once a frame; every physics step after it adds 5 m/s.
    const float rootSpeed = c->rigidbody()->velocity().z;
    EXPECT_NEAR(rootSpeed, 7, 0.3f);  // "Forward" 2 in the humanoid set
    world.Frame(0.04f);               // two physics steps before the next root motion
    EXPECT_NEAR(d->velocityAfterMove.z, rootSpeed + 10, 0.5f);
    d->jump = true;
    world.Frame(0.02f);
    // Full jump power while sprinting, plus 2 x forward on top of the run.
    EXPECT_NEAR(d->velocityAfterMove.y, 15, 0.01f);
    EXPECT_FALSE(c->m_IsGrounded);
    EXPECT_FLOAT_EQ(c->m_GroundCheckDistance, 0.1f);
    world.Frame(0.02f);
    EXPECT_FLOAT_EQ(c->m_GroundCheckDistance, 0.01f);  // rising: a short ray
}

TEST_F(CharacterTest, ExtraGravityInTheAirButNotWhileCrawling) {
    struct Case {
        const char* name;
        bool crawling;
        float multiplier;
        float wantFall;  // metres fallen in 0.5 s from rest by a 1 kg body
    };
    const Case cases[] = {
        {"airborne doubles gravity", false, 2, 0.5f * 2 * 9.81f * 0.25f},
        {"gliding multiplier", false, 0.5f, 0.5f * 0.5f * 9.81f * 0.25f},
        {"crawling keeps plain gravity", true, 2, 0.5f * 9.81f * 0.25f},
    };
    // The extra pull is a force: its effect shrinks with the body's mass, hence 1 kg here.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SceneObject* body = nullptr;
        Driven(body, {0, 50, 0});
        auto* c = Character(body);
        c->m_GravityMultiplier = k.multiplier;
        body->Get<RigidBody>()->SetMass(1);
        Anim(body)->SetBool("isCrawling", k.crawling);
        world.Frame(0);  // Start
        Anim(body)->SetFloat("Jump", 123);
        for (int i = 0; i < 25; ++i) world.Frame(0.02f);
        EXPECT_NEAR(50 - body->transform().position().y, k.wantFall, 0.15f);
        EXPECT_FALSE(c->m_IsGrounded);
        EXPECT_EQ(Anim(body)->GetFloat("Jump") == 123, k.crawling);
        Clear();
    }
}

TEST_F(CharacterTest, ABodyWithoutItsPartsStandsStillAndSaysWhy) {
    Log::Capture log;
    SceneObject* g = world.CreateObject("Broken");
    g->Add<ThirdPersonCharacter>();
    auto* d = g->Add<ScriptedDriver>();
    d->move = {0, 0, 1};
    Frames(5);
    EXPECT_EQ(log.Count(LogLevel::Error, "ThirdPersonCharacter on '/Broken' needs"), 1);
    EXPECT_EQ(g->transform().position(), Vec3(0));
}

TEST_F(CharacterTest, StartDetachesTheBodyAndFreezesItsRotation) {
    SceneObject* parent = world.CreateObject("Spawner");
    parent->transform().SetPosition({3, 0, 0});
    SceneObject* body = Hero({3, 0, 1}, false);
    body->transform().SetParent(&parent->transform(), true);
    Character(body)->m_GroundCheckDistance = 0.25f;
    Frames(1);
    EXPECT_EQ(body->transform().parent(), nullptr);
    EXPECT_NEAR(body->transform().position().z, 1, 1e-4f);
    EXPECT_EQ(Character(body)->rigidbody()->constraints(), uint32_t(kFreezeRotation));
    EXPECT_FLOAT_EQ(Character(body)->m_OrigGroundCheckDistance, 0.25f);
}

}  // namespace

namespace {

TEST_F(CharacterTest, ABodyAtRestFindsTheGroundAgainAfterAMissedCheck) {
    SceneObject* body = nullptr;
    Driven(body);
    body->Get<RigidBody>()->SetUseGravity(false);
    auto* c = Character(body);
    c->m_GravityMultiplier = 1;  // no extra pull either: it hangs perfectly still
    Frames(2);                   // nothing under it: airborne, yet with no vertical speed at all
    ASSERT_FALSE(c->m_IsGrounded);
    // Just out of reach of the short ray of a rising body, well within the designer's ray.
    Box("Floor", {0, -0.55f, 0}, {4, 1, 4});
    Frames(2);
    EXPECT_TRUE(c->m_IsGrounded);
}

TEST_F(CharacterTest, ControlModesReadTheirOwnControls) {
    struct Case {
        const char* name;
        ControlMode mode;
        bool virtualAxis;  // feed "VerticalJoystick" on the virtual layer, else platform "Vertical"
        bool virtualJump;  // press the on-screen "Jump", else the platform button
        bool wantMove, wantJump;
    };
    const Case cases[] = {
        {"keyboard style", ControlMode::simple, false, false, true, true},
        // The on-screen JUMP works in both modes (clicked with the mouse); the touch axes do not
        // move a keyboard player.
        {"keyboard style takes the on-screen jump, not the touch axes", ControlMode::simple, true,
         true, false, true},
        {"touch", ControlMode::touch, true, true, true, true},
        {"touch ignores the keyboard axes", ControlMode::touch, false, true, false, true},
        // The on-screen button follows the platform button of the same name.
        {"touch jump from the platform button", ControlMode::touch, true, false, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Ground();
        Hub(k.mode);
        MainCamera({0, 2, -3}, {10, 0, 0}, false);
        SceneObject* hero = Hero();
        Frames(2);
        if (k.virtualAxis)
            input().SetVirtualAxis("VerticalJoystick", 1);
        else
            input().SetAxis("Vertical", 1);
        Frames(20);
        EXPECT_EQ(hero->transform().position().z > 1, k.wantMove);
        if (k.virtualJump)
            input().SetVirtualButton("Jump", true);
        else
            input().SetButton("Jump", true);
        Frames(3);
        EXPECT_EQ(hero->transform().position().y > 0.3f, k.wantJump);
        input().SetVirtualAxis("VerticalJoystick", 0);
        input().SetVirtualButton("Jump", false);
        Clear();
    }
}

// A body that comes to rest with its centre just past a roof edge sits on the edge with the round
// bottom of its capsule while the centre ray sees only the street far below. It must count as
// standing there, so that its controls can walk it on (or off) instead of hanging "in the air"
// with no speed for ever.
TEST_F(CharacterTest, ABodyRestingOnALedgeStandsOnItAndCanWalkOn) {
    struct Case {
        const char* name;
        float stick;     // toward the edge (+x), as a small push of the stick
        bool mustLeave;  // walked off the roof onto the street by the end
    };
    const Case cases[] = {{"at rest", 0, false}, {"slow stick toward the edge", 0.15f, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Box("Roof", {-5, -0.5f, 0}, {10, 1, 10});   // top at y = 0, edge at x = 0
        Box("Street", {0, -8.5f, 0}, {20, 1, 20});  // far below
        SceneObject* body = nullptr;
        ScriptedDriver* drive = Driven(body, {0.1f, 0.02f, 0});  // centre 0.1 past the edge
        body->transform().SetEuler({0, 90, 0});
        Frames(10);
        auto* c = Character(body);
        EXPECT_TRUE(c->m_IsGrounded);
        EXPECT_GT(body->transform().position().y, -0.2f);  // it does rest on the edge
        drive->move = Vec3{k.stick, 0, 0};
        Frames(80);
        const Vec3 p = body->transform().position();
        if (k.mustLeave) {
            EXPECT_LT(p.y, -7);
        }
        EXPECT_TRUE(c->m_IsGrounded);
        Clear();
    }
}

// A body standing still on fixed ground keeps standing on it without looking again each step;
// whatever becomes of that ground (gone, switched off, lowered) it finds out and falls.
TEST_F(CharacterTest, ABodyStandingStillNoticesItsGroundGoing) {
    struct Case {
        const char* name;
        void (*change)(World&, SceneObject&);
    };
    const Case cases[] = {
        {"removed", [](World& w, SceneObject& floor) { w.DestroyNow(&floor); }},
        {"switched off", [](World&, SceneObject& floor) { floor.SetActive(false); }},
        {"lowered",
         [](World&, SceneObject& floor) {
             floor.transform().SetPosition(floor.transform().position() - Vec3{0, 3, 0});
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SceneObject* floor = Box("Floor", {0, -0.5f, 0}, {4, 1, 4});
        Box("Street", {0, -8.5f, 0}, {20, 1, 20});  // far below
        SceneObject* body = nullptr;
        Driven(body, {0, 0.02f, 0});
        Frames(40);  // settled: standing at rest
        auto* c = Character(body);
        ASSERT_TRUE(c->m_IsGrounded);
        const float stood = body->transform().position().y;
        k.change(world, *floor);
        Frames(3);
        EXPECT_FALSE(c->m_IsGrounded);
        EXPECT_LT(body->transform().position().y, stood - 0.05f);
        Clear();
    }
}

// The edge check is for what the body stands on, not for walls beside it: a body falling along
// a wall stays airborne.
TEST_F(CharacterTest, ABodyFallingAlongAWallIsAirborne) {
    Box("Wall", {0.8f, 5, 0}, {1, 10, 4});  // its face touches the capsule's side at x = 0.3
    SceneObject* body = nullptr;
    Driven(body, {0, 6, 0});
    Frames(3);
    EXPECT_FALSE(Character(body)->m_IsGrounded);
    EXPECT_LT(body->transform().position().y, 6);
}

}  // namespace

TEST_F(CharacterTest, OnlyTheHerosAirPoseDrawsFromTheGamesNumbers) {
    // A street person falling (off a kerb, say) picks its air pose from the traffic's numbers,
    // so that a crowd never shifts what the rest of the game draws; the hero's come from the
    // game's own.
    Ground();
    world.CreateObject("TrafficManager")->Add<AIContoller>();
    auto fall = [&](SceneObject* body, bool driven) {
        const RandomGenerator before = world.random();
        bool airborne = false;
        for (int i = 0; i < 10; ++i) {
            // A street person's body is moved by its brain; the hero's by its own controls.
            if (driven) Character(body)->Move(Vec3{0}, false, false, false, true, false);
            Frames(1);
            airborne = airborne || !Anim(body)->GetBool("OnGround");
        }
        EXPECT_TRUE(airborne);
        RandomGenerator untouched = before;
        return world.random().NextU64() != untouched.NextU64();
    };
    EXPECT_FALSE(fall(Hero({0, 4, 0}, false), true));
    EXPECT_TRUE(fall(Hero({5, 4, 0}, true), false));
}
