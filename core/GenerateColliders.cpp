/*
 * Edits the colliders below one object in a single pass and then destroys the component itself.
 * Both operations are therefore one-shot, and a caller must not use its pointer to the component
 * afterwards.
 */
#include "core/GenerateColliders.h"

#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/world/World.h"

namespace hc {

void GenerateColliders::Reflect(TypeBuilder<GenerateColliders>& b) {
    b.Base<Component>()
        .Method("GanerateColliders", &GenerateColliders::GanerateColliders)
        .Method("RemoveColliders", &GenerateColliders::RemoveColliders);
}

void GenerateColliders::GanerateColliders() {
    for (MeshRenderer* r : sceneObject().FindAllInChildren<MeshRenderer>()) {
        SceneObject& g = r->sceneObject();
        // This also covers an object with two renderers: the second visit finds the collider added
        // by the first.
        if (g.Get<Collider>()) continue;
        g.Add<MeshCollider>();
        Log::Info("Add MeshCollider To Object Named {}", g.name);
    }
    // Nothing of this component may be touched after this line.
    world().DestroyNow(this);
}

void GenerateColliders::RemoveColliders() {
    // Kept as references because colliders are destroyed while the list is being walked; an entry
    // whose collider is already gone tests false and is skipped.
    std::vector<Ref<Collider>> found;
    for (Collider* c : sceneObject().FindAllInChildren<Collider>()) found.emplace_back(c);
    World& w = world();
    for (const Ref<Collider>& c : found) {
        if (!c) continue;
        if (Collider* first = c->sceneObject().Get<Collider>()) w.DestroyNow(first);
    }
    w.DestroyNow(this);
}

}  // namespace hc
