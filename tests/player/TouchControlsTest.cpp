/*
 * Drives the on-screen controls with simulated fingers and mouse, from pointer event through the
 * UI to the value that game code reads. Three fixtures build on the shared input world: a drag
 * field that reports movement per frame, a button that runs its actions once and hides, and HUD
 * controls that feed virtual buttons and axes. The finger helpers queue an event and then run one
 * frame, so the number of frames between a press and a check is part of what is tested. Calls made
 * directly on the input take effect with the next frame.
 */
#include <string>

#include "InputWorld.h"
#include "player/ButtonEventsAssign.h"
#include "player/FixedTouchField.h"
#include "player/VirtualInputButton.h"

namespace hc::test {
namespace {

// ---------------------------------------------------------------------------------------------
// Touch field: the right half of the screen.

class TouchFieldTest : public InputWorld {
  protected:
    // The base set-up has to run first because it creates the canvas and the HUD used here. The
    // field starts at x = 480, half of the 960-pixel canvas, so the joystick around (140, 400)
    // lies outside it. Its image is fully transparent yet must still take presses.
    void SetUp() override {
        InputWorld::SetUp();
        SceneObject* area = MakeElement(canvas, "Touch", {480, 0, 480, 540});
        area->Get<Image>()->color = Color::Clear();
        field = area->Add<FixedTouchField>();
        hud->playerTouchField = field;
    }
    // Presses, moves and releases with the mouse (id < 0) or finger `id`; one frame each.
    void Down(int id, Vec2 p) { id < 0 ? MouseDown(p) : FingerDown(id, p); }
    void Move(int id, Vec2 p) { id < 0 ? MouseMove(p) : FingerMove(id, p); }
    void Up(int id, Vec2 p) { id < 0 ? MouseUp(p) : FingerUp(id, p); }
    void ExpectDist(Vec2 want, const std::string& what) const {
        EXPECT_FLOAT_EQ(field->TouchDist.x, want.x) << what;
        EXPECT_FLOAT_EQ(field->TouchDist.y, want.y) << what;
    }

    FixedTouchField* field = nullptr;
};

TEST_F(TouchFieldTest, DragGivesTheMovementOfEachFrameThenNothing) {
    struct Case {
        const char* name;
        int pointer;
        Vec2 move;  // window pixels, y down
        Vec2 dist;  // expected TouchDist: right and up positive
    };
    const Case cases[] = {
        {"finger right", 0, {30, 0}, {30, 0}},
        {"mouse right", kMousePointerId, {30, 0}, {30, 0}},
        {"finger up", 0, {0, -20}, {0, 20}},
        {"mouse left and down", kMousePointerId, {-15, 10}, {-15, -10}},
        {"second finger", 3, {5, 5}, {5, -5}},
    };
    // Inside the field, since 600 is past its left edge at 480, and far enough in that each row's
    // move stays inside too.
    const Vec2 start{600, 200};
    for (const Case& c : cases) {
        // A finger id above 0 needs the smaller ids held elsewhere (left half).
        for (int other = 0; other < c.pointer; ++other) input.PointerDown(other, {100, 50});
        Down(c.pointer, start);
        EXPECT_TRUE(field->Pressed) << c.name;
        EXPECT_EQ(field->pointerId(), c.pointer) << c.name;
        ExpectDist({0, 0}, std::string(c.name) + ", press frame");
        Move(c.pointer, start + c.move);
        ExpectDist(c.dist, std::string(c.name) + ", move frame");
        // A frame without movement while the pointer is still down: the distance is a per-frame
        // delta, not the offset from the press point, so it has to fall back to zero.
        Frame();
        ExpectDist({0, 0}, std::string(c.name) + ", still");
        Up(c.pointer, start + c.move);
        EXPECT_FALSE(field->Pressed) << c.name;
        ExpectDist({0, 0}, std::string(c.name) + ", released");
        // These releases are only queued; the frame after the loop applies them, so the next row
        // starts with no finger down.
        for (int other = 0; other < c.pointer; ++other) input.PointerUp(other, {100, 50});
        Frame();
    }
}

TEST_F(TouchFieldTest, ReleaseInTheFrameOfAMoveClearsTheDrag) {
    Down(0, {600, 200});
    Move(0, {640, 200});
    ExpectDist({40, 0}, "moving");
    // Move and release are queued together and handled in one frame. The last 60 pixels, from 640
    // to 700, must not show up as a drag because the field is already released when it is read.
    input.PointerMove(0, {700, 200});
    input.PointerUp(0, {700, 200});
    Frame();
    EXPECT_FALSE(field->Pressed);
    ExpectDist({0, 0}, "released");
    MouseMove({800, 300});
    ExpectDist({0, 0}, "mouse moves with nothing pressed");
}

TEST_F(TouchFieldTest, PressOutsideTheFieldDoesNothing) {
    Down(0, {100, 200});
    Move(0, {150, 200});
    EXPECT_FALSE(field->Pressed);
    ExpectDist({0, 0}, "outside");
}

// The field follows its own finger by id: another finger lifting (the joystick thumb) or moving
// does not move the camera.
TEST_F(TouchFieldTest, FollowsItsOwnFingerWhileOthersComeAndGo) {
    // Finger 0 takes the joystick first, so the field's finger has id 1 and is second among the
    // pointers. Lifting finger 0 then changes its position in the list but not its id.
    FingerDown(0, StickCenter());
    FingerDown(1, {600, 200});
    ASSERT_EQ(field->pointerId(), 1);
    FingerUp(0, StickCenter());
    ExpectDist({0, 0}, "joystick finger lifted");
    FingerMove(1, {630, 200});
    ExpectDist({30, 0}, "own finger, now first in the list");

    // Finger 0 comes back at a point outside both the field and the joystick, so its later move of
    // (50, 50) belongs to neither.
    FingerDown(0, {100, 100});
    FingerMove(0, {150, 150});
    ExpectDist({0, 0}, "another finger moves");
    FingerMove(1, {630, 190});
    ExpectDist({0, 10}, "own finger again");
}

// The on-foot controls are hidden mid-drag when the hero gets into a vehicle: the release never
// reaches the field, and the camera keeps reading it.
TEST_F(TouchFieldTest, HiddenMidDragLetsGo) {
    FingerDown(0, {600, 200});
    FingerMove(0, {630, 200});
    ExpectDist({30, 0}, "moving");
    field->sceneObject().SetActive(false);
    Frame();
    ExpectDist({0, 0}, "hidden");
    // The finger lifts while the field is hidden, then the same id 0 presses the joystick. If the
    // field still remembered id 0, the 40-pixel stick move would read as a camera drag.
    FingerUp(0, {630, 200});
    field->sceneObject().SetActive(true);
    FingerDown(0, StickCenter());
    FingerMove(0, StickCenter() + Vec2(40, 0));
    EXPECT_FALSE(field->Pressed);
    ExpectDist({0, 0}, "the same finger id on the joystick");
}

// ---------------------------------------------------------------------------------------------
// One-shot button.

class OneShotTest : public InputWorld {
  protected:
    void SetUp() override {
        InputWorld::SetUp();
        button = MakeButton(canvas, "Offer", {400, 200, 160, 80}, nullptr);
        button->sceneObject().SetActive(false);
        // The logic lives on its own object, apart from the button, so one can be hidden or
        // destroyed without the other. The button starts hidden, which lets the tests see that
        // binding shows it.
        oneShot = world.CreateObject("OfferLogic")->Add<ButtonEventsAssign>();
        oneShot->Button = button;
        oneShot->OnButtonClick.Listen([this] { ++runs; });
    }
    // The centre of the button's rectangle: 400 + 160 / 2 and 200 + 80 / 2.
    void Click() { MouseClick({480, 240}); }
    bool shown() const { return button->sceneObject().switchedOn(); }

    Button* button = nullptr;
    ButtonEventsAssign* oneShot = nullptr;
    int runs = 0;
};

TEST_F(OneShotTest, AssignedButtonRunsItsActionsOnceAndHides) {
    oneShot->AssignEvents();
    EXPECT_TRUE(shown());
    Click();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(shown());
    Click();
    // Calls the button directly, without going through pointer hits, so the count must hold at 1
    // because the listeners are gone and not just because the button is hidden.
    button->Click();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(button->onClick.empty());
}

TEST_F(OneShotTest, BindingReplacesEarlierListeners) {
    int earlier = 0;
    button->onClick.Listen([&] { ++earlier; });
    oneShot->AssignEvents();
    // Binding twice must leave one listener; if bindings added up, the single click below would
    // count 2 runs.
    oneShot->AssignEvents();
    Click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(earlier, 0);
    // Bound again after hiding: shown, and one more run.
    oneShot->AssignEvents();
    EXPECT_TRUE(shown());
    Click();
    EXPECT_EQ(runs, 2);
}

TEST_F(OneShotTest, RemovedEventsLeaveTheButtonShownAndInert) {
    oneShot->AssignEvents();
    // Unbinding leaves visibility alone: hiding belongs to running the actions, which no longer
    // happens.
    oneShot->RemoveEvents();
    Click();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(shown());
}

TEST_F(OneShotTest, DesignerEventsReachTheOperationsByName) {
    Event bind;
    // The target is looked up by its text name, so renaming the operation breaks this call without
    // a compile error.
    bind.AddCall(oneShot, "AssignEvents");
    bind.Invoke();
    EXPECT_TRUE(shown());
    Event run;
    // Running the operation directly, with no click, has the same result as a click: the actions
    // run and the button hides.
    run.AddCall(oneShot, "Events");
    run.Invoke();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(shown());
}

TEST_F(OneShotTest, ClickAfterTheLogicIsDestroyedDoesNothing) {
    oneShot->AssignEvents();
    // The button outlives the logic it was bound to, and the click must not reach the destroyed
    // component. The pointer to it dangles from here on.
    world.DestroyNow(&oneShot->sceneObject());
    Click();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(shown());
}

// ---------------------------------------------------------------------------------------------
// HUD buttons on the virtual layer.

class VirtualButtonTest : public InputWorld {
  protected:
    // Pass an empty string for the button or the axis that the control should not drive; the value
    // matters for an axis control.
    VirtualInputButton* Make(const std::string& button, const std::string& axis, float value) {
        SceneObject* g = MakeElement(canvas, "Control", {800, 400, 100, 100});
        auto* v = g->Add<VirtualInputButton>();
        v->buttonName = button;
        v->axisName = axis;
        v->axisValue = value;
        return v;
    }
    // The centre of the rectangle used by Make, so both must change together.
    static constexpr Vec2 kAt{850, 450};
};

// What the virtual layer reads in the frames after a press and a release (the press is queued
// by the UI and applied at the next frame start).
TEST_F(VirtualButtonTest, PressHoldsAndReleaseLetsGo) {
    struct Case {
        const char* button;
        const char* axis;
        float value;
    };
    const Case cases[] = {{"Jump", "", 0},
                          {"Fire2", "", 0},
                          {"", "Mouse ScrollWheel", 1},
                          {"", "Mouse ScrollWheel", -1}};
    for (const Case& c : cases) {
        VirtualInputButton* control = Make(c.button, c.axis, c.value);
        const std::string name = std::string(c.button) + c.axis + std::to_string(c.value);
        FingerDown(0, kAt);
        EXPECT_TRUE(control->held()) << name;
        Frame();
        if (*c.button) {
            EXPECT_TRUE(input.VirtualPressed(c.button)) << name;
            // One more frame with the finger still down separates the two readings: pressed lasts
            // a single frame, held goes on.
            Frame();
            EXPECT_FALSE(input.VirtualPressed(c.button)) << name;
            EXPECT_TRUE(input.VirtualHeld(c.button)) << name;
        }
        if (*c.axis) {
            EXPECT_FLOAT_EQ(input.VirtualAxis(c.axis), c.value) << name;
        }
        FingerUp(0, kAt);
        Frame();
        if (*c.button) {
            EXPECT_TRUE(input.VirtualReleased(c.button)) << name;
            EXPECT_FALSE(input.VirtualHeld(c.button)) << name;
        }
        if (*c.axis) {
            EXPECT_FLOAT_EQ(input.VirtualAxis(c.axis), 0) << name;
        }
        // Each row places its control on the same rectangle, so the old one has to go before the
        // next is pressed.
        world.DestroyNow(&control->sceneObject());
    }
}

TEST_F(VirtualButtonTest, HidingTheControlMidPressLetsGo) {
    VirtualInputButton* fire = Make("Fire3", "", 0);
    FingerDown(0, kAt);
    Frame();
    ASSERT_TRUE(input.VirtualHeld("Fire3"));
    fire->sceneObject().SetActive(false);
    Frame();
    EXPECT_FALSE(input.VirtualHeld("Fire3"));
    // The late release of a finger whose control is already hidden must not bring the button back.
    FingerUp(0, kAt);
    Frame();
    EXPECT_FALSE(input.VirtualHeld("Fire3"));
}

TEST_F(VirtualButtonTest, TwoFingersPressOnceAndLetGoWithTheLast) {
    Make("Fire2", "", 0);
    FingerDown(0, kAt);
    // Ten pixels to the right is still on the 100-pixel control, so both fingers hold the same
    // button and lifting the first must not release it.
    FingerDown(1, kAt + Vec2(10, 0));
    Frame();
    EXPECT_TRUE(input.VirtualHeld("Fire2"));
    FingerUp(0, kAt);
    Frame();
    EXPECT_TRUE(input.VirtualHeld("Fire2"));
    FingerUp(1, kAt + Vec2(10, 0));
    Frame();
    EXPECT_FALSE(input.VirtualHeld("Fire2"));
}

}  // namespace
}  // namespace hc::test
