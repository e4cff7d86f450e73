#include "engine/ui/Widgets.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/MenuFocus.h"
#include "engine/ui/UiRect.h"
#include "engine/world/Time.h"

namespace hc {

void Slider::SetValueFromPoint(Vec2 canvasPoint) {
    if (!interactable) return;
    auto* rt = Get<UiRect>();
    if (!rt) return;
    CanvasRect r = rt->Rect();
    if (r.w <= 0) return;
    float t = math::Saturate((canvasPoint.x - r.x) / r.w);
    SetValue(minValue + t * (maxValue - minValue));
}

void CanvasFade::Start() {
    elapsed_ = 0;
    Apply();
}

void CanvasFade::Update() {
    elapsed_ += Time::frameTime();
    Apply();
}

void CanvasFade::Apply() {
    auto* group = Get<CanvasGroup>();
    if (!group) return;
    const float t = duration > 0 ? math::Saturate((elapsed_ - delay) / duration)
                                 : (elapsed_ >= delay ? 1.0f : 0.0f);
    group->alpha = math::Saturate(math::LerpUnclamped(from, to, t));
}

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

}  // namespace hc
