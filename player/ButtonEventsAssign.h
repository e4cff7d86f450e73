#pragma once
// One-shot button: once bound with AssignEvents, the first click runs a designer action list,
// unbinds the button and hides it, so the list cannot run twice.
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Widgets.h"

namespace hc {

class ButtonEventsAssign : public Component {
    HC_TYPE(ButtonEventsAssign)
  public:
    Ref<hc::Button> Button;  // the button this component drives
    Event OnButtonClick;     // what one click runs

    static void Reflect(TypeBuilder<ButtonEventsAssign>& b);

    // Shows the button's object and makes Events the only run-time listener of its click.
    void AssignEvents();
    // Removes every run-time listener from the button's click.
    void RemoveEvents();
    // Runs OnButtonClick, unbinds the button's click and hides the button's object.
    void Events();
};

}  // namespace hc
