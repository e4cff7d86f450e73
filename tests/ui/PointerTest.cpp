/*
 * Feeds mouse, touch and scripted pointer input into small canvas scenes and checks which element
 * or game button reacts. Input is written first and a frame then applies it; the Mouse helpers run
 * that frame themselves, while tests that mix several pointers set the input and call Frame by
 * hand. Results are read from click counters, recorded events and the state of the controls. Hit
 * testing and canvas fitting are also checked directly, without frames. Positions given to the
 * input are window pixels, which match canvas pixels until a test changes the window size.
 */
#include "UiTestScene.h"

#include <nlohmann/json.hpp>

#include "engine/input/InputScript.h"
#include "engine/reflect/TypeBuilder.h"

using namespace hc;
using namespace hc::test;

namespace {

// --- Hit testing ---------------------------------------------------------------------------

// Two overlapping elements; each case changes the scene and says which one the point hits.
struct HitCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // A plain function pointer, so the lambdas in the list below cannot capture anything. Each
    // gets all three objects and changes what it needs.
    void (*setup)(SceneObject* back, SceneObject* front, SceneObject* canvas);
    const char* expected;  // name of the hit object, or "" for none
};

class HitTest : public UiScene, public ::testing::WithParamInterface<HitCase> {};

// The point (200, 200) lies in both elements: Back covers 100 to 300 and Front 150 to 350 on each
// axis. Without any change Front wins as the later sibling.
TEST_P(HitTest, FrontMostTargetWins) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* back = MakeElement(canvas, "Back", {100, 100, 200, 200});
    SceneObject* front = MakeElement(canvas, "Front", {150, 150, 200, 200});
    // No frame runs between this change and the ray cast, so the cast has to see the new state at
    // once.
    GetParam().setup(back, front, canvas);
    SceneObject* hit = UiSystem::CastRay(world, {200, 200});
    EXPECT_EQ(hit ? hit->name : std::string(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ui, HitTest,
    ::testing::Values(
        HitCase{"LaterSiblingOnTop", [](SceneObject*, SceneObject*, SceneObject*) {}, "Front"},
        HitCase{"SiblingOrderChanged",
                [](SceneObject* back, SceneObject*, SceneObject*) {
                    // Moves Back behind Front in the child list, and the later sibling is on top.
                    back->transform().SetSiblingIndex(1);
                },
                "Back"},
        HitCase{"RaycastTargetOffPassesThrough",
                [](SceneObject*, SceneObject* front, SceneObject*) {
                    front->Get<Image>()->raycastTarget = false;
                },
                "Back"},
        HitCase{"DisabledGraphicPassesThrough",
                [](SceneObject*, SceneObject* front, SceneObject*) {
                    front->Get<Image>()->SetEnabled(false);
                },
                "Back"},
        HitCase{"InactiveObjectPassesThrough",
                [](SceneObject*, SceneObject* front, SceneObject*) { front->SetActive(false); },
                "Back"},
        HitCase{"GroupNotBlockingPassesThrough",
                [](SceneObject*, SceneObject* front, SceneObject*) {
                    front->Add<CanvasGroup>()->blocksRaycasts = false;
                },
                "Back"},
        HitCase{"GroupNotBlockingHidesWholeSubtree",
                [](SceneObject*, SceneObject*, SceneObject* canvas) {
                    // The group sits on the canvas here, so it covers both elements and nothing is
                    // left to hit.
                    canvas->Add<CanvasGroup>()->blocksRaycasts = false;
                },
                ""},
        HitCase{"NotInteractableGroupStillBlocks",
                [](SceneObject*, SceneObject* front, SceneObject*) {
                    // Unlike blocksRaycasts, this does not open the way to what lies behind: the
                    // element still takes the hit.
                    front->Add<CanvasGroup>()->interactable = false;
                },
                "Front"},
        HitCase{"InactiveCanvasHitsNothing",
                [](SceneObject*, SceneObject*, SceneObject* canvas) {
                    // Switches off the Canvas component while its object stays active.
                    canvas->Get<Canvas>()->SetEnabled(false);
                },
                ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiScene, HigherSortOrderCanvasIsOnTopWhateverTheCreationOrder) {
    // Created first but with the higher order, so creation order cannot explain the result. Hits
    // are listed front to back, the reverse of the draw list's order.
    SceneObject* top = MakeCanvas(5, "Top");
    SceneObject* bottom = MakeCanvas(0, "Bottom");
    MakeElement(top, "OnTop", {0, 0, 100, 100});
    MakeElement(bottom, "Below", {0, 0, 100, 100});
    auto all = UiSystem::CastRayAll(world, {50, 50});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->name, "OnTop");
    EXPECT_EQ(all[1]->name, "Below");
}

TEST_F(UiScene, PressOnChildGraphicGoesToNearestHandlerAbove) {
    SceneObject* canvas = MakeCanvas();
    int clicks = 0;
    Button* b = MakeButton(canvas, "Button", {100, 100, 200, 80}, &clicks);
    // The point clicked below lies on this label, which covers the button there but handles no
    // clicks itself. The press climbs to the parent button.
    MakeElement(&b->sceneObject(), "Label", {120, 110, 100, 30});
    MouseClick({130, 120});
    EXPECT_EQ(clicks, 1);
}

// --- Clicks --------------------------------------------------------------------------------

TEST_F(UiScene, ClickOnlyWhenReleasedOverTheElementThatGotThePress) {
    SceneObject* canvas = MakeCanvas();
    int a = 0, b = 0;
    MakeButton(canvas, "A", {0, 0, 100, 100}, &a);
    MakeButton(canvas, "B", {200, 0, 100, 100}, &b);

    MouseClick({50, 50});
    EXPECT_EQ(a, 1);
    // Update of the frame that applied the release already sees the click.
    MouseDown({50, 50});
    MouseMove({250, 50});
    // The press was on A and the release is over B, so neither may count a click.
    MouseUp({250, 50});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    // Pressed outside, released over B.
    MouseDown({500, 400});
    MouseUp({250, 50});
    EXPECT_EQ(b, 0);
    // Dragged out and back in still clicks.
    MouseDown({250, 50});
    MouseMove({600, 50});
    // The release point differs from the press point. What counts is that both lie on B, not that
    // the pointer stayed there in between.
    MouseUp({260, 60});
    EXPECT_EQ(b, 1);
}

// Records in Update how many clicks it has seen.
class Watcher : public Component {
    HC_TYPE(Watcher)
  public:
    static void Reflect(TypeBuilder<Watcher>& b) { b.Base<Component>(); }
    // Must be set before the first frame after the component is added, because Update reads
    // through it without a check.
    int* clicks = nullptr;
    // Starts at -1 so that an Update that never ran can be told from one that saw no clicks.
    int seenInUpdate = -1;
    void Update() override { seenInUpdate = *clicks; }
};

TEST_F(UiScene, ClickIsSeenByUpdateOfTheSameFrame) {
    SceneObject* canvas = MakeCanvas();
    int clicks = 0;
    MakeButton(canvas, "A", {0, 0, 100, 100}, &clicks);
    auto* w = world.CreateObject("W")->Add<Watcher>();
    w->clicks = &clicks;
    MouseDown({50, 50});
    // The release frame must deliver the click before the components' Update runs, otherwise the
    // watcher would still read 0.
    MouseUp({50, 50});
    EXPECT_EQ(w->seenInUpdate, 1);
}

TEST_F(UiScene, NotInteractableButtonAndGroupSwallowThePressWithoutActing) {
    SceneObject* canvas = MakeCanvas();
    int behind = 0, front = 0;
    // Lies under the whole front button, so a press that slipped through would show up in its
    // count.
    MakeButton(canvas, "Behind", {0, 0, 300, 300}, &behind);
    Button* b = MakeButton(canvas, "Front", {50, 50, 100, 100}, &front);

    b->interactable = false;
    MouseDown({100, 100});
    EXPECT_FALSE(b->pressed());
    MouseUp({100, 100});
    EXPECT_EQ(front, 0);
    EXPECT_EQ(behind, 0);

    // Restored first, so that the group alone is what stops the next press.
    b->interactable = true;
    auto* group = b->sceneObject().Add<CanvasGroup>();
    group->interactable = false;
    MouseDown({100, 100});
    EXPECT_FALSE(b->pressed());
    MouseUp({100, 100});
    EXPECT_EQ(front, 0);
    EXPECT_EQ(behind, 0);

    // Counter-check: the same click works again once nothing switches the button off, so the zeros
    // above come from the flags and not from a missed target.
    group->interactable = true;
    MouseClick({100, 100});
    EXPECT_EQ(front, 1);
    EXPECT_EQ(behind, 0);
}

TEST_F(UiScene, ReplacingClickListenersKeepsOnlyTheNewOne) {
    SceneObject* canvas = MakeCanvas();
    int oldCalls = 0, newCalls = 0;
    Button* b = MakeButton(canvas, "A", {0, 0, 100, 100}, &oldCalls);
    // MakeButton has already attached a listener that counts into oldCalls. This adds a second,
    // and a single ClearListeners must remove both.
    b->onClick.Listen([&] { ++oldCalls; });
    b->onClick.ClearListeners();
    b->onClick.Listen([&] { ++newCalls; });
    MouseClick({50, 50});
    EXPECT_EQ(oldCalls, 0);
    EXPECT_EQ(newCalls, 1);
    // Removing all again inside the handler's own click must not break the press in progress.
    b->onClick.ClearListeners();
    // The first click raises newCalls from 1 to 2 and empties the listener list during its own
    // call. The second click finds no listener, so the count stays 2.
    b->onClick.Listen([&] {
        ++newCalls;
        b->onClick.ClearListeners();
    });
    MouseClick({50, 50});
    MouseClick({50, 50});
    EXPECT_EQ(newCalls, 2);
}

TEST_F(UiScene, PressedElementDestroyedMidPressIsReleasedQuietly) {
    SceneObject* canvas = MakeCanvas();
    int clicks = 0;
    Button* b = MakeButton(canvas, "A", {0, 0, 100, 100}, &clicks);
    MouseDown({50, 50});
    // Destroys the target between press and release, and `b` must not be used after this. The
    // release point is inside the old rect, so the click is missing because the element is gone,
    // not because the pointer left it.
    world.DestroyNow(&b->sceneObject());
    MouseMove({60, 60});
    MouseUp({60, 60});
    EXPECT_EQ(clicks, 0);
}

// --- Drags ---------------------------------------------------------------------------------

TEST_F(UiScene, DragGoesToThePressedElementWithDeltasInCanvasPixels) {
    input.SetWindowSize(1920, 1080);  // two window pixels per canvas pixel
    SceneObject* canvas = MakeCanvas();
    // Covers 100 to 200 on both axes in canvas pixels, which is 200 to 400 in this window.
    auto* rec = MakeElement(canvas, "Pad", {100, 100, 100, 100})->Add<PointerRecorder>();
    MouseDown({300, 300});  // canvas (150, 150)
    MouseMove({360, 300});  // +30 canvas px right
    MouseMove({360, 340});  // +20 down
    MouseMove({900, 900});  // far outside: still dragged
    MouseUp({900, 900});

    // The first move yields both BeginDrag and a Drag, so three moves give three Drags. Up comes
    // before EndDrag.
    std::vector<std::string> want = {"Down", "BeginDrag", "Drag", "Drag", "Drag", "Up", "EndDrag"};
    EXPECT_EQ(rec->kinds(), want);
    // Stops here on a wrong length, because the lines below index into the log.
    ASSERT_EQ(rec->log.size(), want.size());
    // The pointer moved 360 - 300 = 60 window pixels, which at scale 2 are 30 canvas pixels.
    // screenDelta keeps the 60.
    EXPECT_EQ(rec->log[2].data.delta, Vec2(30, 0));
    EXPECT_EQ(rec->log[2].data.screenDelta, Vec2(60, 0));
    EXPECT_EQ(rec->log[3].data.delta, Vec2(0, 20));
    // The press at (150, 150) plus the two moves of 30 right and 20 down.
    EXPECT_EQ(rec->log[3].data.position, Vec2(180, 170));
    // The press position stays the same through the whole gesture, up to and including EndDrag.
    for (auto& e : rec->log) {
        EXPECT_EQ(e.data.pressPosition, Vec2(150, 150)) << e.kind;
        EXPECT_EQ(e.data.pointerId, kMousePointerId);
    }
}

TEST_F(UiScene, HoverFollowsTheMouseAndAFingerWhileItIsDown) {
    SceneObject* canvas = MakeCanvas();
    auto* rec = MakeElement(canvas, "Pad", {100, 100, 100, 100})->Add<PointerRecorder>();
    MouseMove({150, 150});
    MouseMove({160, 150});  // still over: no repeat
    // Leaves the pad, which ends at x 200, so the mouse's Exit is recorded before the finger
    // comes.
    MouseMove({400, 150});
    // A finger has no position before it lands, so its Enter comes with the press and its Exit
    // with the release, without any move.
    input.PointerDown(0, {150, 150});
    Frame();
    input.PointerUp(0, {150, 150});
    Frame();
    // The number is the pointer id: -1 for the mouse, 0 for the first finger.
    std::vector<std::string> want = {"Enter -1", "Exit -1", "Enter 0", "Exit 0"};
    EXPECT_EQ(rec->hover, want);
}

TEST_F(UiScene, SliderDragSetsClampedValue) {
    SceneObject* canvas = MakeCanvas();
    // The slider spans x 100 to 300, so with a range of 0 to 10 the value is (x - 100) / 20: x 200
    // gives 5, 250 gives 7.5 and 120 gives 1.
    auto* s = MakeElement(canvas, "Slider", {100, 100, 200, 20})->Add<Slider>();
    s->minValue = 0;
    s->maxValue = 10;
    int changes = 0;
    s->onValueChanged.Listen([&] { ++changes; });

    struct Step {
        float x;
        float value;
    };
    MouseDown({200, 110});
    EXPECT_FLOAT_EQ(s->value(), 5);
    // At 900 and -50 the pointer is past the ends, so the value stops at 10 and at 0 while the
    // drag goes on.
    for (Step st : {Step{250, 7.5f}, Step{900, 10}, Step{-50, 0}, Step{120, 1}}) {
        MouseMove({st.x, 110});
        EXPECT_FLOAT_EQ(s->value(), st.value) << "x " << st.x;
    }
    MouseUp({120, 110});
    // One change for the press and one for each of the four moves. The release at the last
    // position adds none.
    EXPECT_EQ(changes, 5);

    s->interactable = false;
    // On a working slider x 300 would set 10; the value must stay at 1.
    MouseDown({300, 110});
    MouseUp({300, 110});
    EXPECT_FLOAT_EQ(s->value(), 1);
}

// --- Joystick ------------------------------------------------------------------------------

struct StickCase {
    const char* name;
    Vec2 offset;  // from the stick's centre, canvas pixels (y down)
    // Compared with the length of the value, not with pixels: 0.4 here means 40 pixels from the
    // centre.
    float deadZone;
    // Vertical is positive upwards, so its sign is the opposite of the offset's y.
    float horizontal, vertical;
};

class JoystickTest : public UiScene, public ::testing::WithParamInterface<StickCase> {};

// The stick is a 200 x 200 rect centred at (200, 300): values are offset / 100.
TEST_P(JoystickTest, DragGivesValuesThatReturnToZeroOnRelease) {
    const StickCase& c = GetParam();
    SceneObject* canvas = MakeCanvas();
    auto* j = MakeElement(canvas, "Stick", {100, 200, 200, 200})->Add<Joystick>();
    j->deadZone = c.deadZone;
    const Vec2 centre(200, 300);
    MouseDown(centre);
    // The press is exactly at the centre, so holding the stick without moving gives no value.
    EXPECT_EQ(j->Horizontal(), 0);
    MouseMove(centre + c.offset);
    EXPECT_NEAR(j->Horizontal(), c.horizontal, 1e-5f);
    EXPECT_NEAR(j->Vertical(), c.vertical, 1e-5f);
    // Released away from the centre, so the zeros below come from the release and not from the
    // pointer's position.
    MouseUp(centre + c.offset);
    EXPECT_EQ(j->Horizontal(), 0);
    EXPECT_EQ(j->Vertical(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ui, JoystickTest,
                         ::testing::Values(StickCase{"Right30", {30, 0}, 0, 0.3f, 0},
                                           StickCase{"Left60", {-60, 0}, 0, -0.6f, 0},
                                           StickCase{"UpIsPositive", {0, -50}, 0, 0, 0.5f},
                                           StickCase{
                                               "BeyondRimIsUnitLength", {300, -400}, 0, 0.6f, 0.8f},
                                           StickCase{"InsideDeadZone", {30, 0}, 0.4f, 0, 0},
                                           StickCase{"OutsideDeadZone", {50, 0}, 0.4f, 0.5f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiScene, JoystickHandleRangeMovesOnlyTheKnob) {
    SceneObject* canvas = MakeCanvas();
    auto* j = MakeElement(canvas, "Stick", {100, 200, 200, 200})->Add<Joystick>();
    // Halves the knob's travel: 40 pixels of drag move it by 20, from 200 to 220, while the value
    // is still 40 / 100 = 0.4.
    j->handleRange = 0.5f;
    MouseDown({200, 300});
    MouseMove({240, 300});
    EXPECT_NEAR(j->Horizontal(), 0.4f, 1e-5f);
    EXPECT_EQ(j->KnobCenter(j->Get<UiRect>()->Rect()), Vec2(220, 300));
}

// One finger steers the joystick while another taps a button; the platform's synthetic mouse
// press for the finger must not press the button a second time.
TEST_F(UiScene, TwoTouchesDriveJoystickAndButtonAtOnce) {
    SceneObject* canvas = MakeCanvas();
    // Its centre is (100, 440), so finger 0 starts with a value of zero.
    auto* j = MakeElement(canvas, "Stick", {0, 340, 200, 200})->Add<Joystick>();
    int clicks = 0;
    Button* b = MakeButton(canvas, "Jump", {800, 400, 100, 100}, &clicks);

    input.PointerDown(0, {100, 440});
    Frame();
    // Moves the stick by 50 pixels, to 0.5, in the same frame in which finger 1 lands on the
    // button.
    input.PointerMove(0, {150, 440});
    input.PointerDown(1, {850, 450});
    input.SetMousePosition({850, 450}, false);  // what the platform reports for finger 1
    input.SetKey("mouse 0", true);
    Frame();
    EXPECT_NEAR(j->Horizontal(), 0.5f, 1e-5f);
    EXPECT_TRUE(b->pressed());

    input.PointerUp(1, {850, 450});
    input.SetKey("mouse 0", false);
    // Now straight above the centre by 50 pixels: horizontal goes back to 0 and vertical becomes
    // 0.5.
    input.PointerMove(0, {100, 390});
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(j->Horizontal(), 0, 1e-5f);
    EXPECT_NEAR(j->Vertical(), 0.5f, 1e-5f);
    // One more frame without new input, to catch a second click that would arrive late from the
    // mouse.
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->pressed());

    // A second finger landing on the held stick does not take it over.
    input.PointerDown(2, {20, 360});
    Frame();
    EXPECT_NEAR(j->Vertical(), 0.5f, 1e-5f);
    input.PointerUp(2, {20, 360});
    Frame();
    EXPECT_NEAR(j->Vertical(), 0.5f, 1e-5f);
    // Lifting finger 2 left the value alone. The stick goes back to zero when the finger that
    // holds it is lifted.
    input.PointerUp(0, {100, 390});
    Frame();
    EXPECT_EQ(j->Vertical(), 0);
    EXPECT_EQ(clicks, 1);
}

// --- Canvas fit ------------------------------------------------------------------------------

struct FitCase {
    Vec2 window;
    // Window pixels per canvas pixel, the same on both axes.
    float scale;
    // Where the canvas's top left corner lands, in window pixels; this is also the width or height
    // of one bar.
    Vec2 offset;
};

class CanvasFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(CanvasFitTest, ReferenceCanvasIsLetterboxedIntoTheWindow) {
    const FitCase& c = GetParam();
    CanvasFit f = CanvasFit::For(c.window);
    EXPECT_FLOAT_EQ(f.scale, c.scale);
    EXPECT_EQ(Canvas::CanvasToWindow({0, 0}, c.window), c.offset);
    EXPECT_EQ(Canvas::CanvasToWindow({960, 540}, c.window), c.offset + Vec2(960, 540) * c.scale);
    // Maps a point to the window and back, so the two conversions must undo each other for each
    // window shape, including the empty one.
    EXPECT_EQ(Canvas::WindowToCanvas(Canvas::CanvasToWindow({123, 45}, c.window), c.window),
              Vec2(123, 45));
}

// The scale is the smaller of width / 960 and height / 540, and the space left over is split
// evenly: (1280 - 960) / 2 = 160, (1080 - 540) / 2 = 270. An empty window must give scale 1 and no
// offset, since a scale of 0 could not be undone.
INSTANTIATE_TEST_SUITE_P(
    Ui, CanvasFitTest,
    ::testing::Values(FitCase{{960, 540}, 1, {0, 0}}, FitCase{{1920, 1080}, 2, {0, 0}},
                      FitCase{{1280, 540}, 1, {160, 0}},  // wider: bars left and right
                      FitCase{{960, 1080}, 1, {0, 270}},  // taller: bars top and bottom
                      FitCase{{0, 0}, 1, {0, 0}}));

TEST_F(UiScene, PointerInScaledWindowHitsTheElementDrawnThere) {
    SceneObject* canvas = MakeCanvas();
    int clicks = 0;
    MakeButton(canvas, "Corner", {860, 440, 100, 100}, &clicks);
    input.SetWindowSize(1280, 540);  // canvas spans x 160..1120
    // Canvas x is 1100 - 160 = 940, inside the button's 860 to 960. The click at 1150 below
    // becomes 990, past the canvas edge.
    MouseClick({1100, 500});
    EXPECT_EQ(clicks, 1);
    MouseClick({1150, 500});  // in the bar beside the canvas
    EXPECT_EQ(clicks, 1);
    input.SetWindowSize(1920, 1080);
    // At scale 2 this is canvas (950, 530), again on the button.
    MouseClick({1900, 1060});
    EXPECT_EQ(clicks, 2);
    // The mouse button is already up, so this asks where the pointer is, not whether it is
    // pressed.
    EXPECT_TRUE(ui.IsPointerOverUi(kMousePointerId));
}

// A scripted pointer is given in canvas pixels and must land where the canvas is drawn, in any
// window shape: near the corner of a wide window it is on the corner button, not in the bar.
TEST_F(UiScene, ScriptedPointerInWideWindowLandsOnTheCanvas) {
    SceneObject* canvas = MakeCanvas();
    int clicks = 0;
    MakeButton(canvas, "Corner", {860, 440, 100, 100}, &clicks);
    input.SetWindowSize(1280, 540);
    // Canvas x 900 is window x 1060 here. Read as a window position, 900 would be canvas x 740 and
    // miss the button. The "up" event gives no position, yet must still complete the click.
    auto script = InputScript::FromJson(nlohmann::json::parse(R"({ "events": [
        { "frame": 0, "pointer": "down", "id": 0, "position": [900, 490] },
        { "frame": 1, "pointer": "up", "id": 0 } ] })"),
                                        "tap.json", nullptr);
    ASSERT_TRUE(script);
    // The script ends with frame 1; the third frame shows that the click is not repeated. Each
    // frame's events are applied before the frame runs.
    for (int frame = 0; frame < 3; ++frame) {
        script->ApplyFrame(frame, input);
        Frame();
    }
    EXPECT_EQ(clicks, 1);
}

// --- The UI owns the pointers that land on it ---------------------------------------------

// The mouse's left button also drives a game button ("Fire1"); a press on a UI element must
// reach the UI only, a press on open ground the game only.
struct ClaimCase {
    const char* name;
    Vec2 at;
    bool overElement;  // the press lands on the button
};

class PressOwnerTest : public UiScene, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(PressOwnerTest, PressGoesToTheUiOrToTheGameNeverBoth) {
    InputMap map;
    // Binds the game button to the same mouse button that clicks UI elements, so both sides
    // compete for each press.
    map.buttons["Fire1"].controls = {input_control::MouseButton(0)};
    input.SetMap(map);
    SceneObject* canvas = MakeCanvas();
    int clicks = 0;
    MakeButton(canvas, "Jump", {800, 400, 100, 100}, &clicks);
    const ClaimCase& c = GetParam();

    MouseDown(c.at);
    EXPECT_EQ(input.ButtonPressed("Fire1"), !c.overElement);
    EXPECT_EQ(input.VirtualPressed("Fire1"), !c.overElement);
    // The claim hides the press from the game's buttons, but the raw mouse state still shows it.
    EXPECT_TRUE(input.MouseHeld(0));     // the UI still sees its own press
    MouseMove(c.at + Vec2(-300, -300));  // dragged off the element: still not the game's
    EXPECT_EQ(input.ButtonHeld("Fire1"), !c.overElement);
    // Goes back to the starting point before letting go, so the press on the button still ends as
    // a click.
    MouseUp(c.at);
    EXPECT_EQ(clicks, c.overElement ? 1 : 0);
    // The next press on open ground is the game's again.
    MouseDown({100, 100});
    // The claim lasts for one press: after the release above, a press away from the button reaches
    // the game in both cases.
    EXPECT_TRUE(input.ButtonPressed("Fire1"));
    MouseUp({100, 100});
}

INSTANTIATE_TEST_SUITE_P(Ui, PressOwnerTest,
                         ::testing::Values(ClaimCase{"OnButton", {850, 450}, true},
                                           ClaimCase{"OnOpenGround", {300, 300}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiScene, ClickOnButtonFiresNoGameButton) {
    InputMap map;
    map.buttons["Fire1"].controls = {input_control::MouseButton(0)};
    input.SetMap(map);
    int clicks = 0;
    MakeButton(MakeCanvas(), "Jump", {800, 400, 100, 100}, &clicks);
    bool fired = false;
    // The first round presses and the second releases. Press and position are set for the same
    // frame, so the UI has to claim the press in the very frame it arrives.
    for (int i = 0; i < 2; ++i) {
        (i == 0 ? input.SetKey("mouse 0", true) : input.SetKey("mouse 0", false));
        input.SetMousePosition({850, 450}, false);
        Frame();
        // Collected over both frames, because a leak could show as held on the press or as
        // released on the frame after.
        fired = fired || input.ButtonHeld("Fire1") || input.ButtonReleased("Fire1");
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(fired);
}

}  // namespace
