#include "player/ButtonEventsAssign.h"

namespace hc {

void ButtonEventsAssign::Reflect(TypeBuilder<ButtonEventsAssign>& b) {
    b.Base<Behaviour>()
        .Field("Button", &ButtonEventsAssign::Button)
        .Field("OnButtonClick", &ButtonEventsAssign::OnButtonClick)
        .Method("AssignEvents", &ButtonEventsAssign::AssignEvents)
        .Method("RemoveEvents", &ButtonEventsAssign::RemoveEvents)
        .Method("Events", &ButtonEventsAssign::Events);
}

void ButtonEventsAssign::AssignEvents() {
    hc::Button* button = Button.get();
    if (!button) return;
    button->gameObject().SetActive(true);
    button->onClick.RemoveAllListeners();
    // Held by handle: once this component is destroyed the listener does nothing.
    Ref<ButtonEventsAssign> self(this);
    button->onClick.AddListener([self] {
        if (ButtonEventsAssign* owner = self.get()) owner->Events();
    });
}

void ButtonEventsAssign::RemoveEvents() {
    if (hc::Button* button = Button.get()) button->onClick.RemoveAllListeners();
}

void ButtonEventsAssign::Events() {
    OnButtonClick.Invoke();
    if (hc::Button* button = Button.get()) {
        button->onClick.RemoveAllListeners();
        button->gameObject().SetActive(false);
    }
}

}  // namespace hc
