/*
 * Gathers the scene's static colliders into a NavGeometry, gets a navigation mesh for it from a
 * cache file or a fresh build, and publishes that mesh through NavSystem. Build runs the whole
 * chain, started from OnCreate, from Start or through the reflected Build method. The cache file
 * name is derived from geometry and settings together, so a change in either leads to another
 * file. The mesh is published with this builder as its owner, and OnRemove withdraws it under the
 * same owner.
 */
#include "engine/nav/NavMeshBuilder.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/log/Log.h"
#include "engine/log/LogText.h"
#include "engine/nav/NavArea.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/store/DataDir.h"
#include "engine/world/World.h"

namespace hc {

namespace fs = std::filesystem;

namespace {

// Below this tilt a box is taken as upright and kept solid inside.
constexpr float kUprightCos = 0.9995f;

// A box under an arbitrary transform: faces wound outward; every face that looks up may be
// walked, and the build's slope limit drops the steep ones.
void AddOrientedBox(NavGeometry& g, const Mat4& m, const Vec3& center, const Vec3& half) {
    std::array<Vec3, 8> p;
    for (int i = 0; i < 8; ++i) {
        const Vec3 local = center + Vec3{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                         (i & 4) ? half.z : -half.z};
        // The matrix brings in position, rotation and scale, so `half` has to be the unscaled half
        // size.
        p[static_cast<size_t>(i)] = Vec3(m * Vec4(local, 1));
    }
    const Vec3 mid = Vec3(m * Vec4(center, 1));
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    // Read before the vertices are appended, so it is the index of corner 0 and face ids become
    // base + id.
    const int base = g.VertexCount();
    for (const Vec3& v : p) g.AddVertex(v);
    for (const auto& f : faces) {
        int a = f[0], b = f[1], c = f[2], d = f[3];
        const Vec3 fc = (p[a] + p[b] + p[c] + p[d]) * 0.25f;
        Vec3 n = glm::cross(p[b] - p[a], p[c] - p[a]);
        if (glm::dot(n, fc - mid) < 0) {
            std::swap(b, d);
            // The normal is negated along with the winding because the area choice below reads its
            // sign. No face is fixed as the top: on a box turned upside down, the former bottom
            // looks up and becomes walkable.
            n = -n;
        }
        const std::uint8_t area = n.y > 0 ? nav::kWalkable : nav::kNotWalkable;
        g.AddTriangle(base + a, base + b, base + c, area);
        g.AddTriangle(base + a, base + c, base + d, area);
    }
}

// The built-in 10 x 10 plane on local XZ, wound to face up whichever way it is turned.
void AddPlane(NavGeometry& g, const Mat4& m) {
    const Vec3 c[4] = {Vec3(m * Vec4(-5, 0, -5, 1)), Vec3(m * Vec4(5, 0, -5, 1)),
                       Vec3(m * Vec4(5, 0, 5, 1)), Vec3(m * Vec4(-5, 0, 5, 1))};
    const int base = g.VertexCount();
    for (const Vec3& v : c) g.AddVertex(v);
    // Untransformed, the first two edges are (10, 0, 0) and (10, 0, 10), whose cross product has y
    // = -100, so the second branch with reversed order is the one taken. A mirrored or flipped
    // transform can change the sign.
    const bool up = glm::cross(c[1] - c[0], c[2] - c[0]).y > 0;
    const std::uint8_t area = nav::kWalkable;
    if (up) {
        g.AddTriangle(base, base + 1, base + 2, area);
        g.AddTriangle(base, base + 2, base + 3, area);
    } else {
        g.AddTriangle(base, base + 2, base + 1, area);
        g.AddTriangle(base, base + 3, base + 2, area);
    }
}

void AddBoxCollider(NavGeometry& g, const Transform& t, const Vec3& center, const Vec3& size) {
    // A mirrored object has a negative scale, and AddBox needs a positive size: size (2, 1, 4)
    // with scale (-1, 3, 1) gives (2, 3, 4).
    const Vec3 scale = glm::abs(t.worldScale());
    // 0.9995 is the cosine of about 1.8 degrees. Within that tilt the box is rebuilt from its yaw
    // alone and recorded as solid; beyond it, the full matrix shapes the triangles and no solid is
    // recorded.
    if (glm::dot(t.up(), math::kUp) >= kUprightCos) {
        g.AddBox(t.LocalToWorldPoint(center), size * scale, nav::kWalkable, math::Yaw(t.forward()),
                 true);
    } else {
        AddOrientedBox(g, t.localToWorld(), center, size * 0.5f);
    }
}

}  // namespace

void NavMeshBuilder::Reflect(TypeBuilder<NavMeshBuilder>& b) {
    b.Check([](const NavMeshBuilder& n, std::vector<std::string>& faults) {
        std::string why;
        // An empty folder passes because it selects the default one. CachePath checks the folder
        // again for itself, so this only reports the fault.
        if (!n.cacheFolder.empty() && !RelativePathStaysInside(n.cacheFolder, &why))
            faults.push_back("cacheFolder '" + ShowInput(n.cacheFolder) + "': " + why);
    });
    b.Base<Component>()
        .Field("wholeScene", &NavMeshBuilder::wholeScene)
        .Field("layers", &NavMeshBuilder::layers)
        .Field("blockingLayers", &NavMeshBuilder::blockingLayers)
        .Field("buildAt", &NavMeshBuilder::buildAt)
        .Field("useCache", &NavMeshBuilder::useCache)
        .Field("cacheFolder", &NavMeshBuilder::cacheFolder)
        .Field("agentRadius", &NavMeshBuilder::agentRadius)
        .Field("agentHeight", &NavMeshBuilder::agentHeight)
        .Field("maxClimb", &NavMeshBuilder::maxClimb)
        .Field("maxSlope", &NavMeshBuilder::maxSlope)
        .Field("cellSize", &NavMeshBuilder::cellSize)
        .Field("cellHeight", &NavMeshBuilder::cellHeight)
        .Field("tileSize", &NavMeshBuilder::tileSize)
        .Field("minRegionArea", &NavMeshBuilder::minRegionArea)
        .Field("threads", &NavMeshBuilder::threads)
        .State("loadedFromCache", &NavMeshBuilder::fromCache_)
        .State("polygonCount", &NavMeshBuilder::polygons_)
        .Method("Build", &NavMeshBuilder::BuildNow);
}

// The cache key, the load and the build all take their settings from here. A new setting has to be
// copied here, or changing it would neither affect the mesh nor lead to another cache file.
NavMeshBuildSettings NavMeshBuilder::Settings() const {
    NavMeshBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.maxClimb = maxClimb;
    s.maxSlope = maxSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.tileSize = tileSize;
    s.minRegionArea = minRegionArea;
    s.threads = threads;
    return s;
}

void NavMeshBuilder::AddCollider(NavGeometry& g, const Collider& c) const {
    const Transform& t = c.transform();
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        AddBoxCollider(g, t, box->center(), box->size());
    } else if (auto* mc = dynamic_cast<const MeshCollider*>(&c)) {
        std::string mesh = mc->mesh;
        // A collider that names no mesh takes the one its MeshRenderer draws. "cube" is then
        // treated as a unit box and "plane" as the flat square; with any other name the collider
        // adds nothing.
        if (mesh.empty())
            if (auto* r = c.Get<MeshRenderer>()) mesh = r->mesh;
        if (mesh == "cube")
            AddBoxCollider(g, t, mc->center(), Vec3{1});
        else if (mesh == "plane")
            AddPlane(g, t.localToWorld());
    }
    // Spheres, capsules and other meshes are props and characters, not ground.
}

NavGeometry NavMeshBuilder::CollectGeometry() const {
    NavGeometry g;
    auto visit = [&](const SceneObject& go) {
        // Areas are gathered before the layer test, so a NavArea works on an object whose layer is
        // neither walkable nor blocking. The visiting order is also the order of the volumes,
        // which decides the winner where they overlap.
        for (const NavArea* a : go.GetAll<NavArea>()) {
            if (!a->enabled()) continue;
            if (std::string why = a->Fault(); !why.empty()) {
                Log::Warning("{}: NavArea {}; left out of the navigation mesh", go.path(), why);
                continue;
            }
            g.areaVolumes.push_back(a->WorldVolume());
        }
        const bool walkable = layers.Contains(go.layer);
        if (!walkable && !blockingLayers.Contains(go.layer)) return true;
        for (const auto& comp : go.components()) {
            auto* col = dynamic_cast<const Collider*>(comp.get());
            // Triggers do not hold anything up, and a collider on a rigidbody can move away while
            // the mesh stays as it was built.
            if (!col || !col->enabled() || col->isTrigger() || col->attachedRigidbody()) continue;
            // A layer found in both masks counts as walkable. On a layer that only blocks, just
            // upright boxes are added, with a top that is not walkable either.
            if (walkable) {
                AddCollider(g, *col);
            } else if (auto* box = dynamic_cast<const BoxCollider*>(col)) {
                const Transform& t = box->transform();
                if (glm::dot(t.up(), math::kUp) >= kUprightCos)
                    g.AddBox(t.LocalToWorldPoint(box->center()),
                             box->size() * glm::abs(t.worldScale()), nav::kNotWalkable,
                             math::Yaw(t.forward()), true);
            }
        }
        return true;
    };
    // An object that belongs to no scene falls back to its own subtree, even with wholeScene on.
    if (wholeScene && sceneObject().scene()) {
        for (SceneObject* root : sceneObject().scene()->GetRootGameObjects(world()))
            root->VisitTree(false, visit);
    } else {
        sceneObject().VisitTree(false, visit);
    }
    g.UpdateBounds();
    return g;
}

std::string NavMeshBuilder::CachePath(const NavGeometry& geometry) const {
    fs::path folder = DataDir() / "navcache";
    std::string why;
    if (!cacheFolder.empty() && !PathInsideDataDir(cacheFolder, folder, &why)) {
        // The cache goes where it always may; a scene cannot send writes out of the data folder.
        Log::Error("{}: cacheFolder '{}': {}; using the default cache folder", sceneObject().path(),
                   ShowInput(cacheFolder), why);
        // Assigned again so the result does not rest on whatever the failed call left in `folder`.
        folder = DataDir() / "navcache";
    }
    char name[32];
    // Sixteen hex digits, eight characters of ".navmesh" and the terminator take 25 of the 32
    // bytes.
    std::snprintf(name, sizeof name, "%016llx.navmesh",
                  static_cast<unsigned long long>(NavMeshData::CacheKey(geometry, Settings())));
    return (folder / name).string();
}

bool NavMeshBuilder::Build() {
    // Reset first, so that after a failed build the reflected state shows no cache hit and 0
    // polygons. A failure returns before SetMesh, so it publishes nothing.
    fromCache_ = false;
    polygons_ = 0;
    const NavGeometry geometry = CollectGeometry();
    if (geometry.TriangleCount() == 0) {
        Log::Error("{}: no walkable colliders to build the navigation mesh from",
                   sceneObject().path());
        return false;
    }
    const NavMeshBuildSettings settings = Settings();
    std::unique_ptr<NavMeshData> mesh;
    std::string path;
    if (useCache) {
        path = CachePath(geometry);
        // With an error code, exists() reports a file system failure as false and does not throw;
        // the mesh is then built as if no cache existed.
        std::error_code ec;
        if (fs::exists(path, ec)) {
            std::string error;
            mesh = NavMeshData::Load(path, geometry, settings, &error);
            if (mesh)
                fromCache_ = true;
            else
                Log::Warning("Navigation cache {} is unusable, rebuilding: {}", path, error);
        }
    }
    if (!mesh) {
        std::string error;
        mesh = NavMeshData::Build(geometry, settings, &error);
        if (!mesh) {
            Log::Error("{}: cannot build the navigation mesh: {}", sceneObject().path(), error);
            return false;
        }
        if (useCache) {
            std::error_code ec;
            // The error code is not looked at because Save fails in turn when the folder is
            // missing. A failed save costs only a warning, as the mesh in memory is still
            // published.
            fs::create_directories(fs::path(path).parent_path(), ec);
            if (!mesh->Save(path, &error))
                Log::Warning("Cannot write the navigation cache {}: {}", path, error);
        }
    }
    // Has to come before the move below, which leaves `mesh` null.
    polygons_ = mesh->PolygonCount();
    world().GetOrAddSystem<NavSystem>().SetMesh(std::move(mesh), this);
    return true;
}

void NavMeshBuilder::BuildNow() {
    Build();
}

// buildAt is compared here and in Start, so at most one of the two builds. With any other value
// the mesh waits for a call to Build or BuildNow.
void NavMeshBuilder::OnCreate() {
    if (buildAt == NavBuildTime::OnCreate) Build();
}

void NavMeshBuilder::Start() {
    if (buildAt == NavBuildTime::Start) Build();
}

void NavMeshBuilder::OnRemove() {
    // Uses GetSystem, not GetOrAddSystem, so that removing a builder does not create a navigation
    // system just to clear it.
    if (NavSystem* sys = world().GetSystem<NavSystem>()) sys->ClearMesh(this);
}

}  // namespace hc
