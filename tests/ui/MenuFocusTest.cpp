// Menus by keys and pad: arrows move the focus to the nearest button that way, Submit clicks it,
// Cancel clicks the menu's back button, and only the front-most menu listens.
#include "UiTestScene.h"

#include "engine/ui/DrawList.h"
#include "engine/ui/MenuFocus.h"

using namespace hc;
using namespace hc::test;

namespace {

class MenuScene : public UiScene {
  protected:
    FocusSystem& focus = FocusSystem::Of(world);
    std::vector<std::string> clicked;

    void SetUp() override {
        auto c = [](const char* name) { return *input_control::FromName(name); };
        InputMap map;
        AxisBinding h;
        h.positive = {c("right")};
        h.negative = {c("left")};
        map.axes["Horizontal"] = h;
        AxisBinding v;
        v.positive = {c("up")};
        v.negative = {c("down")};
        map.axes["Vertical"] = v;
        map.buttons["Submit"].controls = {c("return")};
        map.buttons["Cancel"].controls = {c("escape")};
        input.SetMap(map);
    }
    Button* Named(SceneObject* parent, const std::string& name, CanvasRect r) {
        Button* b = MakeButton(parent, name, r, nullptr);
        b->onClick.Listen([this, name] { clicked.push_back(name); });
        return b;
    }
    // A 2 x 2 grid (A B / C D) and a Back button below, under one menu.
    MenuFocus* Grid(SceneObject* canvas) {
        Named(canvas, "A", {100, 100, 100, 40});
        Named(canvas, "B", {300, 100, 100, 40});
        Named(canvas, "C", {100, 200, 100, 40});
        Named(canvas, "D", {300, 200, 100, 40});
        Button* back = Named(canvas, "Back", {200, 300, 100, 40});
        auto* menu = canvas->Add<MenuFocus>();
        menu->back = back;
        return menu;
    }
    void Tap(const char* key) {
        input.SetKey(key, true);
        Frame();
        input.SetKey(key, false);
        Frame();
    }
};

TEST_F(MenuScene, ArrowsMoveTheFocusAndEnterClicksIt) {
    struct Case {
        const char* name;
        std::vector<const char*> keys;
        const char* clicked;
    };
    const Case cases[] = {
        {"starts top left", {}, "A"},
        {"right", {"right"}, "B"},
        {"down", {"down"}, "C"},
        {"right then down", {"right", "down"}, "D"},
        {"past the last one stays", {"right", "right"}, "B"},
        {"down twice reaches the button below", {"down", "down"}, "Back"},
        {"and back up", {"down", "down", "up"}, "C"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (auto& g : world.objects())
            if (g) world.DestroyNow(g.get());
        clicked.clear();
        Grid(MakeCanvas());
        Frame();
        for (const char* key : k.keys) Tap(key);
        Tap("return");
        EXPECT_EQ(clicked, std::vector<std::string>{k.clicked});
    }
}

TEST_F(MenuScene, AHeldArrowStepsOnceAndCancelClicksBack) {
    Grid(MakeCanvas());
    input.SetKey("right", true);
    for (int i = 0; i < 5; ++i) Frame();
    input.SetKey("right", false);
    Tap("return");
    Tap("escape");
    EXPECT_EQ(clicked, (std::vector<std::string>{"B", "Back"}));
}

TEST_F(MenuScene, FirstButtonAndTheFrontMostMenu) {
    MenuFocus* below = Grid(MakeCanvas(0, "Screen"));
    below->first = world.Find("/Screen/D");
    Frame();
    EXPECT_EQ(focus.focused(), world.Find("/Screen/D"));

    // A dialog over the screen takes the keys; the screen's buttons are not reached.
    SceneObject* dialog = MakeCanvas(5, "Dialog");
    Named(dialog, "Yes", {100, 400, 100, 40});
    Named(dialog, "No", {300, 400, 100, 40});
    dialog->Add<MenuFocus>();
    Frame();
    Tap("right");
    Tap("return");
    Tap("escape");  // the dialog has no back button
    EXPECT_EQ(clicked, std::vector<std::string>{"No"});

    // The focus is drawn as a frame in the menu's colour around the focused button.
    int frameSides = 0;
    for (const UiDrawCommand& c : BuildDrawList(world))
        frameSides += c.kind == UiDrawKind::Rect && c.color == dialog->Get<MenuFocus>()->frameColor;
    EXPECT_EQ(frameSides, 4);

    dialog->SetActive(false);  // the screen below listens again, where it was
    Frame();
    Tap("return");
    EXPECT_EQ(clicked, (std::vector<std::string>{"No", "D"}));
}

TEST_F(MenuScene, WhenTheFocusedButtonGoesTheFocusStaysNearby) {
    SceneObject* canvas = MakeCanvas();
    Named(canvas, "Resume", {100, 100, 200, 40});
    Button* on = Named(canvas, "SoundOn", {100, 300, 200, 40});
    Button* off = Named(canvas, "SoundOff", {100, 300, 200, 40});
    off->sceneObject().SetActive(false);
    canvas->Add<MenuFocus>();
    Frame();
    Tap("down");
    on->sceneObject().SetActive(false);  // the sound switch swaps its two buttons
    off->sceneObject().SetActive(true);
    Frame();
    Tap("return");
    EXPECT_EQ(clicked, std::vector<std::string>{"SoundOff"});
}

}  // namespace
