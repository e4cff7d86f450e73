#include "vehicles/JunctionCounter.h"

#include <algorithm>
#include <cmath>

#include "engine/world/World.h"
#include "vehicles/AIVehicle.h"
#include "vehicles/Node.h"
#include "vehicles/WaysControl.h"

namespace hc {

namespace {

bool Listed(const std::vector<Ref<AIVehicle>>& list, const AIVehicle* v) {
    return std::any_of(list.begin(), list.end(),
                       [v](const Ref<AIVehicle>& r) { return r.get() == v; });
}

// Arm of a point in the junction's local frame: 0 = +Z, 1 = +X, 2 = -Z, 3 = -X.
int ArmOf(const Vec3& local) {
    if (std::fabs(local.z) >= std::fabs(local.x)) return local.z >= 0 ? 0 : 2;
    return local.x >= 0 ? 1 : 3;
}

}  // namespace

void JunctionCounter::Reflect(TypeBuilder<JunctionCounter>& b) {
    using J = JunctionCounter;
    b.Base<Component>()
        .Field("junction", &J::junction)
        .Field("boxHalfSize", &J::boxHalfSize)
        .State("fromNorth", &J::fromNorth)
        .State("fromEast", &J::fromEast)
        .State("fromSouth", &J::fromSouth)
        .State("fromWest", &J::fromWest)
        .State("onGreen", &J::onGreen)
        .State("onYellow", &J::onYellow)
        .State("onRed", &J::onRed)
        .State("stoppedAtRed", &J::stoppedAtRed);
}

void JunctionCounter::Update() {
    const WaysControl* wc = junction.get();
    if (!wc) return;
    const Transform& centre = wc->transform();
    // The exit node on each arm; its light governs the vehicles coming in along that arm.
    const Node* armNode[4] = {};
    for (int k = 1; k <= 4; ++k)
        if (Transform* exit = wc->Way(k))
            armNode[ArmOf(centre.WorldToLocalPoint(exit->position()))] =
                exit->sceneObject().Get<Node>();
    std::erase_if(inside_, [](const Ref<AIVehicle>& r) { return !r; });
    std::erase_if(waiting_, [](const Ref<AIVehicle>& r) { return !r; });

    for (AIVehicle* v : world().Live<AIVehicle>()) {
        if (!v || !v->AIActive) continue;
        const Vec3 local = centre.WorldToLocalPoint(v->transform().position());
        const bool in = std::fabs(local.x) <= boxHalfSize && std::fabs(local.z) <= boxHalfSize;
        if (!in) {
            std::erase_if(inside_, [v](const Ref<AIVehicle>& r) { return r.get() == v; });
            const Transform* at = v->currentNode.get();
            const bool atOurLight =
                at && std::any_of(std::begin(armNode), std::end(armNode), [at](const Node* n) {
                    return n && &n->transform() == at && n->trafficMode == TrafficMode::Stop;
                });
            if (atOurLight && v->trafficStop && v->vehicleSpeed < 1 && !Listed(waiting_, v)) {
                ++stoppedAtRed;
                waiting_.push_back(v);
            }
            continue;
        }
        if (Listed(inside_, v)) continue;
        inside_.push_back(v);
        std::erase_if(waiting_, [v](const Ref<AIVehicle>& r) { return r.get() == v; });
        const int arm = ArmOf(local);
        int* from[4] = {&fromNorth, &fromEast, &fromSouth, &fromWest};
        ++*from[arm];
        const TrafficMode light = armNode[arm] ? armNode[arm]->trafficMode : TrafficMode::Go;
        ++(light == TrafficMode::Go ? onGreen : light == TrafficMode::Wait ? onYellow : onRed);
    }
}

}  // namespace hc
