#include "vehicles/JunctionCounter.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/TypeBuilder.h"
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
        .State("fromNorth", &J::fromNorth)
        .State("fromEast", &J::fromEast)
        .State("fromSouth", &J::fromSouth)
        .State("fromWest", &J::fromWest)
        .State("onGreen", &J::onGreen)
        .State("onYellow", &J::onYellow)
        .State("onRed", &J::onRed)
        .State("stoppedAtRed", &J::stoppedAtRed);
}

void JunctionCounter::Start() {
    if (junction) return;
    float best = math::kInfinity;
    for (WaysControl* wc : world().FindAll<WaysControl>()) {
        const float d = math::Distance(wc->transform().position(), transform().position());
        if (d < best) {
            best = d;
            junction = wc;
        }
    }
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
        const Transform* at = v->currentNode.get();
        // Waiting: standing at one of our approach nodes while it shows red.
        if (at && at != &centre) {
            std::erase_if(inside_, [v](const Ref<AIVehicle>& r) { return r.get() == v; });
            const bool atOurRed =
                std::any_of(std::begin(armNode), std::end(armNode), [at](const Node* n) {
                    return n && &n->transform() == at && n->trafficMode == TrafficMode::Stop;
                });
            if (atOurRed && v->trafficStop && v->vehicleSpeed < 1 && !Listed(waiting_, v)) {
                ++stoppedAtRed;
                waiting_.push_back(v);
            }
            continue;
        }
        // A pass: the vehicle has just taken the junction as its current node, coming from the
        // approach node it reached last; counted by that node's arm and light at this moment.
        if (at != &centre || Listed(inside_, v)) continue;
        inside_.push_back(v);
        std::erase_if(waiting_, [v](const Ref<AIVehicle>& r) { return r.get() == v; });
        int arm = -1;
        for (int a = 0; a < 4; ++a)
            if (armNode[a] && &armNode[a]->transform() == v->lastNode.get()) arm = a;
        if (arm < 0) continue;  // not come in along one of our lanes (spawned or pushed here)
        int* from[4] = {&fromNorth, &fromEast, &fromSouth, &fromWest};
        ++*from[arm];
        const TrafficMode light = armNode[arm]->trafficMode;
        ++(light == TrafficMode::Go ? onGreen : light == TrafficMode::Wait ? onYellow : onRed);
    }
}

}  // namespace hc
