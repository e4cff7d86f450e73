/*
 * Builds small canvas scenes, flattens them with BuildDrawList and checks the commands that come
 * out: their order, faded and tinted colours, fill amounts, texts and shapes. Most tests pick a
 * command by its source object and kind through Find, while those that expect several commands
 * from one object loop over the list. A list is a snapshot, so it is built again after each change
 * to the scene. Where input, a component's Update or the overlay matters, frames run before the
 * list is built.
 */
#include "engine/ui/DrawList.h"

#include "UiTestScene.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/ui/Gui.h"

using namespace hc;
using namespace hc::test;

namespace {

class DrawListTest : public UiScene {
  protected:
    // Gives the first match or null. The pointer leads into the caller's vector, so it dies when
    // that list is reassigned or goes out of scope.
    const UiDrawCommand* Find(const std::vector<UiDrawCommand>& list, const SceneObject* source,
                              UiDrawKind kind = UiDrawKind::Image) {
        for (auto& c : list)
            if (c.source == source && c.kind == kind) return &c;
        return nullptr;
    }
};

TEST_F(DrawListTest, GroupAlphaMultipliesDownTheTree) {
    SceneObject* canvas = MakeCanvas();
    // Alphas multiply from the canvas down: the panel gets 0.5 * 0.5 = 0.25 and the icon 0.8 *
    // 0.25 = 0.2. The sibling's own 0.1 is switched off, which leaves the canvas's 0.5.
    canvas->Add<CanvasGroup>()->alpha = 0.5f;
    SceneObject* panel = MakeElement(canvas, "Panel", {0, 0, 400, 400});
    panel->Add<CanvasGroup>()->alpha = 0.5f;
    SceneObject* icon = MakeElement(panel, "Icon", {10, 10, 50, 50});
    icon->Get<Image>()->color = Color(1, 0, 0, 0.8f);
    SceneObject* sibling = MakeElement(canvas, "Sibling", {500, 0, 50, 50});
    auto* off = sibling->Add<CanvasGroup>();
    off->alpha = 0.1f;
    off->SetEnabled(false);  // a switched-off group does not fade

    auto list = BuildDrawList(world);
    ASSERT_TRUE(Find(list, icon));
    EXPECT_FLOAT_EQ(Find(list, panel)->color.a, 0.25f);
    EXPECT_FLOAT_EQ(Find(list, icon)->color.a, 0.2f);
    EXPECT_EQ(Find(list, icon)->color.r, 1);
    EXPECT_FLOAT_EQ(Find(list, sibling)->color.a, 0.5f);
    EXPECT_EQ(Find(list, icon)->rect, (CanvasRect{10, 10, 50, 50}));

    panel->Get<CanvasGroup>()->alpha = 0;  // fully faded: nothing to draw
    // Assigning the new list invalidates pointers found in the old one. The icon vanishes through
    // its parent's zero, while the sibling is outside that group and stays.
    list = BuildDrawList(world);
    EXPECT_FALSE(Find(list, icon));
    EXPECT_TRUE(Find(list, sibling));
}

TEST_F(DrawListTest, BackToFrontAcrossCanvasesAndSiblings) {
    // The canvas with the higher order is created first, so creation order alone would give the
    // wrong result.
    SceneObject* top = MakeCanvas(1, "Top");
    SceneObject* bottom = MakeCanvas(0, "Bottom");
    SceneObject* t = MakeElement(top, "T", {0, 0, 10, 10});
    SceneObject* b1 = MakeElement(bottom, "B1", {0, 0, 10, 10});
    SceneObject* b1child = MakeElement(b1, "B1child", {0, 0, 5, 5});
    SceneObject* b2 = MakeElement(bottom, "B2", {0, 0, 10, 10});
    std::vector<const SceneObject*> order;
    // Only the source pointers are kept. They point to scene objects, so they stay valid after the
    // temporary list is gone.
    for (auto& c : BuildDrawList(world)) order.push_back(c.source);
    // Within a canvas the walk is depth first: a parent, then its children, then the next sibling.
    // That puts b1child before b2.
    EXPECT_EQ(order, (std::vector<const SceneObject*>{b1, b1child, b2, t}));
}

// One image set-up: the amount handed to SetFillAmount and the amount the draw command must then
// carry.
struct FillCase {
    bool filled;
    float set;
    float drawn;
};
// Printed in test names: the default byte dump shows padding bytes, which change between runs.
void PrintTo(const FillCase& c, std::ostream* os) {
    *os << (c.filled ? "filled " : "plain ") << c.set;
}

class FillTest : public DrawListTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, FillAmountIsClampedAndOnlyAppliesToFilledImages) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* bar = MakeElement(canvas, "Bar", {0, 0, 200, 20});
    auto* img = bar->Get<Image>();
    img->filled = GetParam().filled;
    // Set for plain images too: the command carries the method whether or not the image is filled.
    img->fillMethod = Image::FillMethod::Radial360;
    img->SetFillAmount(GetParam().set);
    const auto list = BuildDrawList(world);  // kept: Find points into it
    auto* c = Find(list, bar);
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->fillAmount, GetParam().drawn);
    EXPECT_EQ(c->fillMethod, ImageFillMethod::Radial360);
}

// In range, too high (1.7 becomes 1), too low (-0.3 becomes 0), and a plain image, which is drawn
// whole although 0.25 was set.
INSTANTIATE_TEST_SUITE_P(Ui, FillTest,
                         ::testing::Values(FillCase{true, 0.25f, 0.25f}, FillCase{true, 1.7f, 1},
                                           FillCase{true, -0.3f, 0}, FillCase{false, 0.25f, 1}));

TEST_F(DrawListTest, ButtonTintFollowsPressAndInteractable) {
    SceneObject* canvas = MakeCanvas();
    Button* b = MakeButton(canvas, "B", {0, 0, 100, 100}, nullptr);
    b->Get<Image>()->color = Color(1, 0.5f, 1, 1);
    SceneObject* g = &b->sceneObject();
    // Builds a fresh list on each call, so it sees the current state. The colour is copied out
    // before the temporary list dies at the end of the statement.
    auto colour = [&] { return Find(BuildDrawList(world), g)->color; };

    EXPECT_EQ(colour(), Color(1, 0.5f, 1, 1));
    MouseDown({50, 50});
    // The tint multiplies the image's own colour instead of replacing it; the green of 0.5 keeps
    // that colour from being plain white.
    EXPECT_EQ(colour(), Multiply(Color(1, 0.5f, 1, 1), b->pressedColor));
    MouseUp({50, 50});
    EXPECT_EQ(colour(), Color(1, 0.5f, 1, 1));
    b->interactable = false;
    EXPECT_EQ(colour(), Multiply(Color(1, 0.5f, 1, 1), b->disabledColor));
    // Switched back on first, so that the group alone can cause the disabled tint checked next.
    b->interactable = true;
    g->Add<CanvasGroup>()->interactable = false;
    EXPECT_EQ(colour(), Multiply(Color(1, 0.5f, 1, 1), b->disabledColor));
}

TEST_F(DrawListTest, TextAndJoystickKnob) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* label = MakeElement(canvas, "Label", {10, 10, 200, 30}, false);
    auto* text = label->Add<Text>();
    text->text = "Coins 12";
    text->fontSize = 20;
    text->alignment = TextAnchor::MiddleRight;
    SceneObject* stick = MakeElement(canvas, "Stick", {100, 200, 200, 200}, false);
    stick->Add<Joystick>();

    auto list = BuildDrawList(world);
    const UiDrawCommand* t = Find(list, label, UiDrawKind::Text);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, "Coins 12");
    EXPECT_EQ(t->fontSize, 20);
    EXPECT_EQ(t->alignment, TextAnchor::MiddleRight);

    // Presses the stick at its centre, (200, 300), then drags 50 to the right.
    MouseDown({200, 300});
    MouseMove({250, 300});
    std::vector<CanvasRect> circles;
    for (auto& c : BuildDrawList(world))
        if (c.source == stick && c.kind == UiDrawKind::Circle) circles.push_back(c.rect);
    ASSERT_EQ(circles.size(), 2u);  // base, then the knob on top
    EXPECT_EQ(circles[0], (CanvasRect{100, 200, 200, 200}));
    // The knob's centre follows the pointer to (250, 300); half of its 80 pixels is taken off to
    // get the top left corner, (210, 260).
    EXPECT_EQ(circles[1], (CanvasRect{250 - 40, 300 - 40, 80, 80}));
}

// Draws a status line every frame while `show` is set.
class StatusOverlay : public Component {
    HC_TYPE(StatusOverlay)
  public:
    static void Reflect(TypeBuilder<StatusOverlay>& b) { b.Base<Component>(); }
    // Goes into the label, so the drawn text tells which frame it came from.
    int frames = 0;
    void Update() override { ++frames; }
    void DrawOverlay() override {
        Gui::SetColor(Color::Black());
        Gui::Label({10, 30, 200, 20}, "Frames: " + std::to_string(frames));
        Gui::Box({10, 60, 200, 20});
    }
};

TEST_F(DrawListTest, OverlayShowsTheLastCompleteFrameOnTopOfTheCanvases) {
    SceneObject* canvas = MakeCanvas();
    MakeElement(canvas, "Back", {0, 0, 960, 540});
    auto* overlay = world.CreateObject("Status")->Add<StatusOverlay>();
    Frame();
    // A second frame shows whether commands pile up: one image, one label and one box make 3,
    // while keeping the first frame's overlay would make 5.
    Frame();
    auto list = BuildDrawList(world);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].kind, UiDrawKind::Image);
    EXPECT_EQ(list[1].kind, UiDrawKind::Text);
    EXPECT_EQ(list[1].text, "Frames: 2");  // one label per frame, not one per frame so far
    EXPECT_EQ(list[1].color, Color::Black());
    EXPECT_EQ(list[1].rect, (CanvasRect{10, 30, 200, 20}));
    EXPECT_EQ(list[2].kind, UiDrawKind::Rect);

    overlay->SetEnabled(false);
    // The overlay's commands are gone after a frame in which it did not draw, which leaves the
    // image.
    Frame();
    EXPECT_EQ(BuildDrawList(world).size(), 1u);
}

}  // namespace

namespace {

// A slider shows its value: either its own bar (track and filled part) or, when it names a fill
// image, that image's fill amount, without a second bar on top.
TEST_F(DrawListTest, SlidersShowTheirValue) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* bar = MakeElement(canvas, "Bar", {100, 50, 200, 20}, false);
    auto* slider = bar->Add<Slider>();
    slider->fillColor = Color(1, 0.8f, 0.2f, 1);
    slider->SetValue(0.25f);
    auto list = BuildDrawList(world);
    // These point into `list`, so they must be used before it is reassigned below.
    std::vector<const UiDrawCommand*> rects;
    for (auto& c : list)
        if (c.source == bar && c.kind == UiDrawKind::Rect) rects.push_back(&c);
    ASSERT_EQ(rects.size(), 2u) << "track and filled part";
    EXPECT_EQ(rects[0]->rect, (CanvasRect{100, 50, 200, 20}));
    // A value of 0.25 fills a quarter of the 200 pixel track, so 50.
    EXPECT_EQ(rects[1]->rect, (CanvasRect{100, 50, 50, 20}));
    EXPECT_EQ(rects[1]->color.g, 0.8f);

    slider->SetValue(0);  // an empty bar still shows its track
    list = BuildDrawList(world);
    int drawn = 0;
    // Adds one for each command of the bar, whatever its kind. At value 0 the filled part is left
    // out and the track remains.
    for (auto& c : list) drawn += c.source == bar;
    EXPECT_EQ(drawn, 1);

    SceneObject* fill = MakeElement(bar, "Fill", {100, 50, 200, 20});
    // Needed because a plain image is drawn whole and ignores its fill amount.
    fill->Get<Image>()->filled = true;
    slider->fill = fill->Get<Image>();
    slider->SetValue(0.6f);
    Frame();
    list = BuildDrawList(world);
    drawn = 0;
    for (auto& c : list) drawn += c.source == bar;
    EXPECT_EQ(drawn, 0) << "the fill image shows the value instead";
    ASSERT_TRUE(Find(list, fill));
    EXPECT_FLOAT_EQ(Find(list, fill)->fillAmount, 0.6f);
}

TEST_F(DrawListTest, TextsCarryTheTextEffectTheirCanvasAsksFor) {
    SceneObject* hud = MakeCanvas(0, "Hud");
    auto* canvas = hud->Get<Canvas>();
    // The effect is set on one canvas and left at its default on the other, so the test also shows
    // that it does not spread between canvases.
    canvas->textEffect = CanvasTextEffect::Outline;
    canvas->textEffectColor = Color(0, 0, 0.2f, 0.7f);
    canvas->textEffectDistance = 2;
    SceneObject* label = MakeElement(hud, "Label", {0, 0, 100, 20}, false);
    label->Add<Text>()->text = "Coins 370";
    SceneObject* plain = MakeCanvas(1, "Menu");
    SceneObject* other = MakeElement(plain, "Other", {0, 0, 100, 20}, false);
    other->Add<Text>()->text = "Play";

    // Kept in a variable because both pointers below lead into it.
    const auto list = BuildDrawList(world);
    const UiDrawCommand* a = Find(list, label, UiDrawKind::Text);
    const UiDrawCommand* b = Find(list, other, UiDrawKind::Text);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->textEffect, CanvasTextEffect::Outline);
    EXPECT_FLOAT_EQ(a->textEffectColor.b, 0.2f);
    EXPECT_FLOAT_EQ(a->textEffectDistance, 2);
    EXPECT_EQ(b->textEffect, CanvasTextEffect::None);
}

}  // namespace
