/*
 * Flattens the world's UI into draw commands, back to front. BuildDrawList walks the collected
 * elements in order; AddElement emits each one's graphics, then its slider and joystick parts, and
 * a focus frame directly follows its element. The overlay items come last and so lie on top.
 * Commands pass through Push, which drops those with no alpha.
 */
#include "engine/ui/DrawList.h"

#include "engine/ui/Joystick.h"
#include "engine/ui/MenuFocus.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTree.h"

namespace hc {
namespace {

Color WithAlpha(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

// Tint of a button's own graphics: disabled when it (or a group above) is not interactable.
Color ButtonTint(const SceneObject& g, const UiElement& e) {
    auto* b = g.Get<Button>();
    // White leaves the graphic's colour unchanged when multiplied.
    if (!b || !b->isLive()) return Color::White();
    if (!b->interactable || !e.interactable) return b->disabledColor;
    return b->pressed() ? b->pressedColor : Color::White();
}

UiDrawCommand Make(UiDrawKind kind, const CanvasRect& rect, const Color& color,
                   const SceneObject* source) {
    UiDrawCommand c;
    c.kind = kind;
    c.rect = rect;
    c.color = color;
    c.source = source;
    return c;
}

void Push(std::vector<UiDrawCommand>& out, UiDrawCommand c) {
    if (c.color.a > 0) out.push_back(std::move(c));
}

void AddElement(const UiElement& e, std::vector<UiDrawCommand>& out) {
    const SceneObject& g = *e.object;
    const Color tint = ButtonTint(g, e);
    bool drewGraphic = false;
    for (auto* gr : g.GetAll<Graphic>()) {
        if (!gr->isLive()) continue;
        // Set before the empty-text skip and the alpha test, so even a graphic that emits nothing
        // replaces the joystick's default base below.
        drewGraphic = true;
        UiDrawCommand c;
        c.rect = e.rect;
        c.source = &g;
        // Alphas multiply: a graphic at 0.8 with a tint of 0.5 in a group at 0.5 is drawn at 0.2.
        c.color = WithAlpha(Multiply(gr->color, tint), e.alpha);
        if (auto* img = dynamic_cast<Image*>(gr)) {
            c.kind = UiDrawKind::Image;
            // An image that is not filled ignores its fill amount and is drawn whole.
            c.fillAmount = img->filled ? math::Saturate(img->fillAmount()) : 1.0f;
            c.fillMethod = img->fillMethod;
            c.sprite = img->sprite;
        } else if (auto* txt = dynamic_cast<Text*>(gr)) {
            if (txt->text.empty()) continue;
            c.kind = UiDrawKind::Text;
            c.text = txt->text;
            c.fontSize = txt->fontSize;
            c.alignment = txt->alignment;
            c.bold = txt->bold;
            // Text outside a canvas keeps the command's defaults, which draw no effect.
            if (e.canvas) {
                c.textEffect = e.canvas->textEffect;
                c.textEffectColor = e.canvas->textEffectColor;
                c.textEffectDistance = e.canvas->textEffectDistance;
            }
        }
        Push(out, std::move(c));
    }
    // A slider with its own fill set gets no plain bar here.
    if (auto* s = g.Get<Slider>(); s && s->isLive() && !s->fill) {
        // Track, then the filled part from the left up to the value.
        const CanvasRect& r = e.rect;
        Push(out, Make(UiDrawKind::Rect, r, WithAlpha(s->trackColor, e.alpha), &g));
        const float f = math::Saturate(s->normalizedValue());
        // At 0 only the track is drawn; 0.25 on a rect 200 wide fills the left 50.
        if (f > 0)
            Push(out, Make(UiDrawKind::Rect, {r.x, r.y, r.w * f, r.h},
                           WithAlpha(s->fillColor, e.alpha), &g));
    }
    if (auto* j = g.Get<Joystick>(); j && j->isLive()) {
        const CanvasRect& r = e.rect;
        if (!drewGraphic) {
            // The disc takes the shorter side and is centred: a 200 x 120 rect gives a disc of 120
            // that starts 40 from the left.
            float d = std::min(r.w, r.h);
            Vec2 c0 = r.center();
            Push(out, Make(UiDrawKind::Circle, {c0.x - d / 2, c0.y - d / 2, d, d},
                           WithAlpha(j->baseColor, e.alpha), &g));
        }
        // Also sized by the shorter side, so the knob stays round in a rect that is not square; a
        // knobSize of 0.4 on 200 x 120 gives 48. Pushed after the base to lie on top of it.
        float k = std::min(r.w, r.h) * math::Saturate(j->knobSize);
        Vec2 kc = j->KnobCenter(r);
        Push(out, Make(UiDrawKind::Circle, {kc.x - k / 2, kc.y - k / 2, k, k},
                       WithAlpha(j->knobColor, e.alpha), &g));
    }
}

// A frame just outside the focused button of a key-driven menu.
void AddFocusFrame(const UiElement& e, const Color& color, std::vector<UiDrawCommand>& out) {
    // The top and bottom strips include the corners and the side strips do not, so no strips
    // overlap and a translucent colour stays even. A 100 x 40 element gets two strips of 106 x 3
    // and two of 3 x 40.
    constexpr float t = 3;
    const CanvasRect& r = e.rect;
    const Color c = WithAlpha(color, e.alpha);
    for (const CanvasRect& side :
         {CanvasRect{r.x - t, r.y - t, r.w + 2 * t, t},
          CanvasRect{r.x - t, r.y + r.h, r.w + 2 * t, t}, CanvasRect{r.x - t, r.y, t, r.h},
          CanvasRect{r.x + r.w, r.y, t, r.h}})
        Push(out, Make(UiDrawKind::Rect, side, c, e.object));
}

}  // namespace

std::vector<UiDrawCommand> BuildDrawList(const World& world) {
    std::vector<UiDrawCommand> out;
    const FocusSystem* focus = world.GetSystem<FocusSystem>();
    // Stays null without a focus system; an element's object is never null here, so the loop then
    // does not reach focus->menu().
    const SceneObject* focused = focus ? focus->focused() : nullptr;
    for (const UiElement& e : CollectUiElements(world)) {
        AddElement(e, out);
        // Emitted right after its element, so elements later in the order can cover the frame.
        if (e.object == focused && focus->menu()) AddFocusFrame(e, focus->menu()->frameColor, out);
    }
    if (auto* ui = world.GetSystem<UiSystem>()) {
        for (const OverlayItem& item : ui->overlay()) {
            // The background goes first to lie under the text, and a box without text still draws
            // it.
            if (item.background.a > 0)
                Push(out, Make(UiDrawKind::Rect, item.rect, item.background, nullptr));
            if (item.text.empty()) continue;
            UiDrawCommand t = Make(UiDrawKind::Text, item.rect, item.color, nullptr);
            t.text = item.text;
            t.fontSize = item.fontSize;
            t.alignment = item.alignment;
            Push(out, std::move(t));
        }
    }
    return out;
}

}  // namespace hc
