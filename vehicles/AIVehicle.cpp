#include "vehicles/AIVehicle.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "city/CopVehicleAI.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"
#include "vehicles/AIContoller.h"
#include "vehicles/Node.h"
#include "vehicles/WaysControl.h"

namespace hc {

namespace {

// The feelers, in the order their hits overwrite the steering terms: reach factor f (the rear
// one's is rayCastBackLentgh, backward), side spread s, and the waiting drawn when blocked.
struct Feeler {
    float f, s;
    float blockedBelow;  // a hit closer than this blocks the vehicle; 0: never
    float lowWait, highWait;
};
constexpr int kRear = 4;
constexpr Feeler kFeelers[] = {
    {7, -1, 0.5f, 2, 5},    // left
    {10, 0, 5, 2, 10},      // centre
    {7, 1, 0.5f, 2.5f, 5},  // right
    {6, -3, 0.5f, 2, 5},    // wide left
    {1, 0, 0, 0, 0},        // rear (reach and direction from rayCastBackLentgh)
    {6, 3, 0.5f, 2.5f, 5},  // wide right
};
constexpr float kPoliceWait = 0.5f;    // seconds a police car waits when blocked
constexpr float kNearCentre = 5;       // the vehicle brakes this close to the traffic centre
constexpr float kMaxTargetAngle = 65;  // degrees
constexpr float kStallSpeed = 1;       // speed units; slower than this with throttle on is stuck
constexpr float kStallTime = 3;        // seconds stuck before backing off
constexpr float kStopSpeed = 3;        // speed units; a waiting car brakes down to this
// While the car stands (slower than kStillSpeed speed units) its feelers are cast in turns, each
// every kStillPeriod-th frame, and their last answers are used in between as long as the car has
// moved less than kStillDrift metres since.
constexpr float kStillSpeed = 0.5f;
constexpr float kStillDrift = 0.05f;
constexpr int kStillPeriod = 3;

bool Contains(const std::vector<Ref<Transform>>& list, const Transform* t) {
    return t && std::any_of(list.begin(), list.end(),
                            [t](const Ref<Transform>& r) { return r.get() == t; });
}

void RemoveAll(std::vector<Ref<Transform>>& list, const Transform* t) {
    if (!t) return;
    std::erase_if(list, [t](const Ref<Transform>& r) { return r.get() == t; });
}

// An exit's object name read as a whole number; 0 when it is not one.
int NameNumber(const std::string& name) {
    int n = 0;
    auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), n);
    return err == std::errc() && end == name.data() + name.size() ? n : 0;
}

}  // namespace

float SmoothStep(float a, float b, float t) {
    t = math::Saturate(t);
    return a + (b - a) * (3 * t * t - 2 * t * t * t);
}

void AIVehicle::Reflect(TypeBuilder<AIVehicle>& b) {
    using A = AIVehicle;
    b.Base<Component>()
        .Field("vehicleStatus", &A::vehicleStatus)
        .Field("forwardSpeed", &A::forwardSpeed)
        .Field("steerSpeed", &A::steerSpeed)
        .Field("nextNodeDistance", &A::nextNodeDistance)
        .Field("rayCastLentgh", &A::rayCastLentgh)
        .Field("rayCastBackLentgh", &A::rayCastBackLentgh)
        .Field("rayCastAngle", &A::rayCastAngle)
        .Field("drawGozmos", &A::drawGozmos)
        .Field("raycastPoint", &A::raycastPoint)
        .Field("layerMask", &A::layerMask)
        .Field("AIActive", &A::AIActive)
        .Field("forceBrake", &A::forceBrake)
        .Field("currentNode", &A::currentNode)
        .Field("horn", &A::horn)
        .State("trafficStop", &A::trafficStop)
        .State("lastNode", &A::lastNode)
        .State("nextNode", &A::nextNode)
        .State("wayMove", &A::wayMove)
        .State("myStatue", &A::myStatue)
        .State("AIAccel", &A::AIAccel)
        .State("AISteer", &A::AISteer)
        .State("AIBrake", &A::AIBrake)
        .State("oneWay", &A::oneWay)
        .State("widthDistance", &A::widthDistance)
        .State("minWidthDistance", &A::minWidthDistance)
        .State("maxWidthDistance", &A::maxWidthDistance)
        .State("vehicleSpeed", &A::vehicleSpeed)
        .State("randomDir", &A::randomDir)
        .State("randomAngle", &A::randomAngle)
        .State("automaticGear", &A::automaticGear)
        .State("neutralGear", &A::neutralGear)
        .State("currentGear", &A::currentGear)
        .State("motorRPM", &A::motorRPM)
        .State("powerShift", &A::powerShift)
        .State("waitingTime", &A::waitingTime)
        .State("stopTimer", &A::stopTimer)
        .State("hittingTimer", &A::hittingTimer)
        .State("RearGear", &A::RearGear)
        .State("raycastSteer", &A::raycastSteer)
        .State("currentFwdSpeed", &A::currentFwdSpeed)
        .State("targetAngle", &A::targetAngle)
        .State("randomWays", &A::randomWays)
        .State("waysActive", &A::waysActive)
        .State("player", &A::player)
        .State("nodeComponenet", &A::nodeComponenet)
        .State("copAI", &A::copAI);
}

void AIVehicle::Start() {
    copAI = Get<CopVehicleAI>();
    RandomGenerator& rng = TrafficRandom(world());
    randomDir = rng.Range(0, 10) > 4 ? 1.0f : -1.0f;
    randomAngle = rng.Range(10, 30);
    if (AIContoller* m = AIContoller::manager()) player = m->player;
    currentFwdSpeed = forwardSpeed;
    if (vehicleStatus == VehicleStatus::AI) {
        AIActive = true;
        const Node* n = currentNode ? currentNode->sceneObject().Get<Node>() : nullptr;
        oneWay = !copAI && n && n->mode == kLaneOnWay;
    } else {
        AIActive = false;
    }
    if (copAI)
        if (AudioSource* siren = horn.get()) {
            siren->loop = true;
            siren->Play();
        }
    if (!raycastPoint && vehicleStatus == VehicleStatus::AI)
        Log::Warning("{}: AIVehicle.raycastPoint is not set; the feelers start at the vehicle",
                     name());
}

Transform& AIVehicle::Origin() {
    Transform* t = raycastPoint.get();
    return t ? *t : transform();
}

void AIVehicle::EndBackOff() {
    stopTimer = 0;
    hittingTimer = 0;
    RearGear = false;
    // Whatever blocked the way may stand there still: take a new line past it (the next offset
    // refresh draws anew).
    maxWidthDistance -= 0.1f;
}

void AIVehicle::Blocked(float lowWait, float highWait) {
    if (waitingTime == 0 && !RearGear) {
        waitingTime = copAI ? kPoliceWait : TrafficRandom(world()).Range(lowWait, highWait);
        if (AudioSource* h = horn.get()) h->Play();
    }
    RearGear = true;
}

bool AIVehicle::Feel(float& p, float& q, bool& rearHit) {
    Transform& from = Origin();
    if (!ownBody_) ownBody_ = sceneObject().FindInParents<RigidBody>();
    const RigidBody* own = ownBody_.get();
    bool hitAny = false;
    rearHit = false;
    // Only a car backing off moves toward what is behind it (the speed has no sign).
    const bool backing = RearGear && stopTimer == 1;
    // A car standing still sees what it saw a moment ago unless something came by: it needs
    // no feeler every frame. A moving car looks again every frame.
    const bool still = vehicleSpeed < kStillSpeed && !backing;
    const Vec3 origin = from.position();
    ++feelFrame_;
    for (int i = 0; i < static_cast<int>(std::size(kFeelers)); ++i) {
        const Feeler& ray = kFeelers[i];
        FeelerMemo& memo = feelers_[static_cast<size_t>(i)];
        // What is behind only counts while backing off (see Update), so only then is it looked
        // at.
        if (i == kRear && stopTimer != 1) {
            memo.valid = false;
            continue;
        }
        const bool due = !still || !memo.valid || i == kRear ||
                         (feelFrame_ + i) % kStillPeriod == 0 ||
                         math::SqrMagnitude(origin - memo.origin) > kStillDrift * kStillDrift;
        if (due) {
            // The rear feeler points backward; its reach is taken as a length, never negative.
            const float f = i == kRear ? -std::fabs(rayCastBackLentgh) : ray.f;
            const float reach = std::fabs(f * rayCastLentgh);
            const Vec3 local{ray.s * rayCastAngle, 0, f * rayCastLentgh};
            memo.valid = true;
            memo.hit = false;
            memo.origin = origin;
            memo.other = nullptr;
            if (reach <= 0 || math::SqrMagnitude(local) <= 0) continue;
            const Vec3 start = from.LocalToWorldPoint({static_cast<float>(i % 3 - 1), 0, 0});
            const Vec3 dir = math::Normalize(from.LocalToWorldDir(local));
            RayHit hit;
            if (!Physics::CastRay(start, dir, hit, reach, layerMask, TriggerHits::Ignore, own))
                continue;
            memo.hit = true;
            memo.distance = hit.distance;
            if (hit.collider)
                memo.other = hit.collider->transform().root()->sceneObject().Get<AIVehicle>();
        }
        if (!memo.hit) continue;
        const float d = memo.distance;
        if (i == kRear) {
            // What is behind is no reason to keep backing off; it ends the back-off instead.
            if (backing && vehicleSpeed > 0) AIBrake = true;
            rearHit = true;
            continue;
        }
        if (ray.s != 0 && vehicleSpeed > 10) currentFwdSpeed -= 1;
        if (ray.s < 0) p = 10 - d;
        if (ray.s == 0) p = 5;
        if (ray.s > 0) q = d - 10;
        if (d < ray.blockedBelow) Blocked(ray.lowWait, ray.highWait);
        hitAny = true;
        // Queue behind a vehicle waiting at a light that faces about the same way; one waiting
        // behind is no reason to stand.
        const AIVehicle* other = memo.other.get();
        if (!other || other == this || !other->trafficStop) continue;
        if (std::fabs(glm::dot(other->transform().rotation(), transform().rotation())) <= 0.5f)
            continue;
        AIBrake = other->AIBrake ? true : forceBrake;
        // Standing behind it counts as standing at the light, so the queue passes it back.
        if (other->AIBrake) trafficStop = true;
    }
    return hitAny;
}

void AIVehicle::Update() {
    if (!AIActive) return;
    const float ft = world().time().frameTime;
    trafficStop = false;
    AIBrake = forceBrake;
    currentFwdSpeed = forwardSpeed;
    if (raycastSteer != 0) raycastSteer = SmoothStep(raycastSteer, 0, 10 * ft);

    float p = 0, q = 0;
    bool rearHit = false;
    const bool hit = Feel(p, q, rearHit);

    if (!player)
        if (AIContoller* m = AIContoller::manager()) player = m->player;
    if (Transform* centre = player.get())
        if (math::Distance(centre->position(), Origin().position()) <= kNearCentre) AIBrake = true;

    bool stopping = false;
    if (RearGear) {
        if (waitingTime != 0) {
            waitingTime = math::MoveTowards(waitingTime, 0, ft);
            // Waiting is standing: a car that comes up on something (or someone) at speed brakes
            // hard instead of rolling on into it (a police car rushing in waits only a moment).
            stopping = !copAI && vehicleSpeed > kStopSpeed;
        } else if (stopTimer == 1 && rearHit) {
            // No room left behind: drive on rather than stand between the two for good.
            EndBackOff();
        } else if (hit) {
            if (stopTimer != 1) {
                stopTimer = math::MoveTowards(stopTimer, 1, ft);
                AIBrake = true;
            }
            hittingTimer = 0;
        } else {
            hittingTimer = math::MoveTowards(hittingTimer, 1, ft);
            if (hittingTimer == 1) EndBackOff();
        }
    }

    if (stopping)
        AIAccel = -std::fabs(forwardSpeed) / 100;  // pulling back brakes all four wheels
    else if (AIBrake || RearGear)
        AIAccel = stopTimer == 1 ? -currentFwdSpeed / 100 : 0;
    else
        AIAccel = currentFwdSpeed / 50;

    raycastSteer = SmoothStep(raycastSteer, (p + q) * 50, 5 * ft);

    const float goal = forceBrake       ? randomDir * static_cast<float>(randomAngle) / 60
                       : stopTimer == 0 ? targetAngle / 60
                                        : targetAngle / -40;
    AISteer = SmoothStep(AISteer, goal, steerSpeed / 3);

    AIControl();
    // A light that is not green holds the throttle too (the lane step comes after the throttle).
    if (trafficStop) AIAccel = stopTimer == 1 ? -currentFwdSpeed / 100 : 0;

    // Pressing on without getting anywhere (caught on a kerb, or against something low that the
    // feelers pass over): back off as from an obstacle seen, at once.
    stalled_ = AIAccel > 0 && vehicleSpeed < kStallSpeed ? stalled_ + ft : 0;
    if (stalled_ >= kStallTime) {
        stalled_ = 0;
        RearGear = true;
        waitingTime = 0;
        stopTimer = 1;
        hittingTimer = 0;
    }
    // Backing off without getting anywhere (against a kerb, a wall or a car that the one rear
    // feeler misses): a back-off that cannot go on ends, and the car tries ahead again.
    backStalled_ = RearGear && stopTimer == 1 && AIAccel < 0 && vehicleSpeed < kStallSpeed
                       ? backStalled_ + ft
                       : 0;
    if (backStalled_ >= kStallTime) {
        backStalled_ = 0;
        EndBackOff();
    }

    if (Transform* next = nextNode.get()) {
        const Vec3 local = transform().WorldToLocalPoint(next->position());
        const float angle = std::atan2(local.x + widthDistance, local.z) * math::kRad2Deg;
        targetAngle = math::Clamp(angle + raycastSteer, -kMaxTargetAngle, kMaxTargetAngle);
    }
}

void AIVehicle::AIControl() {
    CopVehicleAI* cop = copAI.get();
    Transform* next = nextNode.get();
    if (next && next != currentNode.get() &&
        math::Distance(Origin().position(), next->position()) <= nextNodeDistance)
        currentNode = next;
    Transform* cur = currentNode.get();
    if (!cur) return;

    // What the current node is, looked up once per node.
    if (cur != lookedUp_.get()) {
        lookedUp_ = cur;
        junction_ = cur->sceneObject().Get<WaysControl>();
        laneNode_ = junction_ ? nullptr : cur->sceneObject().Get<Node>();
    }
    if (const WaysControl* junction = junction_.get()) {
        if (waysActive) return;
        if (!cop) {
            nextNode = RandomWay(cur, junction->ways);
        } else {
            for (int k = 1; k <= std::min(junction->ways, 4); ++k)
                if (Transform* exit = junction->Way(k); Contains(cop->nodes, exit)) {
                    nextNode = exit;
                    break;
                }
            RemoveAll(cop->nodes, nextNode.get());
        }
        waysActive = true;
        return;
    }

    Node* node = laneNode_.get();
    if (!node) return;
    nodeComponenet = node;
    widthDistanceRefrash(node);
    const bool intoJunction = (node->nodeState == kNextPoint && myStatue == kPreviousPoint) ||
                              (node->nodeState == kPreviousPoint && myStatue == kNextPoint);
    if (intoJunction && node->trafficMode != TrafficMode::Go) {
        trafficStop = true;
        AIBrake = true;
    }
    if (!cop) {
        if (wayMove == WayMove::Left) {
            lastNode = cur;
            nextNode = node->previousNode;
        } else if (wayMove == WayMove::Right) {
            lastNode = cur;
            nextNode = node->nextNode;
        }
    } else {
        lastNode = cur;
        if (Contains(cop->nodes, node->nextNode.get()))
            nextNode = node->nextNode;
        else if (Contains(cop->nodes, node->previousNode.get()))
            nextNode = node->previousNode;
        RemoveAll(cop->nodes, nextNode.get());
    }
    waysActive = false;
}

Transform* AIVehicle::RandomWay(Transform* node, int maxWays) {
    Transform* result = node;
    const WaysControl* junction = node ? node->sceneObject().Get<WaysControl>() : nullptr;
    if (maxWays <= 1 || !junction) {
        randomWays = 1;
    } else {
        // Only exits that exist and do not lead back: a plain draw over these is the same as
        // drawing again until the exit is not the one the vehicle came from, and always ends.
        int choices[4];
        int count = 0;
        for (int k = 1; k <= std::min(maxWays, 4); ++k)
            if (Transform* exit = junction->Way(k); exit && exit != lastNode.get())
                choices[count++] = k;
        if (count > 0) {
            const int r = choices[TrafficRandom(world()).Range(0, count)];
            Transform* exit = junction->Way(r);
            randomWays = r;
            oneWay = junction->WayMode(r) == 0;
            wayMove = NameNumber(exit->sceneObject().name) >= 2 ? WayMove::Left : WayMove::Right;
            if (const Node* n = exit->sceneObject().Get<Node>()) myStatue = n->nodeState;
            result = exit;
        } else {
            randomWays = 0;  // no way out but back: keep aiming at the junction
        }
    }
    maxWidthDistance -= 0.1f;
    if (Transform* last = lastNode.get()) widthDistanceRefrash(last->sceneObject().Get<Node>());
    return result;
}

void AIVehicle::widthDistanceRefrash(Node* node) {
    if (!node) return;
    const float w = node->widthDistance;
    RandomGenerator& rng = TrafficRandom(world());
    if (oneWay) {
        if (maxWidthDistance != w) {
            maxWidthDistance = w;
            widthDistance = rng.Range(-w, w);
        }
        return;
    }
    minWidthDistance = 3;
    // Compared with the band in force, so a band outside 3..20 does not draw anew every frame.
    const float band = math::Clamp(w, 3.0f, 20.0f);
    if (maxWidthDistance != band) {
        maxWidthDistance = band;
        widthDistance = rng.Range(3.0f, maxWidthDistance);
    }
}

}  // namespace hc
