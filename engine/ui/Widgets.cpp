/*
 * Holds the working parts of the slider and the canvas fade, together with the reflection tables
 * of the UI components. The slider turns a pointer position into a value, and the fade drives the
 * alpha of the canvas group on its own object from elapsed time. The tables tie names to members,
 * with some values going through a setter instead of being written directly.
 */
#include "engine/ui/Widgets.h"

#include "engine/reflect/TypeBuilder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/MenuFocus.h"
#include "engine/ui/UiRect.h"
#include "engine/world/Time.h"

namespace hc {

// Maps the point's x across the slider's rect to the value range. With x 100, width 200 and a
// range of 0 to 10, a point at 150 gives t 0.25 and passes 2.5 to SetValue; points beyond the ends
// give minValue or maxValue.
void Slider::SetValueFromPoint(Vec2 canvasPoint) {
    if (!interactable) return;
    auto* rt = Get<UiRect>();
    if (!rt) return;
    CanvasRect r = rt->Rect();
    // Keeps the division below from seeing a zero width; a slider sized to nothing keeps its
    // value.
    if (r.w <= 0) return;
    float t = math::Saturate((canvasPoint.x - r.x) / r.w);
    SetValue(minValue + t * (maxValue - minValue));
}

// Applies the fade at time zero so the group has its starting alpha before the first Update adds
// any time.
void CanvasFade::Start() {
    elapsed_ = 0;
    Apply();
}

void CanvasFade::Update() {
    elapsed_ += Time::frameTime();
    Apply();
}

// Alpha is worked out afresh from elapsed_ on each call. Once the fade is over, every update still
// writes the end value, so an alpha set by other code lasts only until the next one.
void CanvasFade::Apply() {
    auto* group = Get<CanvasGroup>();
    if (!group) return;
    // With delay 1 and duration 2, elapsed 2 gives t 0.5; before the delay the quotient is
    // negative and clamps to 0. A duration of 0 or less jumps from 0 to 1 at the delay, avoiding
    // the division.
    const float t = duration > 0 ? math::Saturate((elapsed_ - delay) / duration)
                                 : (elapsed_ >= delay ? 1.0f : 0.0f);
    group->alpha = math::Saturate(math::LerpUnclamped(from, to, t));
}

// Graphic is not in this list; it appears only as the base named by Image and Text.
void RegisterUiComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<UiRect>();
    r.Of<Image>();
    r.Of<Text>();
    r.Of<Button>();
    r.Of<Slider>();
    r.Of<CanvasGroup>();
    r.Of<CanvasFade>();
    r.Of<Canvas>();
    r.Of<Joystick>();
    r.Of<MenuFocus>();
}

void Graphic::Reflect(TypeBuilder<Graphic>& b) {
    b.Base<Component>()
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget);
}

void Image::Reflect(TypeBuilder<Image>& b) {
    // fillAmount goes through SetFillAmount when set by name, unlike the plain fields beside it.
    b.Base<Graphic>()
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
        .Field("filled", &Image::filled)
        .Field("fillMethod", &Image::fillMethod)
        .Field("sprite", &Image::sprite);
}

void Text::Reflect(TypeBuilder<Text>& b) {
    b.Base<Graphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("bold", &Text::bold)
        .Field("alignment", &Text::alignment)
        .Method("SetText", &Text::SetText);
}

void Button::Reflect(TypeBuilder<Button>& b) {
    b.Base<Component>()
        .Field("interactable", &Button::interactable)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Field("onClick", &Button::onClick)
        .Method("Click", &Button::Click);
}

void Slider::Reflect(TypeBuilder<Slider>& b) {
    // value is tied to SetValue, the same setter that pointer input uses, so both ways of changing
    // it share one path.
    b.Base<Component>()
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("interactable", &Slider::interactable)
        .Field("trackColor", &Slider::trackColor)
        .Field("fillColor", &Slider::fillColor)
        .Field("fill", &Slider::fill)
        .Property("value", &Slider::value, &Slider::SetValue)
        .Field("onValueChanged", &Slider::onValueChanged);
}

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& b) {
    b.Base<Component>()
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

void CanvasFade::Reflect(TypeBuilder<CanvasFade>& b) {
    b.Base<Component>()
        .Field("delay", &CanvasFade::delay)
        .Field("duration", &CanvasFade::duration)
        .Field("from", &CanvasFade::from)
        .Field("to", &CanvasFade::to);
}

void Canvas::Reflect(TypeBuilder<Canvas>& b) {
    b.Base<Component>()
        .Field("sortOrder", &Canvas::sortOrder)
        .Field("textEffect", &Canvas::textEffect)
        .Field("textEffectColor", &Canvas::textEffectColor)
        .Field("textEffectDistance", &Canvas::textEffectDistance);
}

void UiRect::Reflect(TypeBuilder<UiRect>& b) {
    b.Base<Component>()
        .Field("anchorMin", &UiRect::anchorMin)
        .Field("anchorMax", &UiRect::anchorMax)
        .Field("pivot", &UiRect::pivot)
        .Field("anchoredPosition", &UiRect::anchoredPosition)
        .Field("sizeDelta", &UiRect::sizeDelta);
}

}  // namespace hc
