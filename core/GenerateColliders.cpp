#include "core/GenerateColliders.h"

#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/world/World.h"

namespace hc {

void GenerateColliders::Reflect(TypeBuilder<GenerateColliders>& b) {
    b.Base<Behaviour>()
        .Method("GanerateColliders", &GenerateColliders::GanerateColliders)
        .Method("RemoveColliders", &GenerateColliders::RemoveColliders);
}

void GenerateColliders::GanerateColliders() {
    for (MeshRenderer* r : gameObject().GetComponentsInChildren<MeshRenderer>()) {
        GameObject& g = r->gameObject();
        if (g.GetComponent<Collider>()) continue;
        g.AddComponent<MeshCollider>();
        Log::Info("Add MeshCollider To Object Named {}", g.name);
    }
    // Nothing of this component may be touched after this line.
    world().DestroyImmediate(this);
}

void GenerateColliders::RemoveColliders() {
    std::vector<Ref<Collider>> found;
    for (Collider* c : gameObject().GetComponentsInChildren<Collider>()) found.emplace_back(c);
    World& w = world();
    for (const Ref<Collider>& c : found) {
        if (!c) continue;
        if (Collider* first = c->gameObject().GetComponent<Collider>()) w.DestroyImmediate(first);
    }
    w.DestroyImmediate(this);
}

}  // namespace hc
