/*
 * Answers mesh queries from game code by looking up the current NavSystem and its mesh on each
 * call, so no mesh pointer is kept between calls. Without a system or a mesh, the queries return
 * false or an empty triangulation.
 */
#include "engine/nav/NavMesh.h"

#include "engine/nav/NavSystem.h"

namespace hc {

namespace {
NavMeshData* CurrentMesh() {
    NavSystem* sys = NavSystem::Current();
    return sys ? sys->mesh() : nullptr;
}
}  // namespace

bool NavMesh::NearestPoint(const Vec3& point, float maxDistance, int areaMask, NavMeshHit& hit) {
    hit = NavMeshHit{};
    NavMeshData* mesh = CurrentMesh();
    if (!mesh) return false;
    // The cast turns -1 into 0xFFFFFFFF, the same value as nav::kAllAreas.
    const auto found = mesh->NearestPoint(point, maxDistance, static_cast<std::uint32_t>(areaMask));
    if (!found) return false;
    hit.position = found->position;
    hit.distance = found->distance;
    hit.mask = static_cast<int>(nav::AreaBit(found->area));
    hit.hit = true;
    return true;
}

NavTriangulation NavMesh::Triangles() {
    NavMeshData* mesh = CurrentMesh();
    return mesh ? mesh->Triangles() : NavTriangulation{};
}

bool NavMesh::Bounds(Vec3& lo, Vec3& hi) {
    const NavMeshData* mesh = CurrentMesh();
    return mesh && mesh->VertexBounds(lo, hi);
}

bool NavMesh::Available() {
    return CurrentMesh() != nullptr;
}

}  // namespace hc
