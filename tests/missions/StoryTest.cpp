/*
 * Tests the story pieces on small scenes written as JSON: typed dialogue, its trigger, a pickup,
 * and cutscenes played through a manager or a controller. The dialogue tests count frames, because
 * text grows per frame and not per second. The cutscene tests share one director, whose stop
 * event, together with the start and end events of an activated object, lands in a Recorder as an
 * ordered list. Asset files are written before the scene that names them is loaded.
 */
#include <functional>

#include "Recorder.h"
#include "engine/physics/Collider.h"
#include "engine/timeline/TimelinePlayer.h"
#include "missions/Cutscenes.h"
#include "missions/Dialogue.h"
#include "tests/core/GameTestWorld.h"

namespace hc::test {
namespace {

// Holds a dialogue box whose manager writes to two separate Text objects and drives an animator
// with the bool IsOpen. `box` and `line` point into the loaded scene, so they are good only while
// that scene stays loaded.
class DialogueTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // The controller file has to exist before the load below, which refers to it by this path.
        // Its two transitions follow IsOpen in both directions.
        Write("anim/box.json",
              R"({ "name": "Box", "parameters": [{"name": "IsOpen", "type": "bool"}],
            "layers": [ { "name": "Base", "defaultState": "Closed", "states": [ {"name": "Closed"}, {"name": "Open"} ],
            "transitions": [ {"from": "Closed", "to": "Open", "conditions": [{"parameter": "IsOpen", "mode": "true"}]},
                             {"from": "Open", "to": "Closed", "conditions": [{"parameter": "IsOpen", "mode": "false"}]} ] } ] })");
        ASSERT_TRUE(world.scenes()
                        .LoadSceneFromJson(nlohmann::json::parse(R"({ "objects": [
            { "name": "Box", "components": [ { "type": "Animator", "controller": { "asset": "anim/box.json" } },
              { "type": "DialogueManager", "nameText": { "ref": "/Name", "component": "Text" },
                "dialogueText": { "ref": "/Line", "component": "Text" }, "animator": { "ref": "/Box", "component": "Animator" } } ] },
            { "name": "Name", "components": [ { "type": "Text" } ] },
            { "name": "Line", "components": [ { "type": "Text" } ] } ] })"),
                                           "dialogue.json")
                        .ok());
        box = world.Find("/Box")->Get<DialogueManager>();
        line = world.Find("/Line")->Get<Text>();
    }
    // The sentences differ in length and in their first letters, so a partly typed line still
    // shows which sentence it belongs to, except for the bare "T" shared by the second and third.
    Dialogue Three() { return Dialogue{"Captain", {"One.", "Two, and more.", "Three."}}; }
    DialogueManager* box = nullptr;
    Text* line = nullptr;
};

TEST_F(DialogueTest, SentencesTypeOneCharacterPerFrameAndContinueWalksThemToTheEnd) {
    box->StartDialogue(Three());
    EXPECT_TRUE(box->isOpen());
    EXPECT_EQ(world.Find("/Name")->Get<Text>()->text, "Captain");
    EXPECT_EQ(line->text, "O");  // typing starts at once
    // "One." needs three frames after its first letter. The two spare frames show that a finished
    // sentence stays put and does not move on by itself.
    Frames(5);
    EXPECT_EQ(line->text, "One.");
    box->DisplayNextSentence();
    // The call itself types "T", and two frames add "w" and "o".
    Frames(2);
    EXPECT_EQ(line->text, "Two");
    box->DisplayNextSentence();  // half typed: the rest is dropped
    EXPECT_EQ(line->text, "T");
    // Reaching "Three." here shows that no leftover typing of the second sentence mixes its
    // letters into the third.
    Frames(6);
    EXPECT_EQ(line->text, "Three.");
    // No sentence is left after the third, so this call closes the box.
    box->DisplayNextSentence();
    EXPECT_FALSE(box->isOpen());
    EXPECT_EQ(line->text, "Three.");  // closing keeps the text
}

TEST_F(DialogueTest, AFortyCharacterSentenceTakesFortyFramesEvenWhilePaused) {
    // With time scale 0 no game time passes, so the text can only grow if typing is driven by
    // frames.
    world.time().timeScale = 0;
    const std::string forty(40, 'x');
    box->StartDialogue(Dialogue{"A", {forty}});
    // The first character appears in the starting call, which counts as the first of the forty
    // frames. 38 more make 39 characters, and one further frame completes the sentence.
    Frames(38);
    EXPECT_EQ(line->text.size(), 39u);
    Frames(1);
    EXPECT_EQ(line->text, forty);
}

TEST_F(DialogueTest, AnEmptyDialogueWarnsAndClosesAtOnce) {
    Log::Capture cap;
    // The box must already be closed when StartDialogue returns, since no frame runs before the
    // check.
    box->StartDialogue(Dialogue{"Nobody", {}});
    EXPECT_FALSE(box->isOpen());
    EXPECT_EQ(cap.Count(LogLevel::Warning, "has no sentences"), 1);
}

TEST_F(DialogueTest, TheHeroEnteringTheTriggerAgainStartsOverOthersDoNothing) {
    SceneObject* t = Make("Talk");
    auto* trigger = t->Add<DialogueTrigger>();
    trigger->dialogue = Three();
    SceneObject* hero = Make("Hero");
    hero->SetTag("Player");
    auto* heroCollider = hero->Add<BoxCollider>();
    // The car carries no "Player" tag, so its entry must neither open the box nor write a log
    // line.
    auto* car = Make("Car")->Add<BoxCollider>();
    Log::Capture cap;
    trigger->OnTriggerBegin(*car);
    EXPECT_FALSE(box->isOpen());
    trigger->OnTriggerBegin(*heroCollider);
    // Moves to the second sentence, so that the next entry has visible progress to throw away. Its
    // 14 characters fit well within the 20 frames that follow.
    box->DisplayNextSentence();
    Frames(20);
    EXPECT_EQ(line->text, "Two, and more.");
    trigger->OnTriggerBegin(*heroCollider);
    Frames(5);
    EXPECT_EQ(line->text, "One.");
    // "One." has been taken off the queue and the other two wait. A restart that appended to the
    // old queue would leave more.
    EXPECT_EQ(box->queued(), 2u);
    // One line for each entry of the hero and none for the car.
    EXPECT_EQ(cap.Count(LogLevel::Info, "dialog"), 2);
}

TEST_F(DialogueTest, APickupTouchedByAStoryItemShowsItsNextState) {
    SceneObject* p = Make("Pickup");
    // After is made under the pickup's object and is not assigned to any of its fields, unlike ch1
    // and ch2, which are set by hand.
    SceneObject* after = Make("After", p);
    after->SetActive(false);
    auto* pickup = p->Add<Pickup>();
    pickup->ch1 = Make("Before1");
    pickup->ch2 = Make("Before2");
    // Lets the pickup go through a frame with its fields set before it is touched.
    Frames(1);
    SceneObject* item = Make("Item");
    item->SetTag("pick");
    auto* itemCollider = item->Add<BoxCollider>();
    Log::Capture cap;
    // One touch does both halves of the change: After goes on while ch1 and ch2 go off, all before
    // the call returns.
    pickup->OnTriggerBegin(*itemCollider);
    EXPECT_TRUE(after->switchedOn());
    EXPECT_FALSE(pickup->ch1->switchedOn());
    EXPECT_FALSE(pickup->ch2->switchedOn());
    EXPECT_EQ(cap.Count(LogLevel::Info, "Tarn Done"), 1);
}

// Sets up a director that does not play on its own, a manager with a list of two cutscenes, and a
// controller that overrides with the second one. Timeline a lasts 4 s and b lasts 12 s, so the
// duration tells which one is playing.
class CutsceneTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // The scene below names Recorder as a component type and Note as an event method, so the
        // type must be registered before the load.
        TypeRegistry::Get().Of<Recorder>();
        Write("timelines/a.json", R"({ "name": "A", "duration": 4, "tracks": [] })");
        // Timeline b keeps /Shot active from 0 to 12 s and inactive afterwards. The TimelineEvents
        // on /Shot turn that into the "start" and "end" notes.
        Write("timelines/b.json", R"({ "name": "B", "duration": 12, "tracks": [
            { "type": "activation", "object": "/Shot", "on": [[0, 12]], "afterEnd": "inactive" } ] })");
        Write("anim/bars.json",
              R"({ "name": "Bars", "layers": [ { "name": "Base", "defaultState": "CinematicBarsIn",
            "states": [ {"name": "CinematicBarsIn"}, {"name": "CinematicBarsOut"} ] } ] })");
        ASSERT_TRUE(world.scenes()
                        .LoadSceneFromJson(nlohmann::json::parse(R"({ "objects": [
            { "name": "Director", "components": [ { "type": "TimelinePlayer", "playOnAwake": false,
                "stopped": [ { "target": "/Recorder", "component": "Recorder", "method": "Note", "arg": "stopped" } ] } ] },
            { "name": "Bars", "components": [ { "type": "Animator", "controller": { "asset": "anim/bars.json" } } ] },
            { "name": "Subtitles", "active": false },
            { "name": "Recorder", "components": [ { "type": "Recorder" } ] },
            { "name": "Shot", "active": false, "components": [ { "type": "TimelineEvents",
                "OnTimelineStart": [ { "target": "/Recorder", "component": "Recorder", "method": "Note", "arg": "start" } ],
                "OnTimelineEnd": [ { "target": "/Recorder", "component": "Recorder", "method": "Note", "arg": "end" } ] } ] },
            { "name": "Skip", "components": [ { "type": "Button" } ] },
            { "name": "Cutscenes", "components": [ { "type": "TimelineManager",
                "playableDirector": { "ref": "/Director", "component": "TimelinePlayer" },
                "Custscens": [ { "asset": "timelines/a.json" }, { "asset": "timelines/b.json" } ],
                "CinematicBars": { "ref": "/Bars", "component": "Animator" }, "Subtitles": { "ref": "/Subtitles" } },
              { "type": "TimelineController", "Cutscene": "Intro", "OverideThisTimeline": { "asset": "timelines/b.json" },
                "SkipButton": { "ref": "/Skip", "component": "Button" } } ] } ] })"),
                                           "cutscenes.json")
                        .ok());
        manager = world.Find("/Cutscenes")->Get<TimelineManager>();
        controller = world.Find("/Cutscenes")->Get<TimelineController>();
        director = world.Find("/Director")->Get<TimelinePlayer>();
    }
    TimelineManager* manager = nullptr;
    TimelineController* controller = nullptr;
    TimelinePlayer* director = nullptr;
};

TEST_F(CutsceneTest, AnIndexPastTheListPlaysTheLastCutscene) {
    // The list holds two entries, so index 3 is past its end. A duration of 12 identifies the
    // second entry, since the first lasts 4 s.
    manager->PlayFromTimelines(3);
    EXPECT_DOUBLE_EQ(director->duration(), 12);
    EXPECT_EQ(director->state(), PlayState::Playing);
}

TEST_F(CutsceneTest, SkippingLandsJustBeforeTheEndAndPlaysTheBarsOut) {
    manager->PlayFromTimelines(1);
    RunUntil(2);
    manager->SkipCutscene();
    // The manager lands 0.1 s before the end of the 12 s timeline: 12 - 0.1 = 11.9.
    EXPECT_NEAR(director->time(), 11.9, 1e-6);
    Frames(1);
    // The bars start in CinematicBarsIn by default, so finding them in the out state shows that
    // the skip changed it.
    EXPECT_EQ(world.Find("/Bars")->Get<Animator>()->CurrentState(0).name, "CinematicBarsOut");
    controller->PlayThisTimeline(director);
    // The clock has already moved on from the first half, so the wait is counted from now.
    RunUntil(now() + 2);
    controller->SkipCutscene();
    // The controller keeps a larger margin than the manager: 12 - 0.2 = 11.8.
    EXPECT_NEAR(director->time(), 11.8, 1e-6);
}

TEST_F(CutsceneTest, PlayingTwiceLeavesOneSkipListenerAndNoButtonIsLogged) {
    Button* skip = world.Find("/Skip")->Get<Button>();
    controller->PlayThisTimeline(director);
    controller->PlayThisTimeline(director);
    // Each play hooks the skip button, so a second play must not leave a second listener behind,
    // or one click would skip twice.
    EXPECT_EQ(skip->onClick.size(), 1u);
    RunUntil(3);
    skip->Click();
    // 11.8 is the controller's landing point and not the manager's 11.9, which shows whose
    // listener the click reached.
    EXPECT_NEAR(director->time(), 11.8, 1e-6);
    controller->SkipButton = {};
    Log::Capture cap;
    controller->PlayThisTimeline(director);
    EXPECT_EQ(cap.Count(LogLevel::Error, "NoSkipButtton"), 1);
}

TEST_F(CutsceneTest, ACutsceneObjectShowsSubtitlesWhileOnAndFiresStartThenEnd) {
    manager->PlayFromTimelines(Cutscene::Intro);
    // Starts the second cutscene over the first while it is still running. The notes at the end
    // hold a single "stopped", so being replaced does not count as a stop.
    manager->PlayFromTimelines(1);
    Frames(2);
    EXPECT_TRUE(Named("Subtitles")->switchedOn());
    // Goes past the 12 s of timeline b, so both the activation track and the director have
    // finished.
    RunUntil(13);
    EXPECT_FALSE(Named("Subtitles")->switchedOn());
    // The order matters: /Shot goes off, giving "end", before the director reports that it has
    // stopped.
    EXPECT_EQ(world.Find("/Recorder")->Get<Recorder>()->notes,
              (std::vector<std::string>{"start", "end", "stopped"}));
}

// A cutscene left without an asset ends at once, as if it had played, so whatever waits for its
// end goes on; the director says so once however often it is asked.
TEST_F(CutsceneTest, ACutsceneWithoutAnAssetWarnsOnceAndEndsAsIfPlayed) {
    // The reference stays good through all the cases because the scene is not loaded again.
    auto& notes = world.Find("/Recorder")->Get<Recorder>()->notes;
    // One capture spans all three cases, so the count at the end covers every request to play
    // nothing.
    Log::Capture cap;
    struct Case {
        const char* what;
        std::function<void()> play;
    };
    const Case cases[] = {
        {"an empty list entry",
         [&] {
             // The cases change the shared manager and controller and do not restore them, so
             // their order is part of the test.
             manager->Custscens = {nullptr};
             manager->PlayFromTimelines(0);
         }},
        {"an empty list",
         [&] {
             manager->Custscens.clear();
             manager->PlayFromTimelines(Cutscene::Intro);
         }},
        {"no override",
         [&] {
             controller->OverideThisTimeline = nullptr;
             controller->PlayThisTimeline(director);
         }},
    };
    for (const Case& c : cases) {
        // Without this, the "stopped" of an earlier case would remain in the list and spoil the
        // comparison.
        notes.clear();
        c.play();
        Frames(2);
        EXPECT_EQ(notes, std::vector<std::string>{"stopped"}) << c.what;
        EXPECT_NE(director->state(), PlayState::Playing) << c.what;
    }
    EXPECT_EQ(cap.Count(LogLevel::Warning,
                        "cutscenes.json: object '/Director', TimelinePlayer: nothing to play; "
                        "expected a timeline asset"),
              1);
    // Only the last case goes through the controller, and it hooks the button even though nothing
    // was played.
    EXPECT_EQ(world.Find("/Skip")->Get<Button>()->onClick.size(), 1u);  // skipping does no harm
    world.Find("/Skip")->Get<Button>()->Click();
}

// A scene naming a timeline file that is not there still loads: one warning names the file, the
// place and what was expected, and the cutscene ends at once when played.
TEST_F(CutsceneTest, ASceneNamingAMissingTimelineLoadsAndItsCutsceneEndsAtOnce) {
    // The warning is written during the load, so the capture has to be in place first.
    Log::Capture cap;
    ASSERT_TRUE(world.scenes()
                    .LoadSceneFromJson(nlohmann::json::parse(R"({ "objects": [
        { "name": "Recorder", "components": [ { "type": "Recorder" } ] },
        { "name": "Player2", "components": [ { "type": "TimelinePlayer",
            "playableAsset": { "asset": "timelines/gone.json" },
            "stopped": [ { "target": "/Recorder", "component": "Recorder", "method": "Note", "arg": "stopped" } ] } ] } ] })"),
                                       "story.json")
                    .ok());
    // The path counts from zero: objects/1 is Player2, the second object, and components/0 is its
    // player.
    EXPECT_EQ(cap.Count(LogLevel::Warning,
                        "story.json: /objects/1/components/0/playableAsset: "
                        "cannot load asset 'timelines/gone.json'"),
              1);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "expected a timeline file"), 1);
    Frames(2);
    // No test code asks this player to play and the scene does not set playOnAwake to false, so
    // the stop comes from it starting by itself.
    EXPECT_EQ(world.Find("/Recorder")->Get<Recorder>()->notes, std::vector<std::string>{"stopped"});
    EXPECT_EQ(cap.Count(LogLevel::Warning, "nothing to play"), 0);  // said once, at the load
}

}  // namespace
}  // namespace hc::test
