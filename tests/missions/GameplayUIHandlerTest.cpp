/*
 * Drives the in-game HUD through its public operations and checks what reaches the widgets. A
 * fixture builds a small HUD by hand, and most tests then set a starting state, call an operation
 * and step frames while reading colours, switches and texts. The message tests depend on frame
 * timing: a fade blends once per frame, whereas the hold before a fade out runs on scaled game
 * time. The last two tests reach the HUD by name instead, once through a scene description in JSON
 * and once through designer events.
 */
#include <cmath>
#include <string>
#include <vector>
#include "core/RegisterGame.h"

#include "core/PlayerPrefsManager.h"
#include "core/PrefKeys.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/ui/Joystick.h"
#include "missions/GameplayUIHandler.h"
#include "missions/Register.h"
#include "tests/core/GameTestWorld.h"

namespace hc::test {
namespace {

constexpr float kTol = 1e-4f;

void ExpectColor(const Color& got, const Color& want, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, kTol) << what;
    EXPECT_NEAR(got.g, want.g, kTol) << what;
    EXPECT_NEAR(got.b, want.b, kTol) << what;
    EXPECT_NEAR(got.a, want.a, kTol) << what;
}

// Holds a HUD with a message text, a coin text and a canvas group. Bars and stars are left out, so
// a test that needs them adds its own, and the remaining tests show that the HUD runs without
// them.
class HudTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        RegisterGameComponents();
        // The prefs manager sits on its own object so that one test can destroy it by name and
        // leave the HUD alone.
        Make("Prefs")->Add<PlayerPrefsManager>();
        hudObject = Make("HUD");
        group = hudObject->Add<CanvasGroup>();
        hud = hudObject->Add<GameplayUIHandler>();
        SceneObject* message = Make("Message", hudObject);
        text = message->Add<Text>();
        hud->missionCompleteText = text;
        hud->coinsText = Make("Coins", hudObject)->Add<Text>();
    }
    // New stars are switched on. The HUD's first frame hides them, so a test that reads the mask
    // after an update must not let that first frame fall in between.
    void AddStars(int n) {
        for (int i = 0; i < n; ++i)
            hud->wantedLevelStars.emplace_back(Make("Star" + std::to_string(i), hudObject));
    }
    // The leftmost digit is star 0, so "11000" means that the first two of five are on. It reads
    // each star's own switch.
    std::string StarMask() const {
        std::string mask;
        for (auto& s : hud->wantedLevelStars) mask += s->switchedOn() ? '1' : '0';
        return mask;
    }
    void Frame() { world.Frame(kFrame); }

    SceneObject* hudObject = nullptr;
    CanvasGroup* group = nullptr;
    GameplayUIHandler* hud = nullptr;
    Text* text = nullptr;
};

// Health and energy share the blend; each writes only its own slider and fill.
TEST_F(HudTest, BarsTakeTheValueAndBlendTheFillColourFromLowToHigh) {
    // One row gives the value passed in, the fill colour expected and the slider value expected.
    // The colour blend is limited to 0..1 but the slider value is not: 1.5 gives the full high
    // colour while the slider still reads 1.5. At 0.25 the alpha is 0.2 + 0.25 * 0.8 = 0.4.
    struct Case {
        float val;
        Color fill;
        float slider;  // the slider's range is -1..2, so an unclamped value shows
    };
    // Low is red with alpha 0.2, high is green and opaque: the alpha blends too.
    const Case cases[] = {
        {0.0f, {1, 0, 0, 0.2f}, 0.0f},       {1.0f, {0, 1, 0, 1}, 1.0f},
        {0.5f, {0.5f, 0.5f, 0, 0.6f}, 0.5f}, {0.25f, {0.75f, 0.25f, 0, 0.4f}, 0.25f},
        {-0.2f, {1, 0, 0, 0.2f}, -0.2f},     {1.5f, {0, 1, 0, 1}, 1.5f},
    };
    hud->colorLow = Color{1, 0, 0, 0.2f};
    hud->colorHigh = Color{0, 1, 0, 1};
    Slider* sliders[2];
    Image* fills[2];
    for (int i = 0; i < 2; ++i) {
        sliders[i] = Make("Bar")->Add<Slider>();
        fills[i] = Make("Fill")->Add<Image>();
        // With a narrower range the slider itself would clamp -0.2 and 1.5, and the test could not
        // tell whether the HUD had clamped them first.
        sliders[i]->minValue = -1;
        sliders[i]->maxValue = 2;
    }
    hud->playerHealthBar = sliders[0];
    hud->playerHealthBarImg = fills[0];
    hud->playerEnergyBar = sliders[1];
    hud->playerEnergyBarImg = fills[1];
    for (int bar = 0; bar < 2; ++bar) {
        const int other = 1 - bar;
        for (const Case& c : cases) {
            // The other bar is put back to a known value and colour before each call, so a write
            // to the wrong slider or fill shows up at once.
            sliders[other]->SetValue(0.75f);
            fills[other]->color = Color::White();
            const std::string what =
                std::string(bar == 0 ? "health" : "energy") + " at " + std::to_string(c.val);
            if (bar == 0)
                hud->UpdateHealthBar(c.val);
            else
                hud->UpdateEnergyBar(c.val);
            EXPECT_FLOAT_EQ(sliders[bar]->value(), c.slider) << what;
            ExpectColor(fills[bar]->color, c.fill, what);
            EXPECT_FLOAT_EQ(sliders[other]->value(), 0.75f) << what;
            ExpectColor(fills[other]->color, Color::White(), what);
        }
    }
}

TEST_F(HudTest, StarsShowTheFirstLevelsOnly) {
    AddStars(5);
    struct Case {
        int level;
        const char* mask;
    };
    // The order matters, because the levels go down as well as up: 0 after 2 and -1 after 7 prove
    // that stars lit earlier are switched off again. Level 7 with five stars must stay inside the
    // list.
    const Case cases[] = {{2, "11000"},  {0, "00000"}, {5, "11111"}, {7, "11111"},
                          {-1, "00000"}, {1, "10000"}, {4, "11110"}};
    for (const Case& c : cases) {
        hud->UpdateWantedLevelStars(c.level);
        EXPECT_EQ(StarMask(), c.mask) << "level " << c.level;
    }
}

TEST_F(HudTest, StartHidesEveryStar) {
    AddStars(3);
    EXPECT_EQ(StarMask(), "111");
    // Start runs within this first frame and puts out the stars, which were on when they were
    // made.
    Frame();
    EXPECT_EQ(StarMask(), "000");
}

TEST_F(HudTest, CoinsTextFollowsTheStoreEveryFrame) {
    const int totals[] = {0, 370, 1234567, -15};
    // The large total shows that no thousands separator is added, and the negative one that the
    // text is not clamped at zero.
    for (int coins : totals) {
        world.store().SetInt(prefs::kCoins, coins);
        Frame();
        EXPECT_EQ(hud->coinsText->text, std::to_string(coins));
    }
}

TEST_F(HudTest, CoinsTextReadsTheStoreWithoutAPrefsManager) {
    // The total must come straight from the store, so losing the manager may neither blank the
    // text nor stop its update.
    world.DestroyNow(world.Find("Prefs"));
    world.store().SetInt(prefs::kCoins, 42);
    Frame();
    EXPECT_EQ(hud->coinsText->text, "42");
}

// Alpha of the message after `steps` per-frame blends toward 1 (fade in) or 0 (fade out).
float FadeInAlpha(int steps) {
    // Each blend covers 5% of the distance still left, so 0.95 of it remains after each step. Two
    // steps from 0 give 1 - 0.9025 = 0.0975.
    return 1 - std::pow(0.95f, static_cast<float>(steps));
}
float FadeOutAlpha(int steps) {
    // The fade out starts from full alpha, whatever alpha the text had before; the first step
    // therefore gives 0.95.
    return std::pow(0.95f, static_cast<float>(steps));
}

TEST_F(HudTest, WastedFadesInFromTransparentAndStays) {
    // Left over from an earlier fade out: hidden with alpha 0.
    text->color = Color{1, 0.2f, 0.1f, 0};
    text->sceneObject().SetActive(false);

    hud->TriggerWastedText(true);
    EXPECT_EQ(text->text, "Wasted!");
    EXPECT_TRUE(text->sceneObject().switchedOn());
    // The first blend runs at once, then one per frame.
    EXPECT_NEAR(text->color.a, FadeInAlpha(1), kTol);
    // Counting starts at 1 because the trigger call has already made the first blend.
    int steps = 1;
    // The limit of 200 keeps the loop from hanging if the alpha never passes 0.9.
    while (text->color.a <= 0.9f && steps < 200) {
        Frame();
        ++steps;
        ASSERT_NEAR(text->color.a, FadeInAlpha(steps), kTol) << "step " << steps;
    }
    // After 44 blends the alpha is about 0.895 and after 45 about 0.901, so the 45th is the first
    // to pass 0.9.
    EXPECT_EQ(steps, 45);  // about 2.25 s at 20 frames per second
    const float last = text->color.a;
    EXPECT_GT(last, 0.9f);
    // Once past 0.9 the fade has to end: further frames may neither push the alpha on to 1 nor
    // hide the text.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_FLOAT_EQ(text->color.a, last);
    EXPECT_TRUE(text->sceneObject().switchedOn());
    ExpectColor(text->color, Color{1, 0.2f, 0.1f, last}, "rgb kept");
}

TEST_F(HudTest, MissionPassedHoldsFiveSecondsThenFadesOutAndHides) {
    text->color = Color{0.9f, 0.8f, 0.1f, 0.7f};
    hud->TriggerMissionCompleteText(false);
    EXPECT_EQ(text->text, "Mission Passed!");
    EXPECT_TRUE(text->sceneObject().switchedOn());
    // This stops just short of the five seconds, while the text must still have its own alpha of
    // 0.7.
    RunUntil(4.9);
    ExpectColor(text->color, Color{0.9f, 0.8f, 0.1f, 0.7f}, "held at its own colour");

    std::vector<float> alphas;
    while (text->sceneObject().switchedOn() && alphas.size() < 200) {
        Frame();
        // An alpha of exactly 0.7 means that the hold is still running, so only blended values are
        // collected. The fade never lands on 0.7 itself: its sixth step is about 0.735 and its
        // seventh about 0.698.
        if (text->color.a != 0.7f) alphas.push_back(text->color.a);
    }
    // 0.95 to the 45th power is about 0.099, the first value below 0.1, and at that point the
    // object is switched off.
    ASSERT_EQ(alphas.size(), 45u);
    for (size_t i = 0; i < alphas.size(); ++i)
        EXPECT_NEAR(alphas[i], FadeOutAlpha(static_cast<int>(i) + 1), kTol) << "step " << i;
    // 45 blends span 44 frame gaps because the first comes as soon as the hold ends. That makes
    // about 5 + 2.2 = 7.2 seconds, with two frames of slack.
    EXPECT_NEAR(now(), 5.0 + 44 * kFrame, 2 * kFrame);
    EXPECT_FALSE(text->sceneObject().switchedOn());
    EXPECT_LT(text->color.a, 0.1f);
    EXPECT_NEAR(text->color.r, 0.9f, kTol);
}

TEST_F(HudTest, FadeInAfterAFadeOutEndsVisible) {
    hud->TriggerMissionCompleteText(false);
    // Ten seconds cover the hold and the whole fade out, so the text is hidden when the fade in
    // begins.
    RunUntil(10);
    ASSERT_FALSE(text->sceneObject().switchedOn());
    hud->TriggerMissionCompleteText(true);
    // 60 frames exceed the 45 blends a fade in needs, and nothing left from the fade out may hide
    // the text again.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_TRUE(text->sceneObject().switchedOn());
    EXPECT_GT(text->color.a, 0.9f);
}

TEST_F(HudTest, WhilePausedTheHoldWaitsButFadesRun) {
    text->color = Color{1, 1, 1, 1};
    Time::SetTimeScale(0);
    hud->TriggerWastedText(false);
    // At 20 frames per second this is ten seconds of frames, twice the hold, yet scaled time
    // stands still and the fade must not begin.
    for (int i = 0; i < 200; ++i) Frame();
    EXPECT_TRUE(text->sceneObject().switchedOn());
    EXPECT_FLOAT_EQ(text->color.a, 1);
    Time::SetTimeScale(1);
    // 150 frames are 7.5 seconds, enough for the five second hold and about 2.2 seconds of fading.
    for (int i = 0; i < 150; ++i) Frame();
    EXPECT_FALSE(text->sceneObject().switchedOn());

    Time::SetTimeScale(0);
    hud->TriggerWastedText(true);
    // The fade in advances by frames and not by scaled time, so it completes even at time scale 0.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_TRUE(text->sceneObject().switchedOn());
    EXPECT_GT(text->color.a, 0.9f);
}

TEST_F(HudTest, CanvasOperationsChangeOnlyTheAlpha) {
    // Both flags are set to false first, so that an operation which also turned input back on
    // would be caught.
    group->interactable = false;
    group->blocksRaycasts = false;
    hud->off_canvas();
    EXPECT_FLOAT_EQ(group->alpha, 0);
    hud->on_canvas();
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksRaycasts);
}

TEST_F(HudTest, InstanceFindsTheActiveHudAndRefindsAfterItIsGone) {
    EXPECT_EQ(GameplayUIHandler::Instance(), hud);
    // After this the lookup must give null and not the destroyed HUD, and it must find a new HUD
    // made later.
    world.DestroyNow(hudObject);
    EXPECT_EQ(GameplayUIHandler::Instance(), nullptr);
    SceneObject* again = Make("HUD2");
    auto* second = again->Add<GameplayUIHandler>();
    EXPECT_EQ(GameplayUIHandler::Instance(), second);
}

// The scenes name every directory entry; a misspelt field would leave it empty.
TEST_F(HudTest, SceneFileFillsTheControlDirectory) {
    const char* objects[] = {"PlayerControls", "JumpButton",    "SprintButton", "LaserButton",
                             "AttackButton",   "GrappleButton", "SwitchButton", "CarControls",
                             "HeliControls",   "CarEnter",      "BikeEnter",    "HeliEnter",
                             "Exit",           "Hud",           "Star0",        "Star1"};
    json scene = {{"name", "Play"}, {"objects", json::array()}};
    for (const char* o : objects) scene["objects"].push_back({{"name", o}});
    // Builds a scene entry for an object that carries a single component of the given type.
    auto object = [](const char* name, const char* type) {
        return json{{"name", name}, {"components", {{{"type", type}}}}};
    };
    for (const char* s : {"Stick", "MoveXZ", "MoveY", "RotateY"})
        scene["objects"].push_back(object(s, "Joystick"));
    scene["objects"].push_back(object("Touch", "FixedTouchField"));
    scene["objects"].push_back(object("WeaponName", "Text"));
    scene["objects"].push_back(object("Health", "Slider"));
    scene["objects"].push_back(object("HealthFill", "Image"));
    scene["objects"].push_back(object("Energy", "Slider"));
    scene["objects"].push_back(object("EnergyFill", "Image"));
    scene["objects"].push_back(object("Big", "Text"));
    scene["objects"].push_back(object("CoinText", "Text"));
    auto ref = [](const char* path) { return json{{"ref", std::string("/") + path}}; };
    // A reference to a component needs its type next to the path, while a reference to an object
    // needs the path alone.
    auto cref = [](const char* path, const char* type) {
        return json{{"ref", std::string("/") + path}, {"component", type}};
    };
    json h = {{"type", "GameplayUIHandler"},
              {"playerControls", ref("PlayerControls")},
              {"playerTouchField", cref("Touch", "FixedTouchField")},
              {"playerJoystick", cref("Stick", "Joystick")},
              {"jumpButton", ref("JumpButton")},
              {"playerSprintButton", ref("SprintButton")},
              {"playerLaserAttackButton", ref("LaserButton")},
              {"playerAttackButton", ref("AttackButton")},
              {"playerGrapplingButton", ref("GrappleButton")},
              {"weaponSwitchButton", ref("SwitchButton")},
              {"weaponNameText", cref("WeaponName", "Text")},
              {"carControls", ref("CarControls")},
              {"heliControls", ref("HeliControls")},
              {"moveXZJoystick", cref("MoveXZ", "Joystick")},
              {"moveYJoystick", cref("MoveY", "Joystick")},
              {"rotateYJoystick", cref("RotateY", "Joystick")},
              {"carEnterButton", ref("CarEnter")},
              {"bikeEnterButton", ref("BikeEnter")},
              {"heliEnterButton", ref("HeliEnter")},
              {"exitButton", ref("Exit")},
              {"HudObject", ref("Hud")},
              {"wantedLevelStars", {ref("Star0"), ref("Star1")}},
              {"playerHealthBar", cref("Health", "Slider")},
              {"playerHealthBarImg", cref("HealthFill", "Image")},
              {"playerEnergyBar", cref("Energy", "Slider")},
              {"playerEnergyBarImg", cref("EnergyFill", "Image")},
              {"colorHigh", {0, 0, 1, 1}},
              {"colorLow", {1, 1, 0, 0.5}},
              {"missionCompleteText", cref("Big", "Text")},
              {"coinsText", cref("CoinText", "Text")}};
    scene["objects"].push_back({{"name", "Directory"}, {"components", {h}}});
    LoadResult r = world.scenes().LoadSceneFromJson(scene, "play.json");
    // On failure the first loader error is printed, which usually names the entry at fault.
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors.front());

    auto* d = world.Find("/Directory")->Get<GameplayUIHandler>();
    ASSERT_NE(d, nullptr);
    // After the load the lookup returns the HUD from the scene and not the one built in SetUp, so
    // the checks from here on go through d.
    EXPECT_EQ(GameplayUIHandler::Instance(), d);
    auto at = [&](const char* path) { return world.Find(std::string("/") + path); };
    // Each field is paired with the one object it must point to. Since the objects differ, two
    // swapped fields fail just as an empty one does.
    const std::pair<const Ref<SceneObject>*, const char*> groups[] = {
        {&d->playerControls, "PlayerControls"},
        {&d->jumpButton, "JumpButton"},
        {&d->playerSprintButton, "SprintButton"},
        {&d->playerLaserAttackButton, "LaserButton"},
        {&d->playerAttackButton, "AttackButton"},
        {&d->playerGrapplingButton, "GrappleButton"},
        {&d->weaponSwitchButton, "SwitchButton"},
        {&d->carControls, "CarControls"},
        {&d->heliControls, "HeliControls"},
        {&d->carEnterButton, "CarEnter"},
        {&d->bikeEnterButton, "BikeEnter"},
        {&d->heliEnterButton, "HeliEnter"},
        {&d->exitButton, "Exit"},
        {&d->HudObject, "Hud"}};
    for (auto& [field, path] : groups) EXPECT_EQ(field->get(), at(path)) << path;
    const std::pair<const Ref<Joystick>*, const char*> sticks[] = {
        {&d->playerJoystick, "Stick"},
        {&d->moveXZJoystick, "MoveXZ"},
        {&d->moveYJoystick, "MoveY"},
        {&d->rotateYJoystick, "RotateY"}};
    for (auto& [field, path] : sticks) EXPECT_EQ(field->get(), at(path)->Get<Joystick>()) << path;
    EXPECT_EQ(d->playerTouchField.get(), at("Touch")->Get<FixedTouchField>());
    EXPECT_EQ(d->weaponNameText.get(), at("WeaponName")->Get<Text>());
    EXPECT_EQ(d->playerHealthBar.get(), at("Health")->Get<Slider>());
    EXPECT_EQ(d->playerHealthBarImg.get(), at("HealthFill")->Get<Image>());
    EXPECT_EQ(d->playerEnergyBar.get(), at("Energy")->Get<Slider>());
    EXPECT_EQ(d->playerEnergyBarImg.get(), at("EnergyFill")->Get<Image>());
    EXPECT_EQ(d->missionCompleteText.get(), at("Big")->Get<Text>());
    ASSERT_EQ(d->wantedLevelStars.size(), 2u);
    EXPECT_EQ(d->wantedLevelStars[1].get(), at("Star1"));
    ExpectColor(d->colorHigh, Color{0, 0, 1, 1}, "colorHigh");
    ExpectColor(d->colorLow, Color{1, 1, 0, 0.5f}, "colorLow");
    // Started: stars hidden, coins shown.
    Frame();
    EXPECT_FALSE(d->wantedLevelStars[0]->switchedOn());
    // This test stores no coins, so the text must show 0.
    EXPECT_EQ(at("CoinText")->Get<Text>()->text, "0");
}

// Designer events reach the HUD's operations by name.
TEST_F(HudTest, DesignerEventsCallTheOperationsByName) {
    AddStars(3);
    Event e;
    // The three calls cover an int argument, no argument and a bool argument. A renamed operation
    // would break this test along with the events that name it.
    e.AddCall(hud, "UpdateWantedLevelStars", 2);
    e.AddCall(hud, "off_canvas");
    e.AddCall(hud, "TriggerWastedText", true);
    e.Invoke();
    // The results are read right after Invoke with no frame between, so the calls must take effect
    // at once.
    EXPECT_EQ(StarMask(), "110");
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_EQ(text->text, "Wasted!");
}

}  // namespace
}  // namespace hc::test
