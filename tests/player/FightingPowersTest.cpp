// The hero's fighting powers: health and energy, gliding, the wind effect and aim IK, punches and
// the eye laser.
#include <algorithm>
#include <map>

#include "core/AnimatorParams.h"
#include "core/VehicleStatus.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Widgets.h"
#include "missions/GameplayUIHandler.h"
#include "player/GlidingSystem.h"
#include "player/LaserAttack.h"
#include "player/MeleeCombatSystem.h"
#include "player/PlayerHealthManager.h"
#include "tests/support/CombatWorld.h"
#include "tests/support/DrivingParts.h"
#include "weapons/WeaponManager.h"

namespace hc::test {
namespace {

// Gives each test a HUD with a health and an energy slider wired to a GameplayUIHandler, so the
// tests can check both the hero's numbers and what the player sees. The bars show fractions of the
// maximum: 70 of 100 health reads 0.7.
class HealthTest : public CombatWorld {
  protected:
    Slider* healthBar = nullptr;
    Slider* energyBar = nullptr;
    void SetUp() override {
        CombatWorld::SetUp();
        SceneObject* hud = world.CreateObject("HUD");
        auto* ui = hud->Add<GameplayUIHandler>();
        healthBar = world.CreateObject("Health", &hud->transform())->Add<Slider>();
        energyBar = world.CreateObject("Energy", &hud->transform())->Add<Slider>();
        healthBar->minValue = energyBar->minValue = -1;  // to see fractions below zero
        ui->playerHealthBar = healthBar;
        ui->playerEnergyBar = energyBar;
    }
    // Runs no frame itself, so a test can still add a second hero, a listener or a stored
    // selection before the first frame, when the hero sets itself up.
    PlayerHealthManager* Hero(int index, const std::string& name = "Hero") {
        SceneObject* h = world.CreateObject(name);
        auto* health = h->Add<PlayerHealthManager>();
        health->characterIndex = index;
        health->maxHealth = 100;
        health->maxEnergy = 10;
        health->regainAfterSeconds = 1;
        return health;
    }
};

TEST_F(HealthTest, OnlyTheSelectedHeroStays) {
    struct Case {
        int selected;
        bool firstStays, secondStays;
    };
    // Nothing chosen yet, or a hero this scene does not hold (bought in the shop), plays the first
    // hero rather than none.
    const Case cases[] = {{1, true, false}, {2, false, true}, {0, true, false}, {3, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        world.store().SetInt("SelectedCharacter", c.selected);
        // Held as Ref because one of the two is destroyed during the frame. A Ref then tests
        // false, where a plain pointer would dangle. The stored selection counts from 1 and
        // characterIndex from 0, so a selection of 2 keeps the hero with index 1.
        Ref<PlayerHealthManager> first = Hero(0, "First");
        Ref<PlayerHealthManager> second = Hero(1, "Second");
        Frames(1);
        EXPECT_EQ(bool(first), c.firstStays);
        EXPECT_EQ(bool(second), c.secondStays);
        if (first) world.DestroyNow(&first->sceneObject());
        if (second) world.DestroyNow(&second->sceneObject());
    }
}

TEST_F(HealthTest, DamageFillsTheBarDownAndDeathRunsOnce) {
    PlayerHealthManager* hero = Hero(0);
    int died = 0;
    hero->OnDie.Listen([&] { ++died; });
    Frames(1);
    EXPECT_FLOAT_EQ(healthBar->value(), 1);
    EXPECT_FLOAT_EQ(energyBar->value(), 1);
    // Four hits of 30 take 100 health to 70, 40, 10 and -20. The last value is not clamped, so the
    // bar goes to -0.2. A fifth hit on the dead hero changes nothing: health stays at -20 and
    // OnDie does not run again.
    const float bars[] = {0.7f, 0.4f, 0.1f, -0.2f};
    for (float bar : bars) {
        hero->GetDamage(30, nullptr);
        EXPECT_NEAR(healthBar->value(), bar, 1e-5f);
    }
    EXPECT_EQ(died, 1);
    EXPECT_FALSE(hero->isAlive);
    hero->GetDamage(30, nullptr);
    EXPECT_NEAR(hero->GetCurrentHealth(), -20, 1e-4f);
    EXPECT_EQ(died, 1);
}

TEST_F(HealthTest, EnergyDipsBelowZeroOnceAndRegainsOnlyAfterTheWait) {
    PlayerHealthManager* hero = Hero(0);
    Frames(1);
    // 10 - 9.99 leaves 0.01, and the next 0.03 is still taken in full, giving -0.02. Consuming
    // once more from below zero sets the energy to exactly 0 instead of going further down.
    hero->ConsumeEnergy(9.99f);
    hero->ConsumeEnergy(0.03f);
    EXPECT_NEAR(hero->GetEnergy(), -0.02f, 1e-4f);
    EXPECT_NEAR(energyBar->value(), -0.002f, 1e-4f);
    hero->ConsumeEnergy(0.03f);
    EXPECT_FLOAT_EQ(hero->GetEnergy(), 0);

    // 1 s wait after the last consumption: 19 frames are not enough, the 21st regains.
    Frames(19);
    hero->RegainEnergy(1);
    EXPECT_FLOAT_EQ(hero->GetEnergy(), 0);
    Frames(2);
    hero->RegainEnergy(1);
    EXPECT_FLOAT_EQ(hero->GetEnergy(), 1);
    hero->ConsumeEnergy(0.5f);  // restarts the wait
    Frames(1);
    hero->RegainEnergy(1);
    EXPECT_FLOAT_EQ(hero->GetEnergy(), 0.5f);
    // Regain overshoots once, then sits at the maximum.
    hero->SetEnabled(true);
    Frames(21);
    // From 0.5, steps of 3 reach 9.5 after three calls and pass 10 on the fourth. Ten calls leave
    // enough over to show that the value settles at the maximum.
    for (int i = 0; i < 10; ++i) hero->RegainEnergy(3);
    EXPECT_FLOAT_EQ(hero->GetEnergy(), 10);
}

TEST_F(HealthTest, StoryZonesSwitchTheChain) {
    struct Case {
        const char* tag;
        std::vector<const char*> off, on;
    };
    // Each row names the tag of a zone, the objects it must switch off and those it must switch
    // on. Objects in neither list are not checked.
    const Case cases[] = {
        {"S1", {"Part1"}, {"Part2"}},
        {"S2", {}, {"Part3", "point1"}},
        {"p1", {"point1", "Part2"}, {"point2"}},
        {"p2", {"point2"}, {"point3"}},
        {"p3", {"point3", "Part3"}, {"Part4"}},
        {"S3", {"point3"}, {"Part5"}},
        {"S4", {"Part4", "Part5"}, {"Part6"}},
        {"S5", {"Part6"}, {"Part7"}},
        {"S6", {"Part7"}, {"Part8"}},
        {"S7", {}, {"Part9"}},
    };
    const char* names[] = {"point1", "point2", "point3", "Part1", "Part2", "Part3",
                           "Part4",  "Part5",  "Part6",  "Part7", "Part8", "Part9"};
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        SceneObject* body = MakeHero({x, 0.3f, 0});
        auto* hero = body->Add<PlayerHealthManager>();
        hero->maxHealth = 100;
        std::map<std::string, SceneObject*> story;
        // Everything starts in the opposite state of what the zone asks for.
        for (const char* n : names) {
            // The tag in front of the name keeps the objects of different rows apart, since
            // earlier rows are left in the world.
            story[n] = world.CreateObject(std::string(c.tag) + n);
            const bool wantedOn = std::find_if(c.on.begin(), c.on.end(), [&](const char* o) {
                                      return std::string(o) == n;
                                  }) != c.on.end();
            story[n]->SetActive(!wantedOn);
        }
        // Must stay in the same order as names, because the loop below pairs the two arrays by
        // index.
        Ref<SceneObject>* fields[] = {&hero->point1, &hero->point2, &hero->point3, &hero->Part1,
                                      &hero->Part2,  &hero->Part3,  &hero->Part4,  &hero->Part5,
                                      &hero->Part6,  &hero->Part7,  &hero->Part8,  &hero->Part9};
        for (size_t i = 0; i < std::size(names); ++i) *fields[i] = story[names[i]];
        Frames(2);
        // The zone is created around the hero after it has settled for two frames, so the trigger
        // fires without the hero having to walk.
        SceneObject* zone = Box("Zone", {x, 1, 0}, {3, 3, 3});
        zone->Get<BoxCollider>()->SetTrigger(true);
        zone->SetTag(c.tag);
        Frames(3);
        for (const char* n : c.on) EXPECT_TRUE(story[n]->switchedOn()) << n;
        for (const char* n : c.off) EXPECT_FALSE(story[n]->switchedOn()) << n;
        // Earlier heroes and zones stay where they are. A step of 20 against zones 3 wide keeps
        // each row out of reach of the others.
        x += 20;
    }
}

// Shared by the gliding, wind and aim tests. Only MakeGlider sets glide, so the tests that call
// MakeHero directly must not use GlideFrames.
class GlideTest : public CombatWorld {
  protected:
    SceneObject* hero = nullptr;
    GlidingSystem* glide = nullptr;
    void MakeGlider(Vec3 at) {
        hero = MakeHero(at);
        glide = hero->Add<GlidingSystem>();
        glide->glidingForwardSpeed = 8;
        glide->glidingDownwardForce = 2;
        glide->groundDetectionRange = 3;
        glide->detectableLayers = Mask({kGround});
    }
    // The stick is set again before each frame so that the frame sees it, and passing false steps
    // the same way without gliding. Ten frames are half a second, which the distance checks rely
    // on.
    void GlideFrames(int n, bool stick = true) {
        for (int i = 0; i < n; ++i) {
            glide->SetGlideInput(stick);
            world.Frame(kDt);
        }
    }
    float Multiplier() { return hero->Get<ThirdPersonCharacter>()->m_GravityMultiplier; }
    CapsuleAxis Axis() { return hero->Get<CapsuleCollider>()->direction(); }
};

TEST_F(GlideTest, AirborneWithTheStickTheHeroGlidesUntilNearTheGround) {
    MakeGlider({0, 30, 0});
    GlideFrames(20);
    Animator* anim = hero->Get<Animator>();
    EXPECT_TRUE(anim->GetBool(anim_param::kIsGliding));
    EXPECT_EQ(anim->CurrentState(0).name, "Glide");
    EXPECT_EQ(Axis(), CapsuleAxis::Z);
    EXPECT_FLOAT_EQ(Multiplier(), 1);
    const Vec3 before = hero->transform().position();
    GlideFrames(10);
    const Vec3 after = hero->transform().position();
    EXPECT_NEAR(after.z - before.z, 8 * 0.5f, 0.5f);  // forward at the glide speed
    EXPECT_NEAR(before.y - after.y, 2 * 0.5f, 0.3f);  // sinking slowly
    EXPECT_NEAR(hero->Get<RigidBody>()->velocity().y, -2, 0.3f);

    // Ground within the ray (from half a unit up, 3 long) ends the glide and stands the capsule up.
    while (hero->transform().position().y > 2.4f) GlideFrames(1);
    // The loop stops at a height of 2.4 or less. The ray starts half a unit higher, at 2.9, so the
    // ground is now within its length of 3, and one more frame lets the glide end. A gravity
    // multiplier of 2 is the normal value, and 1 is the one used while gliding.
    GlideFrames(1);
    EXPECT_FALSE(anim->GetBool(anim_param::kIsGliding));
    EXPECT_EQ(Axis(), CapsuleAxis::Y);
    EXPECT_FLOAT_EQ(Multiplier(), 2);
}

TEST_F(GlideTest, NoGlideOnTheGroundOrWithoutTheStick) {
    struct Case {
        const char* name;
        float height;
        bool stick;
    };
    const Case cases[] = {{"stick on the ground", 0.1f, true}, {"no stick in the air", 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeGlider({0, c.height, 0});
        GlideFrames(10, c.stick);
        EXPECT_FALSE(hero->Get<Animator>()->GetBool(anim_param::kIsGliding));
        EXPECT_FLOAT_EQ(Multiplier(), 2);
        EXPECT_EQ(Axis(), CapsuleAxis::Y);
        world.DestroyNow(hero);
    }
}

TEST_F(GlideTest, GlidingCarriesTheHeroFartherThanAFall) {
    float landed[2];
    for (int stick = 0; stick < 2; ++stick) {
        MakeGlider({0, 20, 0});
        // 120 frames are 6 seconds. Gliding at 8 forward covers about 48 units and sinks only
        // about 12 of the 20, so that hero is still in the air when measured, whatever the array's
        // name says. Without the stick the hero drops almost straight down.
        GlideFrames(120, stick == 1);
        landed[stick] = hero->transform().position().z;
        world.DestroyNow(hero);
    }
    EXPECT_LT(landed[0], 1);
    EXPECT_GT(landed[1], 40);
}

TEST_F(GlideTest, TheWindBlowsOnlyWhenTheHeroMovesFast) {
    hero = MakeHero({0, 0, 0});
    hero->Get<ThirdPersonCharacter>()->SetEnabled(false);  // the test sets the bools
    hero->Get<ThirdPersonUserControl>()->SetEnabled(false);
    SceneObject* wind = world.CreateObject("Wind", &hero->transform());
    auto* ps = wind->Add<ParticleSystem>();
    // With play on awake off, emission can only come from PlayerEffects reacting to the animator
    // bools.
    ps->playOnAwake = false;
    hero->Add<PlayerEffects>()->fastRunWindEffect = wind;
    Animator* anim = hero->Get<Animator>();
    struct Case {
        const char* name;
        bool grapple, sprinting, onGround;
        bool blows;
    };
    // Sprinting counts only together with ground contact, while the rope is enough without it.
    const Case cases[] = {
        {"standing", false, false, true, false},
        {"sprinting on the ground", false, true, true, true},
        {"sprinting in the air", false, true, false, false},
        {"on the rope", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        anim->SetBool(anim_param::kGrapple, c.grapple);
        anim->SetBool(anim_param::kIsSprinting, c.sprinting);
        anim->SetBool(anim_param::kOnGround, c.onGround);
        Frames(1);
        EXPECT_EQ(ps->isEmitting(), c.blows);
    }
}

TEST_F(GlideTest, AimLayersFollowTheGunAndTheLookWeightEases) {
    hero = MakeHero({0, 0, 0});
    hero->Get<ThirdPersonCharacter>()->SetEnabled(false);
    auto* wm = hero->Add<WeaponManager>();  // no holder: only its gun type counts here
    wm->SetEnabled(false);
    auto* ik = hero->Add<IK>();
    Animator* anim = hero->Get<Animator>();
    Frames(1);
    anim->SetBool(anim_param::kIsHoldingWeapon, true);
    float expected = 0;
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        // Each frame closes 30 percent of the remaining gap to 1: 0.3, then 0.51, then 0.657, and
        // so on. The check repeats the sum frame by frame, so a weight that jumped or eased at
        // another rate would fail at once.
        expected += (1 - expected) * 0.3f;
        EXPECT_NEAR(ik->lookWeight, expected, 1e-5f);
    }
    EXPECT_FLOAT_EQ(anim->GetLayerWeight(1), 1);
    EXPECT_FLOAT_EQ(anim->GetLayerWeight(2), 0);  // a pistol
    wm->currentGunType = Gun::GunType::Rifle;
    Frames(1);
    EXPECT_FLOAT_EQ(anim->GetLayerWeight(2), 1);
    wm->currentGunType = Gun::GunType::Pistol;
    // The gun is a pistol again, so layer 2 can only stay at 1 because of the reload. At the same
    // time the look weight eases back toward 0, losing 30 percent in the frame: about 0.882
    // becomes 0.618.
    anim->SetBool(anim_param::kIsReloading, true);
    const float before = ik->lookWeight;
    Frames(1);
    EXPECT_FLOAT_EQ(anim->GetLayerWeight(2), 1);
    EXPECT_NEAR(ik->lookWeight, before * 0.7f, 1e-5f);
    anim->SetBool(anim_param::kIsReloading, false);
    anim->SetBool(anim_param::kIsHoldingWeapon, false);
    Frames(1);
    EXPECT_FLOAT_EQ(anim->GetLayerWeight(1), 0);
    EXPECT_FLOAT_EQ(anim->GetLayerWeight(2), 0);
}

// Each sound list holds a single clip, so whichever one the system picks is known, and comparing
// the voice's clip tells a hit from a miss.
class MeleeTest : public CombatWorld {
  protected:
    SceneObject* hero = nullptr;
    MeleeCombatSystem* melee = nullptr;
    std::shared_ptr<const AudioClip> hit =
        AudioClip::FromSamples("hit", std::vector<float>(441, 0.1f));
    std::shared_ptr<const AudioClip> woosh =
        AudioClip::FromSamples("woosh", std::vector<float>(441, 0.1f));
    void MakePuncher() {
        hero = MakeHero({0, 0.3f, 0});  // dropped a little: it settles onto the ground
        melee = hero->Add<MeleeCombatSystem>();
        melee->waitForNextCombo = 0.3f;
        melee->detectionRadius = 0.6f;
        melee->detectableLayers = Mask({kHuman, 0});
        melee->hitSounds = {hit};
        melee->airWooshSounds = {woosh};
    }
    // The child is looked up by name on each call and must already exist, so the tests run at
    // least one frame before asking for it.
    AudioSource* Voice() {
        return hero->transform().Find("Combat AudioSource")->sceneObject().Get<AudioSource>();
    }
};

TEST_F(MeleeTest, HoldingAttackPunchesAPersonUntilItDies) {
    MakePuncher();
    NPCHealthManager* person = MakePerson({0, 0, 1.0f}, 40, 180);
    Frames(10);
    // Set once and not repeated in the loop: the input has to stay held until it is set to false,
    // unlike the glide and laser inputs, which the helpers here renew each frame.
    melee->SetMeleeAttackInput(true);
    int frames = 0;
    // The cap of 200 only keeps a broken punch from looping forever. The real limit is the check
    // below: fewer than 100 frames, which is 5 seconds.
    while (person->GetCurrentHealth() > 0 && frames < 200) {
        Frames(1);
        ++frames;
    }
    EXPECT_LE(person->GetCurrentHealth(), 0);
    EXPECT_LT(frames, 100);
    EXPECT_EQ(Voice()->clip, hit);
}

TEST_F(MeleeTest, NoPunchArmedRunningOrInTheAir) {
    struct Case {
        const char* name;
        bool armed, onGround;
        float forward;
    };
    const Case cases[] = {
        {"armed", true, true, 0}, {"running", false, true, 1.5f}, {"in the air", false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakePuncher();
        // The character would otherwise write its own ground and forward values over the ones this
        // case sets.
        hero->Get<ThirdPersonCharacter>()->SetEnabled(false);
        Animator* anim = hero->Get<Animator>();
        anim->SetBool(anim_param::kIsHoldingWeapon, c.armed);
        anim->SetBool(anim_param::kOnGround, c.onGround);
        anim->SetFloat(anim_param::kForward, c.forward);
        melee->SetMeleeAttackInput(true);
        Frames(20);
        EXPECT_NE(anim->CurrentState(0).name, "Punch1");
        // Reads a member by its name in text, so renaming canAttack means changing this string
        // too. It shows that the attack was refused, not merely that its animation had not started
        // yet.
        EXPECT_FALSE(Field<bool>(*melee, "canAttack"));
        world.DestroyNow(hero);
    }
}

TEST_F(MeleeTest, AnImpactDamagesEveryTargetInReachAndSoundsItsOutcome) {
    MakePuncher();
    Frames(1);
    // Called directly, without input or animation, to test the impact alone. Nobody is in reach
    // yet, so the swoosh clip must be chosen.
    melee->ApplyDamageToTarget(10);
    EXPECT_EQ(Voice()->clip, woosh);

    NPCHealthManager* left = MakePerson({-0.3f, 0, 0.6f}, 100, 0, "Left");
    NPCHealthManager* right = MakePerson({0.3f, 0, 0.6f}, 100, 0, "Right");
    Frames(1);
    melee->ApplyDamageToTarget(10);
    // Both people lose the full 10: the damage is neither shared between them nor stopped at the
    // first one found.
    EXPECT_FLOAT_EQ(left->GetCurrentHealth(), 90);
    EXPECT_FLOAT_EQ(right->GetCurrentHealth(), 90);
    EXPECT_EQ(Voice()->clip, hit);

    // No swoosh clips: a miss replays the last clip.
    world.DestroyNow(&left->sceneObject());
    world.DestroyNow(&right->sceneObject());
    melee->airWooshSounds.clear();
    Frames(1);
    melee->ApplyDamageToTarget(10);
    EXPECT_EQ(Voice()->clip, hit);
}

class LaserTest : public CombatWorld {
  protected:
    SceneObject* hero = nullptr;
    LaserAttack* laser = nullptr;
    PlayerHealthManager* health = nullptr;
    SceneObject* beam = nullptr;
    // Aims the camera, then builds a hero with 10 energy and a laser of 30 damage per second and
    // range 40. It sets the aim itself, so a test that wants another direction must call Aim again
    // afterwards. The final frame lets the components start before the first shot.
    void MakeLaser() {
        Aim({0, 1.6f, -2}, {0, 1, 10});
        hero = MakeHero({0, 0, 0});
        health = hero->Add<PlayerHealthManager>();
        health->maxEnergy = 10;
        health->regainAfterSeconds = 0.5f;
        beam = Template("Beam");
        beam->Add<BeamEffect>();
        laser = hero->Add<LaserAttack>();
        laser->laserPrefab = beam;
        laser->damage = 30;
        laser->range = 40;
        laser->detectableLayers = Mask({0, kVehicle, kHuman, kGround});
        laser->forceToApplyOnObject = 10;
        Frames(1);
    }
    // The input is renewed before each frame and released at the end without stepping the world.
    // The beam is therefore still there when Fire returns after a successful shot, and it goes in
    // the next frame.
    void Fire(int frames, float dt = kDt) {
        for (int i = 0; i < frames; ++i) {
            laser->SetLaserInput(true);
            world.Frame(dt);
        }
        laser->SetLaserInput(false);
    }
};

TEST_F(LaserTest, TheBeamBurnsAPersonAtItsDamagePerSecond) {
    MakeLaser();
    NPCHealthManager* person = MakePerson({0, 0, 8}, 100);
    Frames(1);
    Fire(1, 1.0f / 60);
    // 30 damage per second over 1/60 s is 0.5, so 100 becomes 99.5. The energy cost is 2 per
    // second, or 2/60 for this frame. The 59 frames that follow complete one second and bring the
    // health to 70.
    EXPECT_NEAR(person->GetCurrentHealth(), 99.5f, 1e-3f);
    EXPECT_EQ(Count("Beam"), 1);
    EXPECT_NEAR(health->GetEnergy(), 10 - 2.0f / 60, 1e-4f);
    Fire(59, 1.0f / 60);
    EXPECT_NEAR(person->GetCurrentHealth(), 70, 1e-2f);
    // The hero faces the camera's heading while the beam is on.
    EXPECT_NEAR(math::AngleDiff(hero->transform().euler().y, 0), 0, 1e-3f);
    Frames(1);
    EXPECT_EQ(Count("Beam"), 0);
}

TEST_F(LaserTest, ABeamOnACarsChildColliderPushesStopsAndDamagesTheCar) {
    MakeLaser();
    VehicleHealthManager* car = MakeCar({0, 0, 10});
    SceneObject* door = world.CreateObject("Door", &car->transform());
    door->layer = kVehicle;
    // The beam has to strike this child box first, so the test covers finding the health, body and
    // driving parts on the car above the collider that was hit.
    door->transform().SetLocalPosition({0, 1.2f, -2.3f});  // in front of the body's own box
    door->Add<BoxCollider>()->SetSize({1.8f, 2.2f, 0.2f});
    const DrivingParts d = AddDrivingParts(car->sceneObject());
    Frames(1);
    Fire(10);
    // Ten frames are 0.5 s, which makes at least 15 damage and leaves no more than 85. The small
    // addition allows for rounding.
    EXPECT_LT(car->GetCurrentHealth(), 100 - 30 * 0.5f + 1e-3f);
    EXPECT_FALSE(Field<bool>(*d.parts, "driving"));
    EXPECT_EQ(FieldOf(*d.traffic, "vehicleStatus"), "EmptyOn");
    EXPECT_GT(car->Get<RigidBody>()->velocity().z, 0.1f);  // pushed away from the hero
}

TEST_F(LaserTest, AMissStillCostsEnergyAndAimsAtTheFarEnd) {
    Aim({0, 1.6f, -2}, {0, 30, 10});  // at the sky
    MakeLaser();
    // Repeated because MakeLaser points the camera back at the level target, which would bring the
    // ground into play.
    Aim({0, 1.6f, -2}, {0, 30, 10});
    Fire(5);
    EXPECT_NEAR(health->GetEnergy(), 10 - 2 * 5 * kDt, 1e-4f);
    SceneObject* copy = nullptr;
    // The template and its copy can share the name Beam, so only an active object is taken as the
    // beam being fired.
    for (const auto& o : world.objects())
        if (o && o->name == "Beam" && o->activeInScene()) copy = o.get();
    ASSERT_NE(copy, nullptr);
    // 40 is the laser's range, so this is the point the beam must aim at when nothing is hit. Both
    // directions have length 1, so a distance of 0 between them means they are the same.
    const Vec3 end = cameraObject->transform().LocalToWorldPoint({0, 0, 40});
    const Vec3 toEnd = math::Normalize(end - copy->transform().position());
    EXPECT_NEAR(math::Distance(copy->transform().forward(), toEnd), 0, 1e-3f);
}

TEST_F(LaserTest, NoBeamWhileBusyOrOutOfEnergyAndEnergyComesBack) {
    MakeLaser();
    // Stops the character from overwriting the busy bools set below. One of them at a time must
    // block the beam, and a blocked shot must cost no energy.
    hero->Get<ThirdPersonCharacter>()->SetEnabled(false);
    Animator* anim = hero->Get<Animator>();
    for (const char* busy : {anim_param::kIsSprinting, anim_param::kIsHoldingWeapon,
                             anim_param::kGrapple, anim_param::kIsCrawling}) {
        SCOPED_TRACE(busy);
        anim->SetBool(busy, true);
        Fire(3);
        EXPECT_EQ(Count("Beam"), 0);
        EXPECT_FLOAT_EQ(health->GetEnergy(), 10);
        anim->SetBool(busy, false);
    }
    // At 2 energy per second, 10 lasts 5 seconds or about 100 frames. The other 20 are a full
    // second, longer than the 0.5 s regain wait, and the energy must still not rise above zero
    // while the input is held.
    Fire(120);  // runs the energy out
    EXPECT_LE(health->GetEnergy(), 0);
    EXPECT_EQ(Count("Beam"), 0);
    // Ten seconds without firing cover the wait and the refill, and the energy must end at exactly
    // the maximum.
    Frames(200);
    EXPECT_FLOAT_EQ(health->GetEnergy(), 10);
}

}  // namespace
}  // namespace hc::test
