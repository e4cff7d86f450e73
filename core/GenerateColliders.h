#pragma once
// Set-up tool for models: gives every mesh without a collider a mesh collider, or strips the
// colliders again. Either operation removes the tool from the object when it is done.
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class GenerateColliders : public Component {
    HC_TYPE(GenerateColliders)
  public:
    static void Reflect(TypeBuilder<GenerateColliders>& b);
    // Adds a MeshCollider to each object (this one and its active children) that has a
    // MeshRenderer and no collider of any kind; logs each one. Then removes this component.
    void GanerateColliders();
    // Removes the colliders of this object and its active children, then this component.
    void RemoveColliders();
};

}  // namespace hc
