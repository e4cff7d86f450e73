// Firing guns: the fire interval, ammunition and reloads, projectiles, hits and rockets.
#include "core/AnimatorParams.h"
#include "engine/reflect/TypeBuilder.h"
#include "player/GlidingSystem.h"
#include "tests/support/CombatWorld.h"
#include "weapons/Gun.h"
#include "weapons/Projectiles.h"
#include "weapons/WeaponManager.h"

namespace hc::test {
namespace {

// Drives guns and rockets through simulated frames and checks rounds, spawned bullets, health,
// effects and log lines. MakeGun arms a hero and runs one frame so the components start; a test
// then adjusts the public fields, holds the virtual fire button or sets autoFire, steps frames and
// reads the outcome. A frame lasts 0.05 s unless a test steps the world itself, so waits are
// counted against fire intervals and flight times. Later fixtures reuse this setup for agents that
// aim by themselves, launch rockets directly, or feed the engine faulty weapon data.
class GunTest : public CombatWorld {
  protected:
    SceneObject* hero = nullptr;
    Gun* gun = nullptr;
    SceneObject* bullet = nullptr;  // the projectile template
    Animator* anim = nullptr;

    // A hero holding one gun whose single muzzle points along +Z at 1.3 height.
    void MakeGun(Gun::ShootingMode mode, float fireRate, int mag = 10, int reserve = 20) {
        hero = MakeHero();
        anim = hero->Get<Animator>();
        SceneObject* holder = world.CreateObject("WeaponHolder", &hero->transform());
        holder->transform().SetLocalPosition({0, 1.3f, 0.4f});
        // Takes child index 0 as the bare hand, which puts the gun at index 1, the value used for
        // startWeaponIndices and wm->index below.
        world.CreateObject("Empty", &holder->transform());
        SceneObject* slot = world.CreateObject("Pistol", &holder->transform());
        SceneObject* muzzle = world.CreateObject("Muzzle", &slot->transform());
        // Adds to the holder's 0.4, so shots leave 0.6 in front of the hero. Flight distances in
        // the tests start from there.
        muzzle->transform().SetLocalPosition({0, 0, 0.2f});
        bullet = Template("Bullet");
        auto* body = bullet->Add<RigidBody>();
        body->SetMass(0.05f);
        body->SetUseGravity(false);
        bullet->Add<SphereCollider>()->SetRadius(0.04f);
        bullet->Add<Bullet>();
        gun = slot->Add<Gun>();
        gun->fireButton = "Fire3";
        gun->shootingMode = mode;
        gun->fireRate = fireRate;
        gun->damage = 25;
        gun->force = 2;
        gun->magLimit = 12;
        // The default of 10 is below the limit of 12, so the magazine starts partly filled and one
        // shot leaves 9.
        gun->bulletsInCurrentMag = mag;
        gun->totalBullets = reserve;
        gun->bulletPrefab = bullet;
        gun->shootPoints = {&muzzle->transform()};
        // Acts as a push on the 0.05 mass body: 3 / 0.05 gives 60 units per second.
        gun->bulletSpeed = 3;
        gun->bulletDestroyTime = 2;
        auto* wm = hero->Add<WeaponManager>();
        wm->weaponHolder = &holder->transform();
        wm->startWeaponIndices = {1};
        wm->canSwitch = true;
        // The manager has to start and equip its start indices before index 1 can be selected by
        // Switch.
        Frames(1);
        wm->index = 1;
        wm->Switch();
    }
    // Counts bullets still in the scene, not rounds fired: a bullet that has hit something drops
    // out again. The template does not count, so a gun that has not fired gives 0.
    int Shots() const { return Count("Bullet"); }
    void Trigger(bool down) { input.SetVirtualButton("Fire3", down); }
};

TEST_F(GunTest, ASemiGunFiresOncePerPressAndNotFasterThanItsRate) {
    MakeGun(Gun::ShootingMode::Semi, 0.2f);
    // 5 frames make 0.25 s, past the 0.2 s interval, so the first press is not held back.
    Frames(5);  // the fire counter reaches the rate
    Trigger(true);
    Frames(1);
    Trigger(false);
    Frames(1);
    EXPECT_EQ(Shots(), 1);
    Trigger(true);  // 0.1 s after the first press
    Frames(1);
    Trigger(false);
    Frames(1);
    EXPECT_EQ(Shots(), 1);
    // Confirms the count of bullets from the ammunition side: 10 - 1 = 9, so the second press cost
    // no round either.
    EXPECT_EQ(gun->bulletsInCurrentMag, 9);
}

TEST_F(GunTest, AnAutoGunFiresWhileHeldAtMostOncePerInterval) {
    // With no reserve there is no reload to interrupt the burst, and 12 rounds are enough for one
    // second at 0.1 s per shot.
    MakeGun(Gun::ShootingMode::Auto, 0.1f, 12, 0);
    Trigger(true);
    std::vector<int> shotFrames;
    int last = Shots();
    for (int i = 0; i < 60; ++i) {
        // Steps finer than the usual 0.05 s, at which the interval would be only two frames long.
        // Here 0.1 s is 6 frames, so a shot that comes early shows up.
        world.Frame(1.0f / 60);
        // Bullets live for 2 s and the loop runs for 1 s, so none expires meanwhile and a change
        // in the count marks a shot.
        if (Shots() != last) shotFrames.push_back(i);
        last = Shots();
    }
    // Ten shots would fit exactly, but rounding in the summed frame times can stretch a gap to 7
    // frames, and 60 / 7 still leaves 8.
    ASSERT_GE(shotFrames.size(), 8u);
    for (size_t i = 1; i < shotFrames.size(); ++i) EXPECT_GE(shotFrames[i] - shotFrames[i - 1], 6);
}

TEST_F(GunTest, ReloadFillsTheMagazineFromTheReserve) {
    struct Case {
        int mag, reserve;
        bool asksForReload;
        int magAfter, reserveAfter;
    };
    // A reload moves the smaller of the free space and the reserve: 4/20 has room for 8 and
    // becomes 12/12, while 4/3 can only take 3 and becomes 7/0. Only an empty magazine with a
    // reserve behind it asks for a reload by itself.
    const Case cases[] = {
        {0, 5, true, 5, 0},  {0, 30, true, 12, 18}, {4, 20, false, 12, 12},
        {4, 3, false, 7, 0}, {0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mag << "/" << c.reserve);
        MakeGun(Gun::ShootingMode::Semi, 0.2f, c.mag, c.reserve);
        Frames(2);
        EXPECT_EQ(anim->GetBool(anim_param::kIsReloading), c.asksForReload);
        hero->Get<WeaponManager>()->Reload();
        EXPECT_EQ(gun->bulletsInCurrentMag, c.magAfter);
        EXPECT_EQ(gun->totalBullets, c.reserveAfter);
        EXPECT_FALSE(anim->GetBool(anim_param::kIsReloading));
        // Removes the hero at once, so the next case builds its own without a second one in the
        // scene.
        world.DestroyNow(hero);
    }
}

TEST_F(GunTest, AReloadPlaysTheGunsReloadClip) {
    const auto clip = AudioClip::FromSamples("reload", std::vector<float>(4410, 0.1f));
    // Gives 0 when the world has no audio system. The cast is needed because mixer() is called
    // through a const pointer.
    const auto voices = [&] {
        const AudioSystem* audio = world.GetSystem<AudioSystem>();
        return audio ? const_cast<AudioSystem*>(audio)->mixer().voiceCount() : 0;
    };
    for (const bool withClip : {true, false}) {
        SCOPED_TRACE(withClip ? "with a reload clip" : "without one");
        MakeGun(Gun::ShootingMode::Semi, 0.2f, 0, 30);
        gun->audioSource = gun->sceneObject().Add<AudioSource>();
        if (withClip) gun->reloadClip = clip;
        Frames(2);
        const int voicesBefore = voices();
        // Taken after the gun received the clip, so the gun's own reference is already included
        // and only a new voice can raise the count. Reading it anew in each pass also keeps a
        // voice left from the first pass out of the second result.
        const long usesBefore = clip.use_count();
        hero->Get<WeaponManager>()->Reload();
        EXPECT_EQ(gun->bulletsInCurrentMag, 12);
        EXPECT_EQ(voices(), voicesBefore + (withClip ? 1 : 0));
        // The voice started is the reload clip's.
        EXPECT_EQ(clip.use_count(), usesBefore + (withClip ? 1 : 0));
        world.DestroyNow(hero);
    }
}

TEST_F(GunTest, AnEmptyGunOnlyClicks) {
    MakeGun(Gun::ShootingMode::Auto, 0.1f, 0, 0);
    Trigger(true);
    // Half a second covers five fire intervals, so it is the lack of rounds that stops the gun and
    // not its rate.
    Frames(10);
    EXPECT_EQ(Shots(), 0);
    EXPECT_FALSE(anim->GetBool(anim_param::kIsReloading));
}

TEST_F(GunTest, ABulletDamagesItsTargetAndLeavesTheTargetsOwnEffect) {
    MakeGun(Gun::ShootingMode::Semi, 0.05f);
    gun->bulletSpeed = 2;  // 40 units per second
    SceneObject* sparks = Template("Sparks");
    bullet->Get<Bullet>()->hitImpact = sparks;
    NPCHealthManager* person = MakePerson({0, 0, 6}, 100, 180);
    SceneObject* blood = Template("Blood");
    person->hitImpact = blood;
    Frames(2);
    Trigger(true);
    Frames(1);
    Trigger(false);
    // The target is 5.4 units from the muzzle, about 0.14 s at 40 units per second. The wait is
    // well past that but short of the 2 s lifetime, so a missing bullet means it hit.
    Frames(10);
    // One hit of 25 from 100.
    EXPECT_FLOAT_EQ(person->GetCurrentHealth(), 75);
    EXPECT_EQ(Count("Blood"), 1);
    EXPECT_EQ(Count("Sparks"), 0);
    EXPECT_EQ(Shots(), 0);  // spent

    // A wall has no damage effect of its own: the bullet's impact shows.
    world.DestroyNow(&person->sceneObject());
    Box("Wall", {0, 1, 6}, {4, 4, 0.5f});
    Frames(2);
    Trigger(true);
    Frames(1);
    Trigger(false);
    Frames(10);
    EXPECT_EQ(Count("Sparks"), 1);
}

// A parked car a bullet strikes is damaged but sleeps on, unless the gun pushes what it hits.
TEST_F(GunTest, ABulletWakesWhatItHitsOnlyByTheGunsPush) {
    for (const float force : {0.0f, 2.0f}) {
        MakeGun(Gun::ShootingMode::Semi, 0.05f);
        gun->force = force;
        VehicleHealthManager* car = MakeCar({0, 0, 6});
        auto* body = car->Get<RigidBody>();
        // A body needs time to settle before it sleeps. The loop allows 15 s and stops early, and
        // the assertion after it keeps a car that never settled from spoiling the result.
        for (int i = 0; i < 300 && !body->IsSleeping(); ++i) Frames(1);
        ASSERT_TRUE(body->IsSleeping());
        Trigger(true);
        Frames(1);
        Trigger(false);
        Frames(10);
        // Damage is the same in both passes, which proves the hit landed even where the car stays
        // asleep.
        EXPECT_FLOAT_EQ(car->GetCurrentHealth(), 75) << "force " << force;
        EXPECT_EQ(Shots(), 0);
        EXPECT_EQ(body->IsSleeping(), force == 0) << "force " << force;
        world.DestroyNow(&car->sceneObject());
        world.DestroyNow(hero);
        Frames(1);
    }
}

TEST_F(GunTest, AGunWithoutProjectileOrMuzzleSaysSoAndNeverFires) {
    // Has to exist before MakeGun, because the gun's warnings come out while it starts there.
    Log::Capture log;
    MakeGun(Gun::ShootingMode::Auto, 0);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Gun.fireRate is 0"), 1);
    SceneObject* slot = &gun->sceneObject();
    // Destroys only the component and keeps its slot for the replacement. gun must not be used
    // after this; the rest goes through broken.
    world.DestroyNow(gun);
    auto* broken = slot->Add<Gun>();
    broken->fireButton = "Fire3";
    broken->bulletsInCurrentMag = 5;
    Frames(1);
    EXPECT_EQ(log.Count(LogLevel::Error, "No Bullet or ShootPoint found!"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Gun.bulletPrefab or Gun.shootPoints is empty"), 1);
    Trigger(true);
    Frames(5);
    // Rounds are compared because there is no bullet to count: a gun that cannot shoot must not
    // spend ammunition either.
    EXPECT_EQ(broken->bulletsInCurrentMag, 5);
}

// A street agent's gun fires by itself and keeps its muzzle, its aim IK and its body on the hero.
TEST_F(GunTest, AnAgentsGunAimsAtTheHeroAndFiresByItself) {
    SceneObject* target = MakeHero({6, 0, 8});
    MakeGun(Gun::ShootingMode::Semi, 0.2f);
    // The gun found the first hero tagged "Player" at start: the target, made first.
    hero->Get<ThirdPersonCharacter>()->SetEnabled(false);
    hero->Get<ThirdPersonUserControl>()->SetEnabled(false);
    auto* ik = hero->Add<IK>();
    // Placed at the scene root, away from the hero, so it reaches the chest only if the gun moves
    // it there.
    SceneObject* aim = world.CreateObject("Aim");
    gun->aimCorrector = &aim->transform();
    gun->aimTowardsPlayer = true;
    gun->autoFire = true;
    Frames(10);
    EXPECT_GE(Shots(), 1);
    // Read after the frames, since the target's own scripts are still running and may have moved
    // it a little.
    const Vec3 chest = target->transform().position() + Vec3{0, 1.5f, 0};
    EXPECT_NEAR(math::Distance(aim->transform().position(), chest), 0, 1e-3f);
    EXPECT_EQ(ik->lookAtTransform.get(), &aim->transform());
    // The expected yaw is atan2(6, 8), about 36.9 degrees. AngleDiff keeps the comparison right
    // across the 360 degree wrap.
    EXPECT_NEAR(math::AngleDiff(hero->transform().euler().y, YawToward({0, 0, 0}, {6, 0, 8})), 0,
                0.5f);
}

// An agent's gun holds its fire while a living person stands between it and the hero; a dead one,
// a person beside the line or a car in it does not stop it.
struct LineOfFireCase {
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    Vec3 at;      // what stands there, between the shooter at the origin and the hero at z 10
    bool person;  // a person (else a parked car)
    // Read only for a person; the car's row sets it without effect.
    bool alive;
    bool fires;
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const LineOfFireCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds only the parameter interface, because GunTest already derives from testing::Test and
// TestWithParam would bring in a second copy.
class AgentLineOfFireTest : public GunTest, public ::testing::WithParamInterface<LineOfFireCase> {};

TEST_P(AgentLineOfFireTest, AnAgentsGunDoesNotShootThroughAnotherPerson) {
    const LineOfFireCase& c = GetParam();
    // Made before the shooter, since the gun aims at the first hero tagged "Player" that it finds
    // when it starts.
    SceneObject* target = MakeHero({0, 0, 10});
    target->Get<ThirdPersonCharacter>()->SetEnabled(false);
    target->Get<ThirdPersonUserControl>()->SetEnabled(false);
    if (c.person) {
        NPCHealthManager* p = MakePerson(c.at, 100);
        // Kinematic, so neither physics nor a hit can shift the person out of the tested position.
        p->Get<RigidBody>()->SetKinematic(true);
        // Lets the person start before the damage arrives; 100 then uses up all of its health.
        Frames(1);
        if (!c.alive) p->GetDamage(100, nullptr);
    } else {
        MakeCar(c.at, 1e6f)->Get<RigidBody>()->SetKinematic(true);
    }
    MakeGun(Gun::ShootingMode::Semi, 0.2f);
    hero->Get<ThirdPersonCharacter>()->SetEnabled(false);
    hero->Get<ThirdPersonUserControl>()->SetEnabled(false);
    hero->Add<IK>();
    gun->aimCorrector = &world.CreateObject("Aim")->transform();
    gun->aimTowardsPlayer = true;
    gun->autoFire = true;
    Frames(10);
    // Looks at the magazine, which starts at 10, because a bullet that hits the car or the hero
    // may already be gone.
    EXPECT_EQ(gun->bulletsInCurrentMag < 10, c.fires);
}

INSTANTIATE_TEST_SUITE_P(
    Weapons, AgentLineOfFireTest,
    ::testing::Values(LineOfFireCase{"PersonInTheLine", {0, 0, 5}, true, true, false},
                      LineOfFireCase{"PersonByTheHero", {0.2f, 0, 8.6f}, true, true, false},
                      LineOfFireCase{"DeadPersonInTheLine", {0, 0, 5}, true, false, true},
                      LineOfFireCase{"PersonBesideTheLine", {2.5f, 0, 5}, true, true, true},
                      LineOfFireCase{"CarInTheLine", {0, 0, 5}, false, true, true}),
    [](const ::testing::TestParamInfo<LineOfFireCase>& i) { return std::string(i.param.name); });

class RocketTest : public CombatWorld {
  protected:
    // Builds a rocket at rest, lets it start for one frame, then launches it. The result points
    // into an object that goes away when the rocket explodes, so hold it in a Ref if it is needed
    // afterwards.
    WarheadRPG* Rocket(Vec3 at, Vec3 velocity, float lifetime) {
        SceneObject* r = world.CreateObject("Rocket");
        r->transform().SetPosition(at);
        auto* body = r->Add<RigidBody>();
        body->SetUseGravity(false);
        body->SetMass(2);
        r->Add<SphereCollider>()->SetRadius(0.1f);
        auto* w = r->Add<WarheadRPG>();
        w->damage = 100;
        w->explosionRadius = 5;
        w->explosionForce = 60;
        w->explosionEffect = Template("Blast");
        Frames(1);
        body->SetVelocity(velocity);
        // The lifetime begins here, after the start frame, so the flight covers velocity times
        // lifetime.
        world.Destroy(r, lifetime);
        return w;
    }
};

TEST_F(RocketTest, ARocketKillsEveryoneInItsRadiusAndPushesBodies) {
    NPCHealthManager* a = MakePerson({-0.4f, 0, 6}, 100, 0, "A");
    NPCHealthManager* b = MakePerson({0.4f, 0, 6}, 100, 0, "B");
    NPCHealthManager* far = MakePerson({0, 0, 14}, 100, 0, "Far");
    SceneObject* crate = Box("Crate", {2, 0.5f, 5}, {1, 1, 1}, 0, 20);
    // At 20 units per second it reaches the pair at z 6 in 0.3 s, within the 10 frames below. The
    // 5 s lifetime is never reached, so the blast must come from the hit.
    Rocket({0, 1, 0}, {0, 0, 20}, 5);
    Frames(10);
    EXPECT_LE(a->GetCurrentHealth(), 0);
    EXPECT_LE(b->GetCurrentHealth(), 0);
    // Stands 8 units behind the pair, outside the radius of 5.
    EXPECT_FLOAT_EQ(far->GetCurrentHealth(), 100);
    EXPECT_GT(math::Distance(crate->transform().position(), {2, 0.5f, 5}), 0.3f);
    EXPECT_EQ(Count("Blast"), 1);
}

TEST_F(RocketTest, ARocketThatHitsNothingExplodesAtTheEndOfItsLifetime) {
    NPCHealthManager* near = MakePerson({3, 0, 4}, 100);
    // Flies 10 * 0.4 = 4 units and ends at about (0, 1, 4), some 3 units to the side of the
    // person: no contact, but inside the blast radius.
    WarheadRPG* w = Rocket({0, 1, 0}, {0, 0, 10}, 0.4f);
    // A Ref turns empty once its object is destroyed, which makes the check after the frames
    // possible.
    Ref<WarheadRPG> rocket = w;
    Frames(12);
    EXPECT_FALSE(rocket);
    EXPECT_EQ(Count("Blast"), 1);
    EXPECT_LE(near->GetCurrentHealth(), 0);
}

}  // namespace
}  // namespace hc::test

namespace hc::test {
namespace {

class BadWeaponDataTest : public CombatWorld {};

// A scene naming a template that does not exist fails its load with one line naming the file,
// the place and the expectation.
TEST_F(BadWeaponDataTest, AMissingEffectTemplateFailsTheLoadWithOneClearLine) {
    const json scene = json::parse(R"({ "name": "Range", "objects": [
        { "name": "Gun", "components": [
            { "type": "Gun", "muzzleFlash": { "template": "templates/no_such_flash.json" } } ] } ] })");
    // The scene comes from memory; the second argument is the name the error has to quote.
    const LoadResult r = world.scenes().LoadSceneFromJson(scene, "range.json");
    // Stops the test here if it fails, because errors[0] is read next.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("range.json: /objects/0/components/0/muzzleFlash"),
              std::string::npos)
        << r.errors[0];
    EXPECT_NE(r.errors[0].find("no_such_flash.json"), std::string::npos) << r.errors[0];
}

TEST_F(BadWeaponDataTest, NegativeDamageWarnsAndHealsNobody) {
    Log::Capture log;
    NPCHealthManager* person = MakePerson({0, 0, 3}, 100);
    SceneObject* range = world.CreateObject("Range");
    SceneObject* muzzle = world.CreateObject("Muzzle", &range->transform());
    muzzle->transform().SetPosition({0, 1, 0});
    SceneObject* shot = Template("Shot");
    shot->Add<RigidBody>()->SetUseGravity(false);
    shot->Add<SphereCollider>()->SetRadius(0.05f);
    shot->Add<Bullet>();
    auto* gun = range->Add<Gun>();
    gun->autoFire = true;
    gun->damage = -40;
    gun->fireRate = 0.5f;
    // A single round, so an empty magazine at the end proves the shot was made.
    gun->bulletsInCurrentMag = 1;
    gun->bulletPrefab = shot;
    gun->shootPoints = {&muzzle->transform()};
    gun->bulletSpeed = 1;
    gun->bulletDestroyTime = 2;
    Frames(30);
    EXPECT_EQ(log.Count(LogLevel::Warning, "/Range: Gun.damage is negative (-40)"), 1);
    // Subtracting -40 as it stands would have raised 100 to 140.
    EXPECT_FLOAT_EQ(person->GetCurrentHealth(), 100);
    EXPECT_EQ(gun->bulletsInCurrentMag, 0);  // it did fire
}

}  // namespace
}  // namespace hc::test
