#pragma once
// The world's navigation: the published mesh, the crowd that walks it, and the agents and
// obstacles of the live scenes. The crowd advances once per frame in the systems' Animate step
// (after Update and routines, before AfterUpdate): destinations set and bodies moved in Update
// are seen the same frame, and agents' transforms are final before cameras follow in AfterUpdate.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMeshData.h"
#include "engine/world/Viewer.h"
#include "engine/world/World.h"

namespace hc {

class NavMeshAgent;
class NavMeshObstacle;

class NavSystem : public WorldSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Navigation;
    NavSystem();
    ~NavSystem() override;

    // Makes `mesh` the world's mesh, replacing the current one; agents and obstacles move onto it
    // at the next step. `owner` tags who published it (see ClearMesh).
    void SetMesh(std::unique_ptr<NavMeshData> mesh, const void* owner = nullptr);
    // Drops the mesh if `owner` published it; agents then stand idle until a new one comes.
    void ClearMesh(const void* owner);
    // The current mesh and crowd; null while there is none.
    NavMeshData* mesh() const { return mesh_.get(); }
    NavCrowd* crowd() const { return crowd_.get(); }
    // Changes whenever the mesh is replaced or dropped (crowd and obstacle ids die with it).
    std::uint64_t generation() const { return generation_; }

    // Live agents and obstacles register themselves while enabled.
    void Add(NavMeshAgent* agent);
    void Remove(NavMeshAgent* agent);
    void Add(NavMeshObstacle* obstacle);
    void Remove(NavMeshObstacle* obstacle);

    // Feeds bodies and obstacles to the crowd, steps it by the scaled frame time, writes back.
    void Animate(World& world, float dt) override;

    // The current world's system, or null when it has none (no navigation used yet).
    static NavSystem* Current();
    // Where the world is looked at from in the current step (agents nobody sees steer less often).
    const Viewer& viewer() const { return viewer_; }

  private:
    std::unique_ptr<NavMeshData> mesh_;
    std::unique_ptr<NavCrowd> crowd_;
    const void* owner_ = nullptr;
    std::uint64_t generation_ = 1;
    std::vector<Ref<NavMeshAgent>> agents_;
    std::vector<Ref<NavMeshObstacle>> obstacles_;
    Viewer viewer_;
};

}  // namespace hc
