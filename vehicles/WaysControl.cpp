/*
 * Gives a junction's exit nodes their lane modes and, where lights are enabled, cycles those nodes
 * through green and yellow. OnCreate writes the modes; Start caches the exits' Node components,
 * which RunLights needs to find its targets. While the traffic centre is near, Update advances the
 * two timers and then rewrites the signals from the result; farther away both stay frozen as they
 * were.
 */
#include "vehicles/WaysControl.h"

#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"
#include "vehicles/Node.h"

namespace hc {

void WaysControl::Reflect(TypeBuilder<WaysControl>& b) {
    b.Base<Component>()
        .Field("ways", &WaysControl::ways)
        .Field("way1", &WaysControl::way1)
        .Field("way2", &WaysControl::way2)
        .Field("way3", &WaysControl::way3)
        .Field("way4", &WaysControl::way4)
        .Field("way1Mode", &WaysControl::way1Mode)
        .Field("way2Mode", &WaysControl::way2Mode)
        .Field("way3Mode", &WaysControl::way3Mode)
        .Field("way4Mode", &WaysControl::way4Mode)
        .Field("TCActive", &WaysControl::TCActive)
        .Field("TrafficTime", &WaysControl::TrafficTime)
        .Field("TrafficWays", &WaysControl::TrafficWays)
        .Field("TrafficNumber", &WaysControl::TrafficNumber)
        .Field("trafficNumbers", &WaysControl::trafficNumbers)
        .Field("trafficMode", &WaysControl::trafficMode)
        .State("TrafficTimer", &WaysControl::TrafficTimer)
        .State("TrafficWaitTimer", &WaysControl::TrafficWaitTimer)
        .Field("stopDistance", &WaysControl::stopDistance)
        .State("waysConnected", &WaysControl::waysConnected);
}

Transform* WaysControl::Way(int k) const {
    switch (k) {
        case 1:
            return way1.get();
        case 2:
            return way2.get();
        case 3:
            return way3.get();
        case 4:
            return way4.get();
        default:
            return nullptr;
    }
}

int WaysControl::WayMode(int k) const {
    switch (k) {
        case 1:
            return way1Mode;
        case 2:
            return way2Mode;
        case 3:
            return way3Mode;
        case 4:
            return way4Mode;
        default:
            return 0;
    }
}

void WaysControl::OnCreate() {
    for (int k = 1; k <= 4; ++k) {
        Transform* exit = Way(k);
        // With `ways` at 2, the nodes of exits 3 and 4 keep the mode they already have.
        if (!exit || ways < k) continue;
        if (Node* n = exit->sceneObject().Get<Node>())
            n->mode = WayMode(k) == 1 ? kLaneTwoWay : kLaneOnWay;
    }
}

void WaysControl::Start() {
    // Four slots whatever `ways` says, so index k - 1 stays exit k and a missing exit is simply
    // null.
    waysConnected.assign(4, Ref<Node>());
    for (int k = 1; k <= 4; ++k)
        if (Transform* exit = Way(k))
            waysConnected[static_cast<size_t>(k - 1)] = exit->sceneObject().Get<Node>();
    TrafficWaitTimer = kYellowTime;
    if (TCActive) {
        TrafficTimer = TrafficTime;
        RunLights();
    }
}

void WaysControl::Update() {
    if (!TCActive) return;
    if (!centre_.Within(world(), transform().position(), kLightRange)) return;
    StepTimers(world().time().frameTime);
    RunLights();
}

void WaysControl::StepTimers(float dt) {
    // MoveTowards lands exactly on its target, so the comparisons with 0 hold. Yellow begins to
    // run down in the same step that ends green; with the default times a phase lasts about 10 + 3
    // seconds.
    TrafficTimer = math::MoveTowards(TrafficTimer, 0, dt);
    if (TrafficTimer != 0) return;
    TrafficWaitTimer = math::MoveTowards(TrafficWaitTimer, 0, dt);
    if (TrafficWaitTimer != 0) return;
    // Phases count from 1: with TrafficWays at 2 the order is 1, 2, 1.
    TrafficNumber = TrafficNumber >= TrafficWays ? 1 : TrafficNumber + 1;
    TrafficTimer = TrafficTime;
    TrafficWaitTimer = kYellowTime;
}

void WaysControl::RunLights() {
    // Exact comparison on purpose: the timer rests at kYellowTime, and the first step away from it
    // means yellow is running.
    const bool yellow = TrafficWaitTimer != kYellowTime;
    for (size_t i = 0; i < trafficNumbers.size(); ++i) {
        for (size_t j = 0; j < trafficMode.size() && j < 32; ++j) {
            // A mask of 5 (binary 101) selects exits 1 and 3; the bound of 32 on j keeps the shift
            // inside the mask.
            if (!(static_cast<unsigned>(trafficNumbers[i]) & (1u << j))) continue;
            Node* n = j < waysConnected.size() ? waysConnected[j].get() : nullptr;
            if (!n) continue;
            n->trafficMode = yellow                                     ? TrafficMode::Wait
                             : static_cast<int>(i) == TrafficNumber - 1 ? TrafficMode::Go
                                                                        : TrafficMode::Stop;
            n->trafficNode = true;
        }
    }
}

}  // namespace hc
