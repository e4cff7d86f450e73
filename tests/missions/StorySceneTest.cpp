#include <fstream>
#include <sstream>

#include "core/PrefKeys.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/timeline/TimelinePlayer.h"
#include "missions/Cutscenes.h"
#include "missions/Dialogue.h"
#include "missions/My_Level_Manager.h"
#include "tests/core/GameTestWorld.h"

namespace hc::test {
namespace {

// The shipped story city: briefing, the opening cutscene with bars and subtitles, a skip, and the
// talk with the Captain.
class StorySceneTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        world.scenes().SetAssetsRoot(kAssets.string());
        world.store().SetInt(prefs::kCrime, 2);
        ASSERT_TRUE(world.scenes().LoadSceneNow("scenes/city_story.json", 6, "CityStory").ok());
        Frames(1);
    }
    bool On(const std::string& name) { return Named(name)->activeInScene(); }
};

TEST_F(StorySceneTest, TheChapterOpensWithItsCutsceneThenTheCaptainTalks) {
    EXPECT_TRUE(On("Briefing"));
    EXPECT_EQ(Named("StoryText")->Get<Text>()->text, "Chapter 1, part 1: the city needs a hero.");
    Named("MissionManager")->Get<My_Level_Manager>()->Set_Level_GamePlay();
    Frames(20);
    EXPECT_TRUE(On("Intro"));
    EXPECT_TRUE(On("Shown"));  // the letterbox bars
    EXPECT_TRUE(On("Subtitles"));
    EXPECT_FALSE(On("HUD"));
    EXPECT_TRUE(On("Skip"));
    Named("Cutscenes")->Get<TimelineManager>()->SkipCutscene();
    Frames(5);
    EXPECT_FALSE(On("Intro"));
    EXPECT_FALSE(On("Subtitles"));
    EXPECT_FALSE(On("Shown"));
    EXPECT_TRUE(On("HUD"));
    SceneObject* talk = &Named("Story1")->transform().children()[1]->sceneObject();
    ASSERT_NE(talk->Get<DialogueTrigger>(), nullptr);
    EXPECT_TRUE(talk->activeInScene());
    SceneObject* hero = world.FindTagged("Player");
    ASSERT_NE(hero, nullptr);
    talk->Get<DialogueTrigger>()->OnTriggerBegin(*hero->Get<Collider>());
    Frames(60);
    auto* box = Named("Box")->Get<DialogueManager>();
    EXPECT_TRUE(box->isOpen());
    EXPECT_EQ(Named("Sentence")->Get<Text>()->text,
              "So you are the new hero everyone is talking about.");
}

// Without its cutscene file the chapter still loads, and the cutscene ends at once: the talk
// with the Captain comes next as after a played cutscene.
TEST_F(StorySceneTest, AMissingCutsceneFileDoesNotHoldUpTheChapter) {
    std::ifstream in(kAssets / "scenes/city_story.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string scene = text.str();
    const std::string intro = "timelines/story_intro.json";
    ASSERT_NE(scene.find(intro), std::string::npos);
    scene.replace(scene.find(intro), intro.size(), "timelines/story_gone.json");
    Log::Capture cap;
    ASSERT_TRUE(
        world.scenes().LoadSceneFromJson(nlohmann::json::parse(scene), "city_story.json", 6).ok());
    Frames(1);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "cannot load asset 'timelines/story_gone.json'"), 1);
    Named("MissionManager")->Get<My_Level_Manager>()->Set_Level_GamePlay();
    Frames(3);
    SceneObject* talk = &Named("Story1")->transform().children()[1]->sceneObject();
    EXPECT_TRUE(talk->activeInScene());
    EXPECT_FALSE(On("Intro"));
    EXPECT_TRUE(On("HUD"));
}

// The hero walking into the sealed story crate opens it: his reach is what is tagged "pick".
TEST_F(StorySceneTest, TheHeroOpensTheStoryCrateByWalkingIntoIt) {
    SceneObject* hero = world.FindTagged("Player");
    ASSERT_NE(hero, nullptr);
    Frames(10);
    EXPECT_TRUE(On("Sealed"));
    EXPECT_FALSE(On("Opened"));
    Log::Capture cap;
    const Vec3 crate = Named("StoryPickup")->transform().position();
    hero->Get<RigidBody>()->MoveKinematic(crate + Vec3(0, -0.3f, 0));
    Frames(5);
    EXPECT_TRUE(On("Opened"));
    EXPECT_FALSE(On("Sealed"));
    EXPECT_FALSE(On("Glow"));
    EXPECT_EQ(cap.Count(LogLevel::Info, "Tarn Done"), 1);
}

}  // namespace
}  // namespace hc::test
