#include "engine/physics/FallLimit.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Scene.h"
#include "engine/world/Time.h"
#include "engine/world/World.h"

namespace hc {

void FallLimit::Reflect(TypeBuilder<FallLimit>& b) {
    b.Base<Component>()
        .Field("floorHeight", &FallLimit::floorHeight)
        .Field("keepTag", &FallLimit::keepTag)
        .Field("areaMin", &FallLimit::areaMin)
        .Field("areaMax", &FallLimit::areaMax)
        .Field("checkEvery", &FallLimit::checkEvery)
        .State("putBack", &FallLimit::putBack_)
        .State("removed", &FallLimit::removed_)
        .Check([](const FallLimit& f, std::vector<std::string>& faults) {
            if (!(f.areaMin.x < f.areaMax.x && f.areaMin.y < f.areaMax.y))
                faults.push_back("areaMin must be below areaMax on both axes");
            if (!(f.checkEvery > 0)) faults.push_back("checkEvery must be a positive time");
        });
}

void FallLimit::PhysicsStep() {
    sinceCheck_ += Time::frameTime();
    if (sinceCheck_ < checkEvery) return;
    sinceCheck_ = 0;
    CheckBodies();
}

Vec3* FallLimit::LastStanding(SceneObject& g) {
    for (Standing& s : standing_)
        if (s.object.get() == &g) return &s.position;
    return nullptr;
}

// The switched-on bodies of active objects in loaded scenes, in the order of the world's objects,
// taken from the list of bodies rather than a look at every object.
std::vector<RigidBody*> FallLimit::BodiesInWorldOrder() const {
    std::vector<RigidBody*> bodies;
    for (RigidBody* body : world().Attached<RigidBody>()) {
        const SceneObject& g = body->sceneObject();
        if (body->enabledSelf() && g.activeInScene() && g.scene() && !g.scene()->dormant)
            bodies.push_back(body);
    }
    std::stable_sort(bodies.begin(), bodies.end(), [](const RigidBody* a, const RigidBody* b) {
        return a->sceneObject().worldIndex() < b->sceneObject().worldIndex();
    });
    return bodies;
}

void FallLimit::CheckBodies() {
    // Where each kept object last stood on something, so that a fall puts it back near there.
    if (!keepTag.empty()) {
        std::erase_if(standing_, [](const Standing& s) { return !s.object.get(); });
        for (SceneObject* g : world().FindAllTagged(keepTag)) {
            const Vec3 p = g->transform().position();
            // Only places inside the area count: the top of an edge barrier is no place to return
            // to.
            if (p.y < floorHeight || p.x < areaMin.x || p.x > areaMax.x || p.z < areaMin.y ||
                p.z > areaMax.y)
                continue;
            // The nearest thing under it that is not itself.
            const RayHit* ground = nullptr;
            const std::vector<RayHit> hits =
                Physics::CastRayAll(p + Vec3(0, 0.5f, 0), Vec3(0, -1, 0), 2.5f,
                                    LayerMask::Everything(), TriggerHits::Ignore);
            for (const RayHit& h : hits)
                if (h.transform != &g->transform() && (!ground || h.distance < ground->distance))
                    ground = &h;
            if (!ground) continue;
            if (Vec3* last = LastStanding(*g))
                *last = ground->point;
            else
                standing_.push_back({Ref<SceneObject>(g), ground->point});
        }
    }
    for (RigidBody* body : BodiesInWorldOrder()) {
        SceneObject& g = body->sceneObject();
        if (g.transform().position().y >= floorHeight) continue;
        if (!keepTag.empty() && g.HasTag(keepTag)) {
            PutBack(g, body);
        } else {
            ++removed_;
            world().Destroy(&g);
        }
    }
}

void FallLimit::PutBack(SceneObject& g, RigidBody* body) {
    Vec3 target;
    if (const Vec3* last = LastStanding(g)) {
        target = *last;
    } else {
        // Nowhere known: straight above the fall, inside the area, on whatever is there.
        const Vec3 p = g.transform().position();
        target = {std::clamp(p.x, areaMin.x, areaMax.x), 0, std::clamp(p.z, areaMin.y, areaMax.y)};
        RayHit hit;
        if (Physics::CastRay(target + Vec3(0, 500, 0), Vec3(0, -1, 0), hit, 1000,
                             LayerMask::Everything(), TriggerHits::Ignore))
            target = hit.point;
    }
    target.y += 1.0f;
    ++putBack_;
    const Vec3 from = g.transform().position();
    Log::Info(
        "'{}' fell out of the world at ({:.1f}, {:.1f}, {:.1f}); put back at ({:.1f}, {:.1f}, "
        "{:.1f})",
        g.path(), from.x, from.y, from.z, target.x, target.y, target.z);
    g.transform().SetPosition(target);
    if (body) {
        body->MoveKinematic(target);
        body->SetVelocity(Vec3(0));
        body->SetAngularVelocity(Vec3(0));
    }
}

}  // namespace hc
