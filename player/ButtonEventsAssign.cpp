/*
 * Binds a button's click to Events and undoes that binding after one click. AssignEvents has to be
 * called first, since no click is listened to before it.
 */
#include "player/ButtonEventsAssign.h"

#include "engine/reflect/TypeBuilder.h"

namespace hc {

void ButtonEventsAssign::Reflect(TypeBuilder<ButtonEventsAssign>& b) {
    b.Base<Component>()
        .Field("Button", &ButtonEventsAssign::Button)
        .Field("OnButtonClick", &ButtonEventsAssign::OnButtonClick)
        .Method("AssignEvents", &ButtonEventsAssign::AssignEvents)
        .Method("RemoveEvents", &ButtonEventsAssign::RemoveEvents)
        .Method("Events", &ButtonEventsAssign::Events);
}

void ButtonEventsAssign::AssignEvents() {
    hc::Button* button = Button.get();
    if (!button) return;
    button->sceneObject().SetActive(true);
    // Clearing first keeps repeated AssignEvents calls from stacking listeners, which would run
    // the list several times per click.
    button->onClick.ClearListeners();
    // Held by handle: once this component is destroyed the listener does nothing.
    Ref<ButtonEventsAssign> self(this);
    button->onClick.Listen([self] {
        if (ButtonEventsAssign* owner = self.get()) owner->Events();
    });
}

void ButtonEventsAssign::RemoveEvents() {
    if (hc::Button* button = Button.get()) button->onClick.ClearListeners();
}

void ButtonEventsAssign::Events() {
    // The list runs before the clean-up, so even a list that calls AssignEvents again leaves the
    // button unbound and hidden.
    OnButtonClick.Invoke();
    if (hc::Button* button = Button.get()) {
        button->onClick.ClearListeners();
        button->sceneObject().SetActive(false);
    }
}

}  // namespace hc
