#pragma once
// Builds the world's navigation mesh from the scene's static colliders when it wakes, and
// publishes it (NavSystem). Box colliders (and mesh colliders of the built-in cube and plane) on
// the chosen layers count: their tops are walkable, upright boxes are solid inside. The built mesh
// is cached in <data dir>/navcache/<key>.navmesh (or <data dir>/<cacheFolder>, which must stay
// inside the data folder), the key being a hash of the
// gathered geometry and the build settings, so an unchanged scene loads instead of rebuilding.
#include <string>

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMeshData.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class Collider;

// When the builder builds by itself. OnCreate builds from what exists when it wakes (objects
// before it in the scene); Start waits until every object of the scene has woken, so colliders
// made by generators in their OnCreate count too; Manual waits for Build().
enum class NavBuildTime { OnCreate = 0, Start = 1, Manual = 2 };
HC_ENUM_NAMES(NavBuildTime, {"OnCreate", 0}, {"Start", 1}, {"Manual", 2})

class NavMeshBuilder : public Component {
    HC_TYPE(NavMeshBuilder)
  public:
    bool wholeScene = false;  // false: this object and its children; true: its whole scene
    LayerMask layers = LayerMask::Everything();  // layers whose colliders are gathered
    // Layers (not in `layers`) whose upright boxes only block: solid inside, their tops never
    // walked on (buildings, so that people stay on the ground and off the roofs). Default none.
    LayerMask blockingLayers = LayerMask(0);
    NavBuildTime buildAt = NavBuildTime::OnCreate;
    bool useCache = true;
    // Folder of cached meshes; empty = <data dir>/navcache, relative = under the data dir.
    std::string cacheFolder;
    float agentRadius = 0.5f;  // see NavMeshBuildSettings for these
    float agentHeight = 2.0f;
    float maxClimb = 0.4f;
    float maxSlope = 45.0f;
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    int tileSize = 64;
    float minRegionArea = 2.0f;
    int threads = 0;  // build workers; 0 = one per hardware thread

    static void Reflect(TypeBuilder<NavMeshBuilder>& b);

    // Gathers, loads from the cache or builds (writing the cache), and publishes the mesh.
    // False with one error logged when nothing walkable was found or the build failed; a cache
    // that cannot be read or written is a warning and the build goes on.
    bool Build();
    // The walkable and blocking geometry Build would use.
    NavGeometry CollectGeometry() const;
    NavMeshBuildSettings Settings() const;
    // The cache file for this geometry and these settings.
    std::string CachePath(const NavGeometry& geometry) const;
    // Outcome of the last Build.
    bool loadedFromCache() const { return fromCache_; }
    int polygonCount() const { return polygons_; }

    void OnCreate() override;
    void Start() override;
    void OnRemove() override;

  private:
    void BuildNow();
    void AddCollider(NavGeometry& g, const Collider& c) const;
    bool fromCache_ = false;
    int polygons_ = 0;
};

}  // namespace hc
