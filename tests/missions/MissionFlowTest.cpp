/*
 * Plays the mission flow from the level selection screen to the complete and failed panels. Mode
 * and level travel through the world's store: the selection screen writes them and the mission
 * manager reads them when it starts, so tests write them before switching the manager on. Results
 * are read from panels, stored counters, log lines and the time scale, which both end panels set
 * to zero. A static flag tells the selection screen that a mission was just completed, and it
 * outlives a single world.
 */
#include "Recorder.h"
#include "ads/TallyAnalyticsManager.h"
#include "ads/TestAdsCallings.h"
#include "core/PrefKeys.h"
#include "engine/reflect/TypeBuilder.h"
#include "missions/Level_Selection.h"
#include "missions/My_Level.h"
#include "missions/My_Level_Manager.h"
#include "tests/core/GameTestWorld.h"

namespace hc::test {
namespace {

// Stands in for the city's wanted-level manager: only its level is looked at.
class WantedStub : public Component {
    HC_TYPE(WantedStub)
  public:
    int currentWantedLevel = 3;
    static void Reflect(TypeBuilder<WantedStub>& b) {
        // The field is registered under its own name, which must stay as it is for code that finds
        // it by name. The tests start it at 3 and expect 0 once a mission ends.
        b.Base<Component>().Field("currentWantedLevel", &WantedStub::currentWantedLevel);
    }
};

// Builds the mission manager with its lists, texts and panels, plus an analytics manager whose log
// lines the tests count.
class MissionFlowTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        TypeRegistry::Get().Of<WantedStub>();
        analytics = Make("Analytics")->Add<TallyAnalyticsManager>();
        Frames(1);  // the analytics check reports
    }
    // A manager with `n` missions and briefings per mode; texts and panels on their own objects.
    My_Level_Manager* MakeManager(int n = 5) {
        SceneObject* g = Make("MissionManager");
        // The manager stays off while its fields are filled, so that it does not start with half
        // of them empty. Started switches it on.
        g->SetActive(false);
        auto* m = g->Add<My_Level_Manager>();
        // The position in this list is the mode number kept in the store: 0 standard, 1 crime, 2
        // story. Missions and briefings must use the same order.
        const char* modes[] = {"Standard", "Crime", "Story"};
        std::vector<Ref<SceneObject>>* lists[] = {&m->My_Levels, &m->Crime_Levels, &m->StoryMode};
        std::vector<std::string>* texts[] = {&m->My_Objectives, &m->Crime_Objectives,
                                             &m->Story_Objective};
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < n; ++i) {
                SceneObject* mission = Make(std::string(modes[k]) + std::to_string(i));
                mission->SetActive(false);
                lists[k]->emplace_back(mission);
                texts[k]->push_back(std::string(modes[k]) + " briefing " + std::to_string(i));
            }
        m->objectiveUIText = Make("StandardText")->Add<Text>();
        m->CrimeObjUIText = Make("CrimeText")->Add<Text>();
        m->StoryObjUIText = Make("StoryText")->Add<Text>();
        for (auto [field, name] : {std::pair{&m->objective_panel, "Briefing"},
                                   {&m->complete_panel, "Complete"},
                                   {&m->failed_panel, "Failed"},
                                   {&m->Ring, "Ring"},
                                   {&m->StroyMood, "StoryBadge"},
                                   {&m->AddShow, "AdBreak"}}) {
            SceneObject* o = Make(name);
            // Ring and badge begin switched on and the panels switched off, so a test can see the
            // manager change them in either direction.
            o->SetActive(name == std::string("Ring") || name == std::string("StoryBadge"));
            *field = o;
        }
        wanted = Make("Wanted")->Add<WantedStub>();
        m->wanted_level_manager = wanted;
        return m;
    }
    // Mode and level are stored before the manager is switched on, because it reads them as it
    // starts. The one frame lets it show the briefing.
    My_Level_Manager* Started(int mode, int level, int n = 5) {
        world.store().SetInt(prefs::kCrime, mode);
        world.store().SetInt(prefs::kCurrentLevel, level);
        My_Level_Manager* m = MakeManager(n);
        m->sceneObject().SetActive(true);
        Frames(1);
        return m;
    }
    bool On(const std::string& name) { return Named(name)->switchedOn(); }
    // Removes everything but the analytics manager.
    void Clear() {
        // The roots are collected first, because destroying objects while walking the world's list
        // would change that list under the loop. Children go along with their parents.
        std::vector<SceneObject*> roots;
        for (const auto& o : world.objects())
            if (o && !o->transform().parent() && o->name != "Analytics") roots.push_back(o.get());
        for (SceneObject* o : roots) world.DestroyNow(o);
    }
    TallyAnalyticsManager* analytics = nullptr;
    WantedStub* wanted = nullptr;
};

TEST_F(MissionFlowTest, CrimeLevelThreeIsBriefedAndItsMissionStartsFromTheBriefing) {
    Log::Capture cap;
    My_Level_Manager* m = Started(1, 3);
    EXPECT_EQ(world.Find("CrimeText")->Get<Text>()->text, "Crime briefing 3");
    // Only the text of the chosen mode is filled; the others stay empty.
    EXPECT_EQ(world.Find("StandardText")->Get<Text>()->text, "");
    EXPECT_TRUE(On("Ring"));
    EXPECT_FALSE(On("StoryBadge"));
    EXPECT_TRUE(On("Briefing"));
    EXPECT_EQ(cap.Count(LogLevel::Info,
                        "[TallyAnalytics] Event: lvl_start | lvl_number: 3 | test_mode: 0"),
              1);
    // The mission stays off until the briefing is accepted, and this call both switches it on and
    // closes the briefing panel.
    m->Set_Level_GamePlay();
    EXPECT_TRUE(On("Crime3"));
    EXPECT_FALSE(On("Standard3"));
    EXPECT_FALSE(On("Briefing"));
}

TEST_F(MissionFlowTest, ALevelOutsideTheModesListWarnsAndStartsNothing) {
    Log::Capture cap;
    My_Level_Manager* m = Started(2, 12, 3);
    // Briefings and missions are separate lists, so each lookup checks the level against its own
    // size and gives its own warning.
    EXPECT_EQ(cap.Count(LogLevel::Warning, "level 12 has no briefing in mode 2 (3 briefings)"), 1);
    m->Set_Level_GamePlay();
    EXPECT_EQ(cap.Count(LogLevel::Warning, "level 12 is outside StoryMode (3 missions)"), 1);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(On("Story" + std::to_string(i)));
    EXPECT_FALSE(On("Briefing"));  // the game goes on without a mission
}

TEST_F(MissionFlowTest, CompletingSavesTheCountersByTheirRules) {
    // Each row holds the level played, the two counters before it and the two expected after it.
    // In these rows the first counter rises by one when the level is at or above it: both 2 at 2
    // and 6 at 2 give 3. The second rises only when it equals the level and is below 4, so 1
    // becomes 2, while 4 stays 4 and 0 stays 0 after level 6.
    struct Case {
        int level, unlockLevels, unlockedLevel;
        int wantUnlockLevels, wantUnlockedLevel;
        bool already;
    };
    const Case cases[] = {
        {2, 2, 2, 3, 3, false},  // the next level opens
        {1, 4, 1, 4, 2,
         true},  // replaying an earlier level raises nothing but the unlock at its index
        {4, 4, 4, 5, 4, false},  // the unlock counter stops at 4
        {6, 2, 0, 3, 0, false},  // progress rises by one, not to the level + 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        world.store().SetInt(prefs::kUnlockLevels, c.unlockLevels);
        world.store().SetInt(prefs::kUnlockedLevel, c.unlockedLevel);
        Log::Capture cap;
        // Ten missions keep level 6 inside the list.
        My_Level_Manager* m = Started(0, c.level, 10);
        m->my_level_complete();
        EXPECT_EQ(world.store().GetInt(prefs::kUnlockLevels), c.wantUnlockLevels);
        EXPECT_EQ(world.store().GetInt(prefs::kUnlockedLevel), c.wantUnlockedLevel);
        EXPECT_EQ(cap.Count(LogLevel::Info, "you are select already completed level"),
                  c.already ? 1 : 0);
        EXPECT_TRUE(On("Complete"));
        // Completing freezes the game, which is why the loop sets the scale back to 1 before the
        // next round.
        EXPECT_EQ(world.time().timeScale, 0);
        EXPECT_EQ(wanted->currentWantedLevel, 0);
        EXPECT_EQ(cap.Count(LogLevel::Info, "lvl_complete | lvl_number: " +
                                                std::to_string(c.level) + " | score: 1"),
                  1);
        // The next round makes objects with the same names, and lookups by name must not find the
        // old ones.
        Clear();
        world.time().timeScale = 1;
    }
}

TEST_F(MissionFlowTest, FailingFreezesBehindTheFailedPanelAndReportsTheReason) {
    My_Level_Manager* m = Started(1, 0);
    Log::Capture cap;
    m->my_level_failed();
    EXPECT_TRUE(On("Failed"));
    EXPECT_EQ(world.time().timeScale, 0);
    EXPECT_EQ(wanted->currentWantedLevel, 0);
    // The reason is a fixed word in the event line, so the whole line is matched exactly.
    EXPECT_EQ(cap.Count(LogLevel::Info,
                        "[TallyAnalytics] Event: lvl_failed | lvl_number: 0 | fail_reason: temp | "
                        "test_mode: 0"),
              1);
}

TEST_F(MissionFlowTest, TheAdBreakNoticeComesEveryFiftySecondsInCrimeAndStoryOnly) {
    Started(2, 0);
    // The two checks around 50 seconds bracket the moment when the notice appears.
    RunUntil(49.9);
    EXPECT_FALSE(On("AdBreak"));
    RunUntil(50.2);
    EXPECT_TRUE(On("AdBreak"));
    RunUntil(52.6);
    EXPECT_FALSE(On("AdBreak"));
    // The wait seems to start again only when the notice closes: 50 + about 2.5 + 50 gives about
    // 102.5. A second notice opened at 100 would be gone by 102.8.
    RunUntil(102.8);
    EXPECT_TRUE(On("AdBreak"));
    Clear();
    Started(0, 0);
    const double start = now();
    bool shown = false;
    // 120 seconds would hold two breaks in the other modes, so staying dark this long shows that
    // standard mode has none.
    while (now() < start + 120) {
        // 20 frames are one second, shorter than the time a notice stays up, so sampling at this
        // pace cannot skip over one.
        Frames(20);
        shown = shown || On("AdBreak");
    }
    EXPECT_FALSE(shown);
}

// Started on its own (developers, scripted runs), a play scene has neither the ad nor the
// analytics manager of the first scene: the mission, its ad break and its result run without
// an error line, and the absence is noted once.
TEST_F(MissionFlowTest, WithoutTheFirstScenesServicesAMissionPlaysQuietly) {
    world.DestroyNow(&analytics->sceneObject());
    Log::Capture cap;
    My_Level_Manager* m = Started(1, 0);
    m->AddShow->Add<AdBreakNotice>();
    m->Set_Level_GamePlay();
    // Together the two runs pass 100 seconds, so the ad break comes due while there is no ad
    // manager to serve it.
    RunUntil(now() + 51);
    RunUntil(now() + 51);
    m->my_level_complete();
    m->my_level_failed();
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);
    // The manager meets the missing services at several points, yet it may log their absence only
    // once.
    EXPECT_EQ(
        cap.Count(LogLevel::Info, "'/MissionManager': no ad or analytics manager in this run"), 1);
    EXPECT_EQ(cap.Count(LogLevel::Info, "AdBreakNotice '/AdBreak': no ad manager in this run"), 1);
}

TEST_F(MissionFlowTest, AMissionPaysItsDrawnRewardOnce) {
    world.store().SetInt(prefs::kCoins, 250);
    SceneObject* g = Make("Mission");
    auto* level = g->Add<My_Level>();
    SceneObject* o = Make("Objective", g);
    level->objectives.emplace_back(o);
    Frames(1);
    // The reward is drawn when the mission starts, so its value is only known to lie in 100..499.
    EXPECT_GE(level->completionReward, 100);
    EXPECT_LE(level->completionReward, 499);
    // A fixed reward replaces the drawn one to make the sum exact: 250 + 120 = 370.
    level->completionReward = 120;
    level->LevelCompleted();
    EXPECT_EQ(world.store().GetInt(prefs::kCoins), 370);
    EXPECT_FALSE(o->switchedOn());
}

// Builds the selection screen with ten level buttons and two loadable scenes, so a click can be
// followed through to the scene it opens.
class LevelSelectionTest : public GameTest {
  protected:
    Level_Selection* MakeScreen() {
        SceneObject* g = Make("Selection");
        g->SetActive(false);
        auto* s = g->Add<Level_Selection>();
        for (auto [field, name] : {std::pair{&s->Loading_pnel, "Loading"},
                                   {&s->button_panel, "Buttons"},
                                   {&s->GameMode, "Modes"},
                                   {&s->PowerMode, "Levels"},
                                   {&s->Chapterp, "Chapter"},
                                   {&s->unlockpanel, "Unlock"}}) {
            SceneObject* o = Make(name);
            o->SetActive(name == std::string("Modes") || name == std::string("Buttons"));
            *field = o;
        }
        // Buttons begin disabled and locks begin visible, so the test can tell that the screen
        // itself opened the levels.
        for (int i = 0; i < 10; ++i) {
            auto* b = Make("Level" + std::to_string(i))->Add<Button>();
            b->interactable = false;
            s->Buttons.emplace_back(b);
            s->Lockimages.emplace_back(Make("Lock" + std::to_string(i)));
        }
        // Switched on only after every field is set, since the screen reads them when it starts.
        g->SetActive(true);
        Frames(1);
        return s;
    }
    bool On(const std::string& name) { return Named(name)->switchedOn(); }
    void SetUp() override {
        GameTest::SetUp();
        WriteScene("Play");
        // Each entry pairs a build index with a scene name. Tests recognise the loaded scene by
        // that index, 7 for Play and 5 for City.
        SetBuildList({{7, "Play"}, {5, "City"}});
        WriteScene("City");
    }
    void TearDown() override {
        // The flag is static and would carry over into the next test, which would then open with
        // the loading panel.
        My_Level_Manager::adoncomplete = false;
        GameTest::TearDown();
    }
};

TEST_F(LevelSelectionTest, CrimeThenLevelThreeStoresBothAndLoadsTheLoadingScreen) {
    Level_Selection* s = MakeScreen();
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(On("Lock" + std::to_string(i)));
        EXPECT_TRUE(s->Buttons[static_cast<size_t>(i)]->interactable);
    }
    EXPECT_FALSE(On("Loading"));
    // This step picks crime mode and opens the level grid; the level button afterwards stores the
    // level and starts the load.
    s->unlockmsgon();
    EXPECT_TRUE(On("Levels"));
    EXPECT_FALSE(On("Modes"));
    EXPECT_FALSE(On("Chapter"));
    s->click_level_btn(3);
    // The scene change is complete only after a frame, so the active index is read after it.
    Frames(1);
    EXPECT_EQ(world.store().GetInt(prefs::kCrime), 1);
    EXPECT_EQ(world.store().GetInt(prefs::kCurrentLevel), 3);
    EXPECT_EQ(activeBuildIndex(), 7);
}

TEST_F(LevelSelectionTest, ALevelButtonOutsideTheGridWarnsAndStays) {
    Level_Selection* s = MakeScreen();
    Log::Capture cap;
    // Ten is one past the last button and -1 lies before the first. Neither may be stored, because
    // the mission manager would later read it as its level.
    s->click_level_btn(10);
    s->click_level_btn(-1);
    Frames(1);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "outside 0..9"), 2);
    EXPECT_FALSE(world.store().HasKey(prefs::kCurrentLevel));
    EXPECT_NE(activeBuildIndex(), 7);
}

TEST_F(LevelSelectionTest, AfterACompletedMissionTheLoadingPanelShowsFourAndAHalfSeconds) {
    // The flag and the frozen time must be set before the screen is made, because it reacts to
    // them as it starts.
    My_Level_Manager::adoncomplete = true;
    world.time().timeScale = 0;  // as the complete panel left it
    Log::Capture cap;
    MakeScreen();
    EXPECT_EQ(world.time().timeScale, 1);
    EXPECT_EQ(cap.Count(LogLevel::Info, "Static value work"), 1);
    const double start = now();
    // The checks at 4.4 and 4.6 seconds bracket the 4.5 seconds that the panel stays up.
    RunUntil(start + 4.4);
    EXPECT_TRUE(On("Loading"));
    RunUntil(start + 4.6);
    EXPECT_FALSE(On("Loading"));
    EXPECT_TRUE(On("Modes"));
}

TEST_F(LevelSelectionTest, NightThenDayLeavesDay) {
    SceneObject* g = Make("Env");
    auto* e = g->Add<envselection>();
    // Both choices fall in the same frame, so the later one must overwrite what the first stored
    // and leave only the day setting.
    e->modescreenNight();
    e->modescreen();
    Frames(1);
    EXPECT_EQ(world.store().GetInt(prefs::kSky), 0);
    EXPECT_EQ(world.store().GetInt(prefs::kSkyDay), 1);
    EXPECT_EQ(activeBuildIndex(), 5);
}

}  // namespace
}  // namespace hc::test
