/*
 * Each frame reduces the node's light phase and the post's distance from the traffic centre to one
 * number, and touches the lamp objects only when that number differs from the last one shown.
 */
#include "vehicles/TrafficLight.h"

#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"
#include "vehicles/Node.h"

namespace hc {

void TrafficLight::Reflect(TypeBuilder<TrafficLight>& b) {
    b.Base<Component>()
        .Field("currentNode", &TrafficLight::currentNode)
        .Field("redLight", &TrafficLight::redLight)
        .Field("yellowLight", &TrafficLight::yellowLight)
        .Field("greenLight", &TrafficLight::greenLight)
        .State("nodeComponent", &TrafficLight::nodeComponent);
}

void TrafficLight::Start() {
    // Matches neither kDark nor a TrafficMode (1 to 3), so the first AfterUpdate sets the lamps
    // whatever state the scene left them in.
    shown_ = kNothingShown;
    if (Transform* n = currentNode.get()) nodeComponent = n->sceneObject().Get<Node>();
}

void TrafficLight::AfterUpdate() {
    Transform* n = currentNode.get();
    Show(!n || !centre_.Within(world(), n->position(), kLitRange));
}

void TrafficLight::Show(bool dark) {
    TrafficMode m = TrafficMode::Go;
    // Without a Node there is no phase to show, so the post goes dark even when it is near.
    if (Node* node = nodeComponent.get())
        m = node->trafficMode;
    else
        dark = true;
    // The lamps change only with the phase or the distance; otherwise there is nothing to redo.
    const int shown = dark ? kDark : static_cast<int>(m);
    if (shown == shown_) return;
    shown_ = shown;
    auto set = [](const Ref<SceneObject>& lamp, bool on) {
        if (SceneObject* g = lamp.get())
            if (g->switchedOn() != on) g->SetActive(on);
    };
    set(greenLight, !dark && m == TrafficMode::Go);
    set(yellowLight, !dark && m == TrafficMode::Wait);
    set(redLight, !dark && m == TrafficMode::Stop);
}

}  // namespace hc
