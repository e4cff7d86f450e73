/*
 * Owns the published mesh and the crowd that runs on it, and steps the crowd with the registered
 * agents and obstacles. SetMesh replaces the pair and raises the generation, by which obstacles
 * notice that their ids are void. Animate then runs in a fixed order: obstacles, agents before the
 * step, the crowd, agents after it.
 */
#include "engine/nav/NavSystem.h"

#include <algorithm>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"

namespace hc {

NavSystem::NavSystem() = default;

NavSystem::~NavSystem() {
    // The crowd points into the mesh.
    crowd_.reset();
    mesh_.reset();
}

void NavSystem::SetMesh(std::unique_ptr<NavMeshData> mesh, const void* owner) {
    crowd_.reset();
    mesh_ = std::move(mesh);
    owner_ = mesh_ ? owner : nullptr;
    if (mesh_) crowd_ = std::make_unique<NavCrowd>(*mesh_);
    ++generation_;
}

void NavSystem::ClearMesh(const void* owner) {
    // The owner test lets a publisher withdraw its mesh late without dropping one that another has
    // published since.
    if (mesh_ && owner_ == owner) SetMesh(nullptr);
}

void NavSystem::Add(NavMeshAgent* agent) {
    if (std::find(agents_.begin(), agents_.end(), agent) == agents_.end()) agents_.push_back(agent);
}

void NavSystem::Remove(NavMeshAgent* agent) {
    // Also sweeps out references whose agent is gone.
    std::erase_if(agents_, [agent](const Ref<NavMeshAgent>& r) { return !r || r.get() == agent; });
}

void NavSystem::Add(NavMeshObstacle* obstacle) {
    if (std::find(obstacles_.begin(), obstacles_.end(), obstacle) == obstacles_.end())
        obstacles_.push_back(obstacle);
}

void NavSystem::Remove(NavMeshObstacle* obstacle) {
    std::erase_if(obstacles_,
                  [obstacle](const Ref<NavMeshObstacle>& r) { return !r || r.get() == obstacle; });
}

void NavSystem::Animate(World& world, float dt) {
    if (!crowd_) return;
    viewer_ = Viewer::Of(world);
    // Copies: a write-back can run user code that enables or disables others.
    const auto obstacles = obstacles_;
    const auto agents = agents_;
    // isLive is asked again in each loop, because an earlier callback may have switched an object
    // off since the copy was made.
    for (const auto& o : obstacles)
        if (NavMeshObstacle* p = o.get(); p && p->isLive()) p->Step(*this, dt);
    for (const auto& a : agents)
        if (NavMeshAgent* p = a.get(); p && p->isLive()) p->BeforeStep(*this);
    crowd_->Update(dt);
    for (const auto& a : agents)
        if (NavMeshAgent* p = a.get(); p && p->isLive()) p->AfterStep(*this);
}

NavSystem* NavSystem::Current() {
    World* w = World::Current();
    return w ? w->GetSystem<NavSystem>() : nullptr;
}

}  // namespace hc
