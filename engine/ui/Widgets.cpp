#include "engine/ui/Widgets.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/MenuFocus.h"
#include "engine/ui/UiRect.h"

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

void RegisterUiComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<UiRect>();
    r.Of<Image>();
    r.Of<Text>();
    r.Of<Button>();
    r.Of<Slider>();
    r.Of<CanvasGroup>();
    r.Of<Canvas>();
    r.Of<Joystick>();
    r.Of<MenuFocus>();
}

}  // namespace hc
