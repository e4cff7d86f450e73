// Street agents and pedestrians: the start-up decision, the chase, fists and gun, fleeing,
// steering round walls, walking the navigation mesh, pausing, and dying as a ragdoll once.
#include <cmath>

#include "city/AIAgent.h"
#include "city/AIBehaviour.h"
#include "city/AICharacterControl.h"
#include "city/police_animation_set.h"
#include "core/AnimatorParams.h"
#include "core/KillReport.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/ProjectSettings.h"
#include "player/MeleeCombatSystem.h"
#include "tests/support/CombatWorld.h"
#include "weapons/Gun.h"
#include "weapons/WeaponManager.h"

namespace hc::test {
namespace {

// Assembles people from the game's own components, steps frames and checks how the parts act
// together. MakeAgent turns a Person into an inactive object, adds and fills in the components,
// and wakes it last, so the start decision sees the final values. The tests then set a state or
// move the hero, call Frames and read back fields and animator values. People with AIAgent steer
// by rays, while the others follow a navigation mesh, which MakeNavFloor supplies. Tests that
// build people inside a case loop destroy them before the next round, so one case cannot disturb
// another.
class AgentKillCounter : public Component, public IKillReport {
    HC_TYPE(AgentKillCounter)
  public:
    int people = 0;
    static void Reflect(TypeBuilder<AgentKillCounter>& b) { b.Base<Component>(); }
    void PersonKilled(SceneObject&) override { ++people; }
    void VehicleDestroyed(SceneObject&) override {}
};

// How a test person is put together.
struct Person {
    // At 10 the person always turns out aggressive and at 0 never. The tests use only these two
    // ends here and in armed, so no result hangs on a random draw.
    int aggression = 10;  // tenths
    int armed = 0;        // tenths
    // Passed to the brain as minDistanceForWeaponAttack. It is also where an unarmed chaser on
    // steering rays stops, so it matters without a gun too.
    float weaponDistance = 20;
    float meleeDistance = 2;
    bool steering = true;   // AIAgent; otherwise a pedestrian on the navigation mesh
    // Needed wherever a test calls GetDamage or expects a kill report; without it the person has
    // no health to lose.
    bool health = false;    // NPCHealthManager
    float navSpeed = 1.5f;  // the pedestrian's agent, m/s
};

// The static helpers dereference what Get returns without a check, so they may be used only on
// people that carry the component, as those from MakeAgent do.
class StreetAgentsTest : public CombatWorld {
  protected:
    AgentKillCounter* kills = nullptr;
    // One template shared by every pistol that MakeAgent builds, so it must exist before the first
    // person is made.
    SceneObject* bullet = nullptr;

    void SetUp() override {
        CombatWorld::SetUp();
        // Looks the test's own component type up in the registry before the first one is added
        // below.
        TypeRegistry::Get().Of<AgentKillCounter>();
        kills = world.CreateObject("WantedLevel")->Add<AgentKillCounter>();
        bullet = Template("Bullet");
        bullet->Add<RigidBody>()->SetMass(0.05f);
    }

    // A person on the human layer at `pos` facing `yaw`, woken only once every part is there.
    // The weapon manager comes before the behaviour on purpose: the decision must still reach it.
    SceneObject* MakeAgent(Vec3 pos, float yaw, const Person& person,
                           const std::string& name = "Agent") {
        SceneObject* p = PersonBody(name, pos, yaw);
        // Put to sleep before any component is added, so that none of them starts with default
        // values or without its neighbours.
        p->SetActive(false);
        p->Get<Animator>()->applyRootMotion = true;
        p->Add<ThirdPersonCharacter>();
        auto* melee = p->Add<MeleeCombatSystem>();
        melee->waitForNextCombo = 0.3f;
        melee->detectionRadius = 0.8f;
        // Fists look for the player's layer only, so agents standing close together do not count
        // as targets.
        melee->detectableLayers = Mask({kPlayer});

        SceneObject* holder = world.CreateObject("WeaponHolder", &p->transform());
        holder->transform().SetLocalPosition({0.28f, 1.3f, 0.35f});
        // The order of the holder's children gives the weapon index: this bare slot is 0 and the
        // pistol below is 1. The tests check index and slot name against that order, so a new
        // child belongs after them.
        world.CreateObject("Empty", &holder->transform());
        SceneObject* pistol = world.CreateObject("Pistol", &holder->transform());
        SceneObject* muzzle = world.CreateObject("Muzzle", &pistol->transform());
        muzzle->transform().SetLocalPosition({0, 0, 0.2f});
        SceneObject* aim = world.CreateObject("Aim", &pistol->transform());
        auto* gun = pistol->Add<Gun>();
        gun->autoFire = true;
        gun->aimTowardsPlayer = true;
        gun->weaponName = "Pistol";
        gun->fireRate = 0.25f;
        gun->magLimit = 50;
        // The magazine starts full at 50, so any count below 50 later proves that a shot was
        // fired.
        gun->bulletsInCurrentMag = 50;
        gun->bulletPrefab = bullet;
        gun->shootPoints = {&muzzle->transform()};
        gun->aimCorrector = &aim->transform();
        gun->bulletSpeed = 1;
        gun->bulletDestroyTime = 0.5f;
        auto* wm = p->Add<WeaponManager>();
        wm->weaponHolder = &holder->transform();

        auto* brain = p->Add<AIBehaviour>();
        brain->aggressionProbability = person.aggression;
        brain->armedProbability = person.armed;
        brain->minDistanceForWeaponAttack = person.weaponDistance;
        brain->minDistanceForMeleeAttack = person.meleeDistance;
        if (person.health) {
            auto* h = p->Add<NPCHealthManager>();
            h->maxHealth = 100;
            h->root = &p->transform();
        }
        if (person.steering) {
            auto* steer = p->Add<AIAgent>();
            // The wall test is worked out from these values: at 40 degrees a 2 m ray reaches 2 *
            // sin 40 = 1.29 m sideways, at 20 degrees only 0.68 m. Changing length or angle means
            // placing its walls anew.
            steer->rayLength = 2;
            steer->maxAngle = 40;
            // Only things on layer 0 deflect the person.
            steer->detectableLayers = Mask({0});
            steer->turnSpeed = 90;
        } else {
            p->Add<AICharacterControl>();
            // The navigation agent sits on a child object, so tests must look it up with
            // FindInChildren; Get on the person would not find it.
            auto* nav = world.CreateObject("NavAgent", &p->transform())->Add<NavMeshAgent>();
            nav->speed = person.navSpeed;
            // Equal to the agentRadius MakeNavFloor builds with, so the mesh edge lies just where
            // this agent still fits.
            nav->radius = 0.3f;
        }
        // From here the components can start. The brain already holds the chances and distances
        // from the Person, and the weapon holder already has both slots.
        p->SetActive(true);
        return p;
    }

    // A walkable 30 x 30 m square around the origin, built at once from its own box.
    void MakeNavFloor(bool buildNow = true) {
        SceneObject* floor = world.CreateObject("NavFloor");
        // Kept inactive until the collider and the builder's settings are in place, because
        // OnCreate would otherwise build too early.
        floor->SetActive(false);
        floor->layer = kGround;
        // A box 1 m high centred at -0.5 has its top at y = 0, the height at which the people are
        // placed.
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->Add<BoxCollider>()->SetSize({30, 1, 30});
        auto* builder = floor->Add<NavMeshBuilder>();
        // Without the cache the mesh comes from this box each time and not from an earlier run.
        builder->useCache = false;
        // The mesh is drawn in by this radius on each side, which leaves 30 - 2 * 0.3 = 29.4 m of
        // walkable width.
        builder->agentRadius = 0.3f;
        builder->buildAt = buildNow ? NavBuildTime::OnCreate : NavBuildTime::Manual;
        floor->SetActive(true);
    }

    static AIBehaviour& Brain(SceneObject* p) { return *p->Get<AIBehaviour>(); }
    static WeaponManager& Weapons(SceneObject* p) { return *p->Get<WeaponManager>(); }
    // Gives an empty name when no slot is current, so a comparison with "Empty" or "Pistol" fails
    // cleanly instead of dereferencing null.
    static std::string Shown(SceneObject* p) {
        SceneObject* s = Weapons(p).CurrentSlot();
        return s ? s->name : "";
    }
    static bool Punching(SceneObject* p) {
        // Reads the field by its name as text, so renaming attack in MeleeCombatSystem breaks this
        // at run time and not at compile time.
        return Field<bool>(*p->Get<MeleeCombatSystem>(), "attack");
    }
    static float Apart(SceneObject* a, SceneObject* b) {
        return math::Distance(a->transform().position(), b->transform().position());
    }
    // Leaves height out, for checks where only the distance over the ground matters.
    static float FlatApart(SceneObject* a, SceneObject* b) {
        Vec3 d = a->transform().position() - b->transform().position();
        d.y = 0;
        return math::Magnitude(d);
    }
};

// Twelve people per case make it very unlikely that a decision left to chance would pass as a
// certain one.
TEST_F(StreetAgentsTest, TheStartDecisionFollowsTheProbabilityEdges) {
    struct Case {
        int aggression, armed;
        AgentBehaviour behaviour;
        bool gun;
    };
    // The first row shows that aggression comes first: a normal person gets no gun even with armed
    // at 10.
    const Case cases[] = {{0, 10, AgentBehaviour::Normal, false},
                          {10, 10, AgentBehaviour::Aggressive, true},
                          {10, 0, AgentBehaviour::Aggressive, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.aggression << "/" << c.armed);
        std::vector<SceneObject*> people;
        Person person;
        person.aggression = c.aggression;
        person.armed = c.armed;
        for (int i = 0; i < 12; ++i) people.push_back(MakeAgent({i * 3.0f, 0, 20}, 0, person));
        Frames(1);
        for (SceneObject* p : people) {
            EXPECT_EQ(Brain(p).agentBehaviour, c.behaviour);
            // The brain passes its decision on through this flag. The manager then holds two
            // slots, the bare one and the pistol, or only the bare one.
            EXPECT_EQ(Weapons(p).setectRandomWeaponOnStart, c.gun);
            // The weapon manager started after the decision, whatever the component order.
            EXPECT_EQ(Weapons(p).equippedWeapons.size(), c.gun ? 2u : 1u);
            EXPECT_EQ(Brain(p).armed(), c.gun);
            world.DestroyNow(p);
        }
    }
}

// Uses the default distances of 20 and 2. The hero starts 30 m away, so the officer has to run
// first, then shoot from just under 20 m, and punch once the hero is 1.5 m away.
TEST_F(StreetAgentsTest, AnArmedOfficerChasesShootsWithinRangeAndPunchesUpClose) {
    SceneObject* hero = MakeHero({0, 0, 30});
    Person person;
    person.armed = 10;
    SceneObject* cop = MakeAgent({0, 0, 0}, 0, person, "Officer");
    Brain(cop).agentCurrentState = AgentState::Insane;  // as the wanted level sends them
    Gun* gun = cop->transform().Find("WeaponHolder/Pistol")->sceneObject().Get<Gun>();
    Frames(1);
    // One frame is enough for Insane to fall back to RunTowards, because the hero is still beyond
    // weapon range.
    EXPECT_EQ(Brain(cop).agentCurrentState, AgentState::RunTowards);

    // A negative value means that range has not been reached; the loop stops at the first frame in
    // which the state is Insane again.
    float insaneAt = -1;
    for (int i = 0; i < 200 && insaneAt < 0; ++i) {
        Frames(1);
        const float d = Apart(cop, hero);
        if (Brain(cop).agentCurrentState == AgentState::Insane) {
            insaneAt = d;
        } else {
            EXPECT_EQ(Shown(cop), "Empty");
            // The chase must not run on past the 20 m range. The 1 m of slack covers the ground
            // gained in a frame.
            EXPECT_GT(d, 19.0f);
        }
    }
    ASSERT_GT(insaneAt, 0) << "never came within range";
    EXPECT_LT(insaneAt, 20.0f);
    // Gives the officer time to draw and fire before the weapon, the animator flag and the
    // magazine are read.
    Frames(10);
    EXPECT_EQ(Weapons(cop).index, 1);
    EXPECT_EQ(Shown(cop), "Pistol");
    EXPECT_TRUE(cop->Get<Animator>()->GetBool(anim_param::kIsHoldingWeapon));
    EXPECT_LT(gun->bulletsInCurrentMag, 50);
    EXPECT_FALSE(Punching(cop));
    const Vec3 standing = cop->transform().position();
    Frames(20);
    EXPECT_LT(math::Distance(cop->transform().position(), standing), 0.5f);  // shoots, not walks

    // The hero steps up to 1.5 units: fists, the gun put away.
    const Vec3 copAt = cop->transform().position();
    // 1.5 m lies inside the melee distance of 2, and straight ahead, so no turn is needed before
    // the punch.
    hero->transform().SetPosition(copAt + cop->transform().forward() * 1.5f);
    Frames(2);
    EXPECT_EQ(Brain(cop).agentCurrentState, AgentState::Insane);
    EXPECT_TRUE(Punching(cop));
    EXPECT_EQ(Weapons(cop).index, 0);
    EXPECT_EQ(Shown(cop), "Empty");
    EXPECT_FALSE(cop->Get<Animator>()->GetBool(anim_param::kIsHoldingWeapon));
}

// Without a gun the officer still halts at weapon range, but the state stays RunTowards, so
// standing still must not be read from the state. Only the melee distance brings Insane and the
// fists.
TEST_F(StreetAgentsTest, AnUnarmedOfficerStopsAtWeaponRangeAndPunchesOnlyWhenTheHeroComesClose) {
    SceneObject* hero = MakeHero({0, 0, 30});
    SceneObject* cop = MakeAgent({0, 0, 0}, 0, Person{}, "Officer");
    Brain(cop).agentCurrentState = AgentState::Insane;
    Frames(140);
    const Vec3 stopped = cop->transform().position();
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        EXPECT_EQ(Brain(cop).agentCurrentState, AgentState::RunTowards);
        EXPECT_FALSE(Punching(cop));
        EXPECT_EQ(Shown(cop), "Empty");
    }
    EXPECT_LT(math::Distance(cop->transform().position(), stopped), 0.2f);
    EXPECT_LE(Apart(cop, hero), 20.0f);
    // Together with the check above this pins the halt to between 18 and 20 m, so neither stopping
    // far too early nor creeping closer passes.
    EXPECT_GT(Apart(cop, hero), 18.0f);

    hero->transform().SetPosition(cop->transform().position() + cop->transform().forward() * 1.5f);
    Frames(2);
    EXPECT_EQ(Brain(cop).agentCurrentState, AgentState::Insane);
    EXPECT_TRUE(Punching(cop));
}

TEST_F(StreetAgentsTest, ANormalPersonRunsOrWalksStraightAwayAndNeverAttacks) {
    struct Case {
        bool setInsane;
        float maxForward;  // the animator's "Forward": halved while walking
        float minForward;
    };
    // Running peaks near 1 and walking near 0.5. The running minimum of 0.6 lies above the walking
    // maximum of 0.51, so one gait cannot pass for the other.
    const Case cases[] = {{true, 1.01f, 0.6f}, {false, 0.51f, 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setInsane);
        SceneObject* hero = MakeHero({0, 0, 3});
        Person person;
        person.aggression = 0;
        // The hero stands 3 m away, so an aggressive person would punch from the first frames;
        // only the normal behaviour holds the fists back.
        person.meleeDistance = 5;  // the hero starts well within reach
        SceneObject* p = MakeAgent({0, 0, 0}, 0, person, "Passer");
        if (c.setInsane) Brain(p).UpdateAgentState(false);
        // The state is compared with itself after the 80 frames: a normal person keeps whatever
        // state it was given.
        const AgentState state = Brain(p).agentCurrentState;
        float forward = 0;
        for (int i = 0; i < 80; ++i) {
            Frames(1);
            EXPECT_FALSE(Punching(p));
            EXPECT_EQ(Shown(p), "Empty");
            // Keeps the peak, so a single running frame in the walking case breaks the upper
            // limit.
            forward = std::max(forward, p->Get<Animator>()->GetFloat(anim_param::kForward));
        }
        EXPECT_EQ(Brain(p).agentCurrentState, state);
        EXPECT_GT(FlatApart(p, hero), 6.0f);
        EXPECT_LT(std::abs(p->transform().position().x), 1.0f);  // straight away along -Z
        EXPECT_LE(forward, c.maxForward);
        EXPECT_GE(forward, c.minForward);
        world.DestroyNow(p);
        // The hero goes as well, since the next case makes its own and two would leave the target
        // unclear.
        world.DestroyNow(hero);
    }
}

TEST_F(StreetAgentsTest, SideAndFrontRaysTurnThePersonAwayFromWalls) {
    // Walls beside and ahead of a person at the origin facing +Z, inside the 2 m side rays at
    // 40 degrees but clear of the inner 20 degree rays.
    struct Wall {
        Vec3 centre, size;
    };
    // The wall's inner face is at x = -0.9. The 40 degree ray reaches 1.29 m sideways and hits it,
    // while the 20 degree ray ends at 0.68 m and misses.
    const Wall left{{-1.0f, 1, 1}, {0.2f, 2, 4}};
    const Wall right{{1.0f, 1, 1}, {0.2f, 2, 4}};
    // The near face is at z = 2.3. The 40 degree rays end at about z = 1.53, so they cannot touch
    // this wall and only the look ahead can.
    const Wall ahead{{0, 1, 2.4f}, {0.6f, 2, 0.2f}};
    struct Case {
        const char* name;
        std::vector<Wall> walls;
        float turn;  // sign of the yaw change
    };
    // A positive turn is to the right. A wall on one side turns the person to the other, a wall
    // ahead alone turns it left, a left wall as well makes that right, and walls on both sides
    // cancel out.
    const std::vector<Case> cases = {{"none", {}, 0},
                                     {"left", {left}, 1},
                                     {"right", {right}, -1},
                                     {"ahead", {ahead}, -1},
                                     {"left and ahead", {left, ahead}, 1},
                                     {"boxed in", {left, ahead, right}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SceneObject*> made;
        for (const Wall& w : c.walls) made.push_back(Box("Wall", w.centre, w.size));
        SceneObject* p = MakeAgent({0, 0, 0}, 0, Person{});
        made.push_back(p);
        Frames(1);
        // Taken as a signed difference, so a small left turn reads as -1 and not as 359.
        const float yaw = math::AngleDiff(0, p->transform().euler().y);
        // Only one frame has run, so the whole change is one step at turnSpeed 90.
        EXPECT_NEAR(yaw, c.turn * 90 * kDt, 1e-3f);
        for (SceneObject* o : made) world.DestroyNow(o);
    }

    // The left wall alone: right turns at 90 degrees per second until the outer left ray clears
    // (about 13 degrees), then no more.
    SceneObject* wall = Box("Wall", left.centre, left.size);
    SceneObject* p = MakeAgent({0, 0, 0}, 0, Person{});
    Frames(20);
    const float yaw = math::AngleDiff(0, p->transform().euler().y);
    EXPECT_GT(yaw, 13.0f);
    // The outer ray is blocked while 2 * sin(40 - yaw) is more than 0.9, which ends at a yaw of
    // about 13.3 degrees. The turn may overshoot that by up to one frame's step.
    EXPECT_LT(yaw, 13.5f + 90 * kDt);
    EXPECT_FALSE(p->Get<AIAgent>()->leftHit());
    world.DestroyNow(wall);
    world.DestroyNow(p);
}

TEST_F(StreetAgentsTest, DirectionFormAngleAddsTheAngleToTheYaw) {
    struct Case {
        float yaw, angle;
        Vec3 expected;
    };
    // Angles grow to the right, from +Z towards +X. In the last row 180 + 45 = 225 degrees, whose
    // sine and cosine are both -0.7071.
    const Case cases[] = {{0, 0, {0, 0, 1}},
                          {0, 90, {1, 0, 0}},
                          {90, -90, {0, 0, 1}},
                          {180, 45, {-0.7071f, 0, -0.7071f}}};
    // No frame runs in this test, so the yaw is exactly what SetEuler gives and steering cannot
    // alter it.
    SceneObject* p = MakeAgent({0, 0, 0}, 0, Person{});
    for (const Case& c : cases) {
        p->transform().SetEuler({0, c.yaw, 0});
        const Vec3 d = p->Get<AIAgent>()->DirectionFormAngle(c.angle);
        EXPECT_NEAR(d.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(d.y, 0, 1e-6f);
        EXPECT_NEAR(d.z, c.expected.z, 1e-4f);
    }
}

// Walks through three ways to be hurt and checks both sides of the limit: a contact at exactly 10
// is survived, 10.01 kills.
TEST_F(StreetAgentsTest, APedestrianDiesOnceAsARagdollHoweverItIsKilled) {
    enum class How { Punched, Contact, Driven };
    struct Case {
        const char* name;
        How how;
        float speed;
        bool dies;
    };
    const Case cases[] = {{"punched", How::Punched, 0, true},
                          {"touched at exactly 10", How::Contact, 10, false},
                          {"touched just above 10", How::Contact, 10.01f, true},
                          {"driven into at 14", How::Driven, 14, true},
                          {"driven into at 8", How::Driven, 8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter outlives the cases, so it is cleared here for the check of exactly one
        // report.
        kills->people = 0;
        Person person;
        person.aggression = 0;
        person.steering = false;
        person.health = true;
        SceneObject* p = MakeAgent({0, 0, 0}, 0, person, "Pedestrian");
        p->SetTag("Human");
        p->Add<HumanoidModel>();
        p->Add<RagdollController>();
        auto* health = p->Get<NPCHealthManager>();
        // The box is 3 m long and centred at z = -4, so its front is 2.5 m behind the person. At
        // 14 m/s it gets there in under 0.2 s.
        SceneObject* car = Box("Car", {0, 0.9f, -4}, {1.8f, 1.2f, 3}, kVehicle, 1200);
        car->SetTag("Vehicle");
        Frames(2);
        switch (c.how) {
            case How::Punched:
                // 150 is more than the 100 health, so one blow is enough.
                health->GetDamage(150, &car->transform());
                break;
            case How::Contact: {
                // Both listeners hear the same contact, as the physics delivers it.
                car->Get<RigidBody>()->SetVelocity({0, 0, c.speed});
                Contact contact;
                contact.collider = car->Get<BoxCollider>();
                contact.rigidbody = car->Get<RigidBody>();
                contact.transform = &car->transform();
                contact.sceneObject = car;
                // The contact reaches the walking control first and the health second. Either may
                // act on it, yet only one death may follow.
                p->Get<AICharacterControl>()->OnContactBegin(contact);
                health->OnContactBegin(contact);
                // Stops the car, so that no real collision during the frames below adds to the
                // contact made by hand.
                car->Get<RigidBody>()->SetVelocity({0, 0, 0});
                break;
            }
            case How::Driven:
                car->Get<RigidBody>()->SetVelocity({0, 0, c.speed});
                break;
        }
        Frames(12);
        EXPECT_EQ(health->GetCurrentHealth() <= 0, c.dies);
        // A value of 2 would mean that the same death was reported twice.
        EXPECT_EQ(kills->people, c.dies ? 1 : 0);
        EXPECT_EQ(p->Get<RagdollController>()->released(), c.dies);
        // Death removes the walking control and the navigation agent altogether, while
        // ThirdPersonCharacter stays on the object and is only switched off. Code that keeps
        // pointers to the first two must allow for that.
        EXPECT_EQ(p->Get<AICharacterControl>() == nullptr, c.dies);
        EXPECT_EQ(p->FindInChildren<NavMeshAgent>(true) == nullptr, c.dies);
        EXPECT_EQ(p->Get<ThirdPersonCharacter>()->enabled(), !c.dies);
        // As a trigger the capsule no longer pushes against anything, which leaves contact to the
        // ragdoll.
        EXPECT_EQ(p->Get<CapsuleCollider>()->isTrigger(), c.dies);
        world.DestroyNow(p);
        world.DestroyNow(car);
    }
}

TEST_F(StreetAgentsTest, AHostilePedestrianStopsAtGunRangeArmedAndCloseUpUnarmed) {
    struct Case {
        int armed;
        float stop;               // the agent's stopping distance once there
        float nearest, farthest;  // where the pedestrian ends up from the hero
    };
    // With a gun the stopping distance is the weapon distance of 6. Without one it is 0.2, and the
    // pedestrian ends up about a body's width from the hero.
    const Case cases[] = {{10, 6, 4.0f, 6.5f}, {0, 0.2f, 0.4f, 1.2f}};
    MakeNavFloor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.armed);
        SceneObject* hero = MakeHero({0, 0, 10});
        Person person;
        person.armed = c.armed;
        person.weaponDistance = 6;
        person.meleeDistance = 1;
        person.steering = false;
        SceneObject* p = MakeAgent({0, 0, -10}, 0, person, "Pedestrian");
        Brain(p).agentCurrentState = AgentState::RunTowards;
        Frames(200);
        auto* nav = p->FindInChildren<NavMeshAgent>();
        // The brain sets this flag when it takes over the walking, so that the pedestrian heads
        // for the hero and does not wander.
        EXPECT_TRUE(p->Get<AICharacterControl>()->handledByExternalScript);
        EXPECT_FLOAT_EQ(nav->stoppingDistance, c.stop);
        const Vec3 at = p->transform().position();
        Frames(20);
        // Twenty more frames with hardly any movement show that the pedestrian has settled and was
        // not just passing through the allowed band.
        EXPECT_LT(math::Distance(p->transform().position(), at), 0.3f);
        EXPECT_GE(FlatApart(p, hero), c.nearest);
        EXPECT_LE(FlatApart(p, hero), c.farthest);
        world.DestroyNow(p);
        world.DestroyNow(hero);
    }
}

// Both ways of holding a pedestrian must freeze the goal as well as the feet, and both must let go
// again.
TEST_F(StreetAgentsTest, AHitReactionOrDoNotMoveHoldsThePedestrian) {
    MakeNavFloor();
    for (bool hit : {true, false}) {
        SCOPED_TRACE(hit ? "hit reaction" : "doNotMove");
        SceneObject* hero = MakeHero({0, 0, 8});
        Person person;
        person.steering = false;
        person.health = true;
        person.meleeDistance = 0.5f;
        SceneObject* p = MakeAgent({0, 0, -8}, 0, person, "Pedestrian");
        Brain(p).agentCurrentState = AgentState::RunTowards;
        auto* nav = p->FindInChildren<NavMeshAgent>();
        Frames(10);
        // The goal follows the hero at z = 8. This is the old goal that the held pedestrian has to
        // keep.
        EXPECT_GT(nav->destination().z, 7.0f);

        // The hero moves across; the held pedestrian keeps its old goal and stays put.
        hero->transform().SetPosition({-10, 0, -8});
        if (hit)
            p->Get<NPCHealthManager>()->GetDamage(1, &hero->transform());
        else
            p->Get<AICharacterControl>()->doNotMove = true;
        // Lets the pedestrian slow down before its place is noted, so the check below measures
        // holding and not braking.
        Frames(4);
        const Vec3 held = p->transform().position();
        Frames(6);  // within the 0.6 s reaction
        EXPECT_GT(nav->destination().z, 7.0f);
        EXPECT_LT(math::Distance(p->transform().position(), held), 0.25f);

        // Changes nothing in the hit case, where the frames below let the reaction run out
        // instead.
        p->Get<AICharacterControl>()->doNotMove = false;
        Frames(12);
        // The hero now stands at x = -10, so a goal beyond -9 shows that the chase has resumed
        // towards the new place.
        EXPECT_LT(nav->destination().x, -9.0f);
        world.DestroyNow(p);
        world.DestroyNow(hero);
    }
}

TEST_F(StreetAgentsTest, PedestriansWanderTheMeshAndWaitForOneThatComesLate) {
    // No mesh yet: the person stands, and no bounds are cached.
    MakeNavFloor(false);
    Person person;
    person.aggression = 0;
    person.steering = false;
    SceneObject* p = MakeAgent({2, 0, 2}, 0, person, "Walker");
    auto* walker = p->Get<AICharacterControl>();
    Frames(20);
    // A negative size marks bounds that have not been cached yet.
    EXPECT_LT(walker->boundsSize, 0);
    EXPECT_LT(glm::length(p->transform().position() - Vec3{2, 0, 2}), 0.2f);
    // With no mesh to pick from, the person's own position is returned, so a caller gets a goal
    // that leads nowhere and not a faulty one.
    EXPECT_EQ(walker->GetRandomTargetPoint(), p->transform().position());

    // The mesh comes: bounds of the mesh cached, random points on it, the person walks.
    ASSERT_TRUE(world.Find("/NavFloor")->Get<NavMeshBuilder>()->Build());
    Frames(200);
    // boundsSize is the diagonal of the walkable square: sqrt(2) * 29.4 is about 41.6 m.
    EXPECT_NEAR(walker->boundsSize, std::sqrt(2.0f) * 29.4f, 1.0f);
    EXPECT_GT(walker->maxBoundsPoint.x - walker->minBoundsPoint.x, 28.0f);
    for (int i = 0; i < 20; ++i) {
        const Vec3 q = walker->GetRandomTargetPoint();
        NavMeshHit hit;
        EXPECT_TRUE(NavMesh::NearestPoint(q, 0.05f, NavMesh::AllAreas, hit));
    }
    float walked = 0;
    Vec3 last = p->transform().position();
    for (int i = 0; i < 300; ++i) {
        Frames(1);
        // Adds up the path frame by frame, because someone wandering may end up close to the
        // start.
        walked += glm::length(p->transform().position() - last);
        last = p->transform().position();
        EXPECT_LT(std::abs(last.x), 15.0f);
        EXPECT_LT(std::abs(last.z), 15.0f);
    }
    EXPECT_GT(walked, 10.0f);
}

TEST_F(StreetAgentsTest, APosedFigurePlaysItsNamedStateFromTheStart) {
    struct Case {
        const char* state;
        const char* playing;
        int warnings;
    };
    // An unknown state name leaves the figure in Grounded and logs one warning; a known one logs
    // none.
    const Case cases[] = {{"HitReaction", "HitReaction", 0}, {"Dance", "Grounded", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // A new capture for each case, so the warning count starts from zero.
        Log::Capture log;
        NPCHealthManager* figure = MakePerson({0, 0, 0});
        auto* pose = figure->sceneObject().Add<police_animation_set>();
        // Set before the first frame, since the component reads the name when it starts.
        pose->m_animation = c.state;
        Frames(1);
        EXPECT_EQ(figure->Get<Animator>()->CurrentState(0).name, c.playing);
        EXPECT_EQ(log.Count(LogLevel::Warning, "no state named"), c.warnings);
        world.DestroyNow(&figure->sceneObject());
    }
}

TEST_F(StreetAgentsTest, TheCheckerRefusesChancesOutsideTenthsAndNegativeDistances) {
    struct Case {
        int aggression, armed;
        float weapon;
        size_t faults;
    };
    // Both ends of the range and a distance of zero are accepted. In the third row each chance is
    // out of range by itself, so two faults are listed and not one.
    const Case cases[] = {{0, 10, 0, 0}, {-1, 3, 5, 1}, {11, 11, 5, 2}, {5, 5, -1, 1}};
    for (const Case& c : cases) {
        // A bare object outside any world will do, because the check looks only at the values.
        AIBehaviour b;
        b.aggressionProbability = c.aggression;
        b.armedProbability = c.armed;
        b.minDistanceForWeaponAttack = c.weapon;
        std::vector<std::string> faults;
        AIBehaviour::CheckValues(b, faults);
        EXPECT_EQ(faults.size(), c.faults) << c.aggression << " " << c.armed << " " << c.weapon;
    }
}

}  // namespace
}  // namespace hc::test

namespace hc::test {
namespace {

// The shipped looks, copied at run time onto a walkable square as the city's spawner does: each
// decides at once, walks the mesh, and the hostile agents go for the hero.
TEST_F(StreetAgentsTest, TheShippedTemplatesWorkWhenSpawnedOnTheMesh) {
    struct Case {
        const char* file;
        bool hostile;  // an agent that chases the hero from the start
    };
    const Case cases[] = {
        {"templates/pedestrian_office.json", false},  {"templates/pedestrian_student.json", false},
        {"templates/pedestrian_worker.json", false},  {"templates/pedestrian_elder.json", false},
        {"templates/pedestrian_tourist.json", false}, {"templates/pedestrian_tough.json", false},
        {"templates/street_agent.json", true},        {"templates/street_agent_gunman.json", true}};
    ProjectSettings settings;
    std::vector<std::string> errors;
    ASSERT_TRUE(ProjectSettings::Load(std::string(HC_SOURCE_DIR) + "/assets/project.json",
                                      "project.json", settings, errors));
    settings.ApplyTo(world);  // the tags and layers the templates name
    MakeNavFloor();
    SceneObject* hero = MakeHero({0, 0, 8});
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Opened before the template is loaded, so messages from loading count as well as those
        // from spawning and walking.
        Log::Capture log;
        std::string err;
        SceneObject* tpl = world.scenes().LoadTemplate(c.file, err);
        ASSERT_NE(tpl, nullptr) << err;
        // The hero is 6 m across and 14 m along from here, about 15.2 m away. Ending under 13 m
        // therefore means that a hostile agent has closed in by more than 2 m.
        SceneObject* p = world.Spawn(*tpl, Vec3{-6, 0, -6}, math::kIdentity);
        if (c.hostile) {
            // No frame has run since the spawn, so the decision must have been made while the copy
            // was being created.
            EXPECT_EQ(p->Get<AIBehaviour>()->agentBehaviour, AgentBehaviour::Aggressive);
        }
        Frames(80);
        const float moved = glm::length(p->transform().position() - Vec3{-6, 0, -6});
        EXPECT_GT(moved, 2.0f);
        // Staying near y = 0 shows that the copy neither sinks through the floor nor floats above
        // it while it walks.
        EXPECT_NEAR(p->transform().position().y, 0, 0.3f);
        EXPECT_FALSE(p->Get<ThirdPersonCharacter>()->m_Crouching);
        if (c.hostile) {
            EXPECT_LT(FlatApart(p, hero), 13.0f);  // 16.6 m away at the start
        }
        EXPECT_EQ(log.Count(LogLevel::Warning, ""), 0);
        EXPECT_EQ(log.Count(LogLevel::Error, ""), 0);
        world.DestroyNow(p);
    }
}

}  // namespace
}  // namespace hc::test
