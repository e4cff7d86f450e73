#pragma once
// Draws a mesh (a built-in shape or a generated one) with a material at the object's transform.
#include <string>

#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

struct Material {
    Color color = Color::White();
    Color emissive = Color::Black();
    float windows = 0;  // > 0: building facades show windows this many metres apart (lit at night)
    static void Reflect(TypeBuilder<Material>& b) {
        b.Field("color", &Material::color)
            .Field("emissive", &Material::emissive)
            .Field("windows", &Material::windows);
    }
};

class MeshRenderer : public Component {
    HC_TYPE(MeshRenderer)
  public:
    // "cube", "sphere", "capsule", "cylinder", "cone", "plane", "quad", or a generated mesh's name.
    std::string mesh = "cube";
    Material material;
    bool castShadows = true;
    static void Reflect(TypeBuilder<MeshRenderer>& b) {
        b.Base<Component>()
            .Field("mesh", &MeshRenderer::mesh)
            .Field("material", &MeshRenderer::material)
            .Field("castShadows", &MeshRenderer::castShadows);
    }
};

}  // namespace hc
