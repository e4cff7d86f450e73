// Carrying weapons: slots, switching, putting away, dropping empty guns, the HUD text, and taking
// pickups and cash.
#include "core/AnimatorParams.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Widgets.h"
#include "missions/GameplayUIHandler.h"
#include "tests/support/CombatWorld.h"
#include "weapons/Gun.h"
#include "weapons/Pickups.h"
#include "weapons/WeaponManager.h"

namespace hc::test {
namespace {

// Exercises how a hero carries weapons: which slots are equipped, how switching moves through
// them, and what pickups and cash change. MakeArmedHero builds the slots but runs no frame, so a
// test can still add slots, hands or pickups before the manager starts on the first Frames call.
// Results are read from the visible slot, the equipped list, the animator and the HUD text.
// EquippingTest adds the component that collects things, and GiveHands needs the hero from
// MakeArmedHero to exist already.
class WeaponManagerTest : public CombatWorld {
  protected:
    SceneObject* hero = nullptr;
    WeaponManager* wm = nullptr;
    Animator* anim = nullptr;
    Text* hudText = nullptr;

    void SetUp() override {
        // The base has to run first, as the HUD objects are created in the world it prepares.
        CombatWorld::SetUp();
        SceneObject* hud = world.CreateObject("HUD");
        auto* ui = hud->Add<GameplayUIHandler>();
        hudText = world.CreateObject("WeaponName", &hud->transform())->Add<Text>();
        ui->weaponNameText = hudText;
    }

    // A hero whose holder has the named slots; every slot but "Empty" carries a gun with
    // `mag`/`reserve` rounds.
    void MakeArmedHero(std::initializer_list<const char*> slots, std::vector<int> start = {},
                       int mag = 7, int reserve = 21) {
        hero = MakeHero();
        anim = hero->Get<Animator>();
        SceneObject* holder = world.CreateObject("WeaponHolder", &hero->transform());
        for (const char* name : slots) {
            SceneObject* slot = world.CreateObject(name, &holder->transform());
            // Matches any name containing "Empty" and leaves that slot without a gun.
            if (std::string(name).find("Empty") != std::string::npos) continue;
            auto* gun = slot->Add<Gun>();
            gun->weaponName = name;
            // Only the exact name "Rifle" gives a rifle; any other armed slot counts as a pistol.
            gun->gunType =
                std::string(name) == "Rifle" ? Gun::GunType::Rifle : Gun::GunType::Pistol;
            gun->fireRate = 0.2f;
            gun->magLimit = 12;
            gun->bulletsInCurrentMag = mag;
            gun->totalBullets = reserve;
        }
        // Added after the slots, with no frame run, so the manager finds the complete holder when
        // it starts.
        wm = hero->Add<WeaponManager>();
        wm->weaponHolder = &holder->transform();
        wm->startWeaponIndices = std::move(start);
        wm->canSwitch = true;
        wm->switchRate = 0.5f;
    }
    std::string Shown() const {
        SceneObject* s = wm->CurrentSlot();
        // An empty string means no current slot at all, which differs from the bare hand called
        // "Empty".
        return s ? s->name : "";
    }
    // Includes the bare hand, so a hero with one gun gives 2.
    int Equipped() const { return static_cast<int>(wm->equippedWeapons.size()); }
    Gun* GunOf(const char* slot) {
        Transform* t = wm->weaponHolder->Find(slot);
        // Null both for a slot that does not exist and for one without a gun. Slots that are
        // switched off are found as well.
        return t ? t->sceneObject().Get<Gun>() : nullptr;
    }
};

TEST_F(WeaponManagerTest, OnlyTheEmptyHandIsEquippedWithoutStartIndices) {
    MakeArmedHero({"Empty", "Pistol", "Rifle"});
    Frames(1);
    EXPECT_EQ(Equipped(), 1);
    EXPECT_EQ(Shown(), "Empty");
    EXPECT_EQ(hudText->text, "Fist");
    EXPECT_FALSE(anim->GetBool(anim_param::kIsHoldingWeapon));
    for (const char* hidden : {"Pistol", "Rifle"})
        EXPECT_FALSE(wm->weaponHolder->Find(hidden)->sceneObject().switchedOn());
}

TEST_F(WeaponManagerTest, HeldSwitchInputStepsOnceEverySwitchRateAndWraps) {
    // Indices 1 and 2 join the bare hand, which is equipped anyway, so the cycle has three stops.
    MakeArmedHero({"Empty", "Pistol", "Rifle"}, {1, 2});
    Frames(1);
    // Set once and not released, so the input counts as held for the whole loop.
    wm->SetSwitchInput(1);
    std::vector<std::string> seen{Shown()};
    std::vector<int> changedAt;
    // Long enough for three steps of at most 11 frames (33), but too short for a fourth.
    for (int i = 1; i <= 36; ++i) {  // 1.8 s at 0.05 s per frame
        world.Frame(kDt);
        if (seen.back() != Shown()) {
            seen.push_back(Shown());
            changedAt.push_back(i);
        }
    }
    const std::vector<std::string> expected = {"Empty", "Pistol", "Rifle", "Empty"};
    ASSERT_EQ(seen, expected);
    // Never faster than the switch rate: 0.5 s is 10 frames (11 when the sum rounds short).
    for (size_t i = 1; i < changedAt.size(); ++i) {
        EXPECT_GE(changedAt[i] - changedAt[i - 1], 10);
        EXPECT_LE(changedAt[i] - changedAt[i - 1], 11);
    }
    // One more full interval gives exactly the next step, from the bare hand to the pistol.
    Frames(11);
    EXPECT_EQ(Shown(), "Pistol");
    EXPECT_TRUE(anim->GetBool(anim_param::kIsHoldingWeapon));
    EXPECT_EQ(wm->currentGunType, Gun::GunType::Pistol);
    EXPECT_EQ(hudText->text, "Pistol  7/21");
}

TEST_F(WeaponManagerTest, BackwardFromTheFirstSlotWrapsToTheLast) {
    MakeArmedHero({"Empty", "Pistol", "Rifle"}, {1, 2});
    // 0.55 s take the switch counter past its 0.5 s rate, so the input below works on the very
    // next frame.
    Frames(11);
    wm->SetSwitchInput(-1);
    Frames(1);
    EXPECT_EQ(wm->index, 2);
    EXPECT_EQ(Shown(), "Rifle");
    EXPECT_EQ(wm->currentGunType, Gun::GunType::Rifle);
}

TEST_F(WeaponManagerTest, TheWeaponIsPutAwayWhileGlidingAndTakenOutAfter) {
    for (const char* state : {anim_param::kIsGliding, anim_param::kGrapple, anim_param::kIsCrawling,
                              anim_param::kDriveCar}) {
        SCOPED_TRACE(state);
        MakeArmedHero({"Empty", "Pistol", "Rifle"}, {1, 2});
        Frames(1);
        // Starts from the last slot, so coming back to "Rifle" shows that the earlier choice was
        // remembered and not just the first gun taken.
        wm->index = 2;
        wm->Switch();
        hero->Get<ThirdPersonCharacter>()->SetEnabled(false);  // leaves the bools to the test
        anim->SetBool(state, true);
        Frames(1);
        EXPECT_EQ(Shown(), "Empty");
        anim->SetBool(state, false);
        Frames(1);
        EXPECT_EQ(Shown(), "Rifle");
        // Each state gets a fresh hero; the HUD from SetUp stays for all of them.
        world.DestroyNow(hero);
    }
}

TEST_F(WeaponManagerTest, AnEmptyGunDropsOutAtTheNextSwitch) {
    MakeArmedHero({"Empty", "Pistol", "Rifle"}, {1, 2});
    Frames(1);
    wm->index = 1;
    wm->Switch();
    // Both counts must be 0 for the gun to be spent, as rounds in reserve could still be loaded.
    GunOf("Pistol")->bulletsInCurrentMag = 0;
    GunOf("Pistol")->totalBullets = 0;
    Frames(1);
    EXPECT_EQ(hudText->text, "Pistol  0/0");  // stays in hand until the next switch
    wm->index = 2;
    wm->Switch();
    EXPECT_EQ(Equipped(), 2);
    // The rifle was asked for, but dropping the pistol shortens the list from 3 to 2 and the
    // selection falls back to the bare hand.
    EXPECT_EQ(wm->index, 0);
    EXPECT_EQ(Shown(), "Empty");
}

TEST_F(WeaponManagerTest, BadSlotsAndIndicesWarnInsteadOfCrashing) {
    Log::Capture log;
    // Of the three indices only 1 names a slot; 7 lies past the end and -1 before the start.
    MakeArmedHero({"Empty", "Pistol"}, {1, 7, -1});
    world.CreateObject("Knife", &wm->weaponHolder.get()->transform());  // a slot without a gun
    Frames(2);
    EXPECT_EQ(log.Count(LogLevel::Warning, "WeaponManager.startWeaponIndices holds 7"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "WeaponManager.startWeaponIndices holds -1"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "/Hero/WeaponHolder/Knife: weapon slot has no Gun"), 1);
    // The bare hand and the pistol remain: bad entries are skipped without losing the good one.
    EXPECT_EQ(Equipped(), 2);

    SceneObject* unarmed = world.CreateObject("Agent");
    unarmed->Add<WeaponManager>();
    Frames(1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "/Agent: WeaponManager.weaponHolder is not set"), 1);
}

class EquippingTest : public WeaponManagerTest {
  protected:
    EquippingAndUnequipping* equip = nullptr;
    SceneObject* pistolPickupTemplate = nullptr;

    // Equips the hero to collect whatever lies on the pickup layer within 0.5 units. capacity
    // limits the guns and leaves out the bare hand.
    void GiveHands(int capacity = 3) {
        equip = hero->Add<EquippingAndUnequipping>();
        equip->autoEquip = true;
        equip->maxEquippedWeapon = capacity;
        equip->detectionRadius = 0.5f;
        equip->detectableLayers = Mask({kPickup});
        pistolPickupTemplate = Pickup("Pistol", 0, 0, {0, -50, 0});
        // Switched off so it serves only as the pattern for a dropped pistol and is not collected
        // itself.
        pistolPickupTemplate->SetActive(false);
        equip->unequipableWeapons = {pistolPickupTemplate};
    }
    SceneObject* Pickup(const char* weapon, int reserve, int mag, Vec3 at) {
        SceneObject* p = world.CreateObject(std::string(weapon) + "Pickup");
        p->layer = kPickup;
        p->transform().SetPosition(at);
        auto* s = p->Add<SphereCollider>();
        // A trigger can be detected without pushing the hero who stands in it.
        s->SetTrigger(true);
        s->SetRadius(0.3f);
        auto* id = p->Add<IdentifiableGun>();
        id->weaponName = weapon;
        id->totalBullets = reserve;
        id->bulletsInCurrentMag = mag;
        // Beyond the distances used here, so a pickup does not vanish by itself; the distance test
        // sets its own value.
        id->destroyDistance = 100;
        return p;
    }
    int Coins() { return world.store().GetInt("Coins", 0); }
};

TEST_F(EquippingTest, APickupForAnEquippedSlotSwapsTheAmmunition) {
    MakeArmedHero({"Empty", "Pistol", "Rifle"}, {1}, 5, 12);
    GiveHands();
    Frames(1);
    wm->index = 1;
    wm->Switch();
    // Lies at the hero's feet, inside the detection radius, so one frame is enough to collect it.
    Ref<SceneObject> old = Pickup("Pistol", 30, 10, {0, 0.3f, 0});
    Frames(1);
    EXPECT_FALSE(old);
    EXPECT_EQ(GunOf("Pistol")->bulletsInCurrentMag, 10);
    EXPECT_EQ(GunOf("Pistol")->totalBullets, 30);
    // The bare hand comes up after the swap, although the pistol was in hand before.
    EXPECT_EQ(Shown(), "Empty");
    // The old rounds lie one unit in front of the hero as a new pickup.
    IdentifiableGun* dropped = nullptr;
    // The switched-off pistol template is found too, so only an active pickup can be the dropped
    // one.
    for (auto* p : world.FindAll<IdentifiableGun>())
        if (p->sceneObject().activeInScene()) dropped = p;
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->totalBullets, 12);
    EXPECT_EQ(dropped->bulletsInCurrentMag, 5);
    // At one unit its 0.3 sphere begins 0.7 away, outside the 0.5 detection radius, so the hero
    // does not collect it straight back.
    EXPECT_NEAR(math::Distance(dropped->transform().position(), {0, 0, 1}), 0, 1e-3f);
}

TEST_F(EquippingTest, OverCapacityTheFirstGunIsDroppedAndThePickupTakenLater) {
    MakeArmedHero({"Empty", "Pistol", "Rifle"}, {1});
    // Room for one gun, which the pistol already fills.
    GiveHands(1);
    Ref<SceneObject> rifle = Pickup("Rifle", 60, 30, {0, 0.3f, 0});
    Frames(1);
    EXPECT_TRUE(rifle);  // no room yet: the pistol went to the ground first
    EXPECT_EQ(Equipped(), 1);
    Frames(1);
    EXPECT_FALSE(rifle);
    EXPECT_EQ(wm->equippedWeapons.back()->name, "Rifle");
    // The pickup's count is taken as it is: 30 rounds, although magLimit is 12.
    EXPECT_EQ(GunOf("Rifle")->bulletsInCurrentMag, 30);
}

TEST_F(EquippingTest, CashVanishesIntoCoinsAndARingPaysEveryFrame) {
    MakeArmedHero({"Empty"});
    GiveHands();
    Frames(1);
    SceneObject* cash = Box("Cash", {0, 0.3f, 0}, {0.3f, 0.3f, 0.3f}, kPickup);
    // Cash and rings carry no IdentifiableGun and are recognised by their tag.
    cash->SetTag("CashPickup");
    Ref<SceneObject> cashRef = cash;
    Frames(1);
    EXPECT_FALSE(cashRef);
    // One pickup pays between 10 and 49 coins.
    EXPECT_GE(Coins(), 10);
    EXPECT_LE(Coins(), 49);

    SceneObject* ring = Box("Ring", {0, 0.3f, 0}, {0.3f, 0.3f, 0.3f}, kPickup);
    ring->SetTag("ring");
    const int before = Coins();
    Frames(3);
    EXPECT_TRUE(ring->activeInScene());
    // Three frames pay three times, so the range is 3 * 10 to 3 * 49. The ring stays in the scene,
    // unlike the cash.
    EXPECT_GE(Coins() - before, 30);
    EXPECT_LE(Coins() - before, 147);
}

TEST_F(EquippingTest, APickupWithoutAWeaponNameIsLeftAlone) {
    MakeArmedHero({"Empty", "Pistol"});
    GiveHands();
    Log::Capture log;
    Ref<SceneObject> nameless = Pickup("", 10, 10, {0, 0.3f, 0});
    Frames(1);
    EXPECT_TRUE(nameless);
    EXPECT_EQ(Equipped(), 1);
    // At least one, since the pickup stays within reach and may be reported again.
    EXPECT_GE(log.Count(LogLevel::Warning, "IdentifiableGun.weaponName is empty"), 1);
}

TEST_F(EquippingTest, PickupsGoAwayFarFromTheHeroAndMarkersSpin) {
    Ref<SceneObject> early = Pickup("Rifle", 1, 1, {50, 0, 0});
    // The limit equals the distance to the origin, so the hero's place decides the case: exactly
    // 50 keeps the pickup, 50.1 removes it.
    early->Get<IdentifiableGun>()->destroyDistance = 50;
    Frames(2);
    EXPECT_TRUE(early);  // no hero yet
    hero = MakeHero({0, 0, 0});
    Frames(1);
    EXPECT_TRUE(early);  // exactly 50 away
    hero->transform().SetPosition({-0.1f, 0, 0});
    Frames(1);
    EXPECT_FALSE(early);

    SceneObject* marker = world.CreateObject("Marker");
    auto* spin = world.CreateObject("Spinner")->Add<PickupUIRotator>();
    // The component turns this other object, not the one it sits on.
    spin->rotator = &marker->transform();
    spin->rotationSpeed = 2;
    Frames(30);
    // 30 frames at 2 degrees each; the speed counts per frame and not per second, which would give
    // only 3.
    EXPECT_NEAR(marker->transform().euler().y, 60, 1e-2f);
}

}  // namespace
}  // namespace hc::test
