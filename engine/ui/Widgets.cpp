#include "engine/ui/Widgets.h"

#include "engine/ui/RectTransform.h"

namespace hc {

void RegisterUiComponents() {
    auto& r = TypeRegistry::Get();
    r.Of<RectTransform>();
    r.Of<Image>();
    r.Of<Text>();
    r.Of<Button>();
    r.Of<Slider>();
    r.Of<CanvasGroup>();
}

}  // namespace hc
