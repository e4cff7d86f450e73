/*
 * Drives an ObjectiveManager directly through its trigger callbacks, activation and delayed
 * completion, with no physics step involved. Designer events are wired to a Recorder, so each test
 * compares one ordered list of notes with what should have fired. The base fixture builds a fresh
 * objective and recorder, and the delay fixture adds a listener on top. Simulated time moves only
 * when a test runs frames, 20 of them to a second.
 */
#include "Recorder.h"
#include "core/RegisterGame.h"
#include "missions/ObjectiveManager.h"
#include "missions/Register.h"
#include "tests/core/GameTestWorld.h"

namespace hc::test {
namespace {

class ObjectiveTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        RegisterGameComponents();
        rec = Make("Recorder")->Add<Recorder>();
        NewObjective();
    }
    // Replaces `objective` and `manager` without destroying the previous object. Clearing the
    // notes lets a test loop start each round from an empty list while the same recorder stays in
    // use.
    void NewObjective() {
        objective = Make("Objective");
        objective->Add<BoxCollider>()->SetTrigger(true);
        manager = objective->Add<ObjectiveManager>();
        rec->notes.clear();
    }
    // A collider on an object with `tag`, as the physics step would report it.
    Collider& Body(const std::string& tag) {
        SceneObject* g = Make(tag + "Body");
        g->SetTag(tag);
        return *g->Add<CapsuleCollider>();
    }
    ObjectiveTrigger& AddEntry(const std::string& id, bool checkTags, std::vector<std::string> tags,
                               bool destroy = false) {
        // The notes are the id plus the callback, so "hero" gives "hero.enter". The returned
        // reference points into the vector, and a later AddEntry may reallocate it.
        ObjectiveTrigger t;
        t.checkTags = checkTags;
        t.tagsInvolved = std::move(tags);
        t.destroyThisOnEnter = destroy;
        t.OnEnterEvent.AddCall(rec, "Note", id + ".enter");
        t.OnStayEvent.AddCall(rec, "Note", id + ".stay");
        t.OnExitEvent.AddCall(rec, "Note", id + ".exit");
        manager->objectiveTriggerEvents.push_back(std::move(t));
        return manager->objectiveTriggerEvents.back();
    }
    Recorder* rec = nullptr;
    SceneObject* objective = nullptr;
    ObjectiveManager* manager = nullptr;
};

TEST_F(ObjectiveTest, TriggerEntriesFilterByTagAndFireInArrayOrder) {
    using V = std::vector<std::string>;
    struct Case {
        const char* tag;
        V notes;
    } cases[] = {
        {"Vehicle", {"any.enter", "any.stay", "any.exit"}},
        {"Player",
         {"hero.enter", "any.enter", "heroOrCop.enter", "hero.stay", "any.stay", "heroOrCop.stay",
          "hero.exit", "any.exit", "heroOrCop.exit"}},
        {"Police",
         {"any.enter", "heroOrCop.enter", "any.stay", "heroOrCop.stay", "any.exit",
          "heroOrCop.exit"}},
        {"player", {"any.enter", "any.stay", "any.exit"}},  // tags are case-sensitive
    };
    AddEntry("hero", true, {"Player"});
    AddEntry("any", false, {"Player"});  // the list is ignored without checkTags
    AddEntry("heroOrCop", true, {"Police", "Player"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        rec->notes.clear();
        Collider& body = Body(c.tag);
        manager->OnTriggerBegin(body);
        manager->OnTriggerInside(body);
        manager->OnTriggerEnd(body);
        EXPECT_EQ(rec->notes, c.notes);
    }
}

TEST_F(ObjectiveTest, DestroyOnEnterWaitsForTheEndOfTheFrame) {
    for (bool checkTags : {true, false}) {
        SCOPED_TRACE(checkTags);
        NewObjective();
        AddEntry("first", checkTags, {"Player"}, true);
        AddEntry("second", checkTags, {"Player"});
        Ref<SceneObject> self(objective);
        bool presentInEvent = false;
        // This listens on the second entry while the first one asks for destruction, so it proves
        // that the later entries still run on a live object.
        manager->objectiveTriggerEvents[1].OnEnterEvent.Listen(
            [&] { presentInEvent = static_cast<bool>(self); });
        // Stay and exit never destroy.
        manager->OnTriggerInside(Body("Player"));
        manager->OnTriggerEnd(Body("Player"));
        // A destruction requested by stay or exit would be carried out in this frame, before the
        // enter is sent.
        Frames(1);
        ASSERT_TRUE(self);
        manager->OnTriggerBegin(Body("Player"));
        EXPECT_EQ(rec->notes,
                  (std::vector<std::string>{"first.stay", "second.stay", "first.exit",
                                            "second.exit", "first.enter", "second.enter"}));
        EXPECT_TRUE(presentInEvent);
        EXPECT_TRUE(self);
        Frames(1);
        EXPECT_FALSE(self);
    }
}

TEST_F(ObjectiveTest, AnotherTagDoesNotDestroy) {
    // The destroy flag is set but the tag does not match, so the filter has to hold back both the
    // event and the destruction.
    AddEntry("hero", true, {"Player"}, true);
    Ref<SceneObject> self(objective);
    manager->OnTriggerBegin(Body("Vehicle"));
    Frames(1);
    EXPECT_TRUE(self);
    EXPECT_TRUE(rec->notes.empty());
}

TEST_F(ObjectiveTest, ActivationAssignsTheObjectiveEachTime) {
    manager->OnObjectiveAssigned.AddCall(rec, "Note", std::string("assigned"));
    objective->SetActive(false);
    objective->SetActive(true);
    objective->SetActive(false);
    objective->SetActive(true);
    EXPECT_EQ(rec->notes, (std::vector<std::string>{"assigned", "assigned"}));
}

class DelayedCompletionTest : public ObjectiveTest {
  protected:
    void SetUp() override {
        ObjectiveTest::SetUp();
        manager->OnObjectiveCompleteWithDelay.AddCall(rec, "Note", std::string("delayed"));
        Frames(1);
    }
};

TEST_F(DelayedCompletionTest, CountsOnlyUnpausedTime) {
    Log::Capture cap;
    // Of the 3 s, 1 s passes before the pause. The 200 paused frames would be 10 s if they
    // counted, yet nothing may fire until 2 more unpaused seconds have run.
    manager->InvokeWithDelay(3);
    EXPECT_EQ(cap.Count(LogLevel::Info, "DELAY"), 1);
    const double t0 = now();
    Frames(20);  // 1 s
    world.time().timeScale = 0;
    Frames(200);
    EXPECT_TRUE(rec->notes.empty());
    world.time().timeScale = 1;
    RunUntil(t0 + 2.95);
    EXPECT_TRUE(rec->notes.empty());
    RunUntil(t0 + 3.0);
    EXPECT_EQ(rec->notes, std::vector<std::string>{"delayed"});
}

TEST_F(DelayedCompletionTest, InactiveObjectiveDoesNothing) {
    objective->SetActive(false);
    Log::Capture cap;
    manager->InvokeWithDelay(1);
    objective->SetActive(true);
    // 40 frames are 2 s, twice the delay, so a countdown kept from the inactive call would show
    // up.
    Frames(40);
    EXPECT_EQ(cap.Count(LogLevel::Off, "DELAY"), 0);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 0);
    EXPECT_TRUE(rec->notes.empty());
}

TEST_F(DelayedCompletionTest, SwitchingTheObjectiveOffCancelsIt) {
    manager->InvokeWithDelay(1);
    // Half of the 1 s delay has run when the objective goes off. The 2 s after it returns would
    // expose a countdown that was only suspended.
    Frames(10);
    objective->SetActive(false);
    Frames(1);
    objective->SetActive(true);
    Frames(40);
    EXPECT_TRUE(rec->notes.empty());
}

}  // namespace
}  // namespace hc::test
