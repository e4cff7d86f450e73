#pragma once
// Draws a mesh (a built-in shape or a generated one) with a material at the object's transform;
// a soft blob shadow under people and vehicles.
#include <cstdint>
#include <string>

#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/TickPose.h"

namespace hc {

struct Material {
    Color color = Color::White();
    Color emissive = Color::Black();
    float windows = 0;  // > 0: building facades show windows this many metres apart (lit at night)
    static void Reflect(TypeBuilder<Material>& b);
};

class MeshRenderer : public Component {
    HC_TYPE(MeshRenderer)
  public:
    // "cube", "sphere", "capsule", "cylinder", "cone", "plane", "quad", or a generated mesh's name.
    std::string mesh = "cube";
    Material material;
    bool castShadows = true;
    static void Reflect(TypeBuilder<MeshRenderer>& b);
    TickPose pose;
    // Run-time state of the renderer: the mesh id last looked up for `mesh`, and the mesh to
    // world matrix with the transform stamp it was taken at, so that a part that did not move
    // costs no matrix work and no name lookup.
    struct Drawn {
        std::string meshName;
        int mesh = -1;
        const Transform* of = nullptr;
        std::uint64_t version = 0;
        Mat4 matrix{1};
        // The top of the part's chain of parents and its entry among the renderer's bodies,
        // as of the world's reparent count `rootCheckedAt`.
        const Transform* root = nullptr;
        std::uint64_t rootCheckedAt = 0;
        int body = -1;
    };
    Drawn drawn;
};

// A soft dark patch on the ground under the object (people, vehicles), so that they sit on the
// ground when the sun shadow map is off. It fades as the object rises and is gone `maxHeight`
// metres above the ground.
class BlobShadow : public Component {
    HC_TYPE(BlobShadow)
  public:
    Vec2 size{0.9f, 0.9f};  // metres across (x) and along the object's forward (z)
    float opacity = 0.45f;  // 0..1 at ground contact
    float maxHeight = 6;    // metres above the ground where it has faded out
    static void Reflect(TypeBuilder<BlobShadow>& b);
    // Run-time state of the renderer: the ground under the object at the last tick.
    TickPose pose;
    bool overGround = false;
    float groundHeight = 0;
};

}  // namespace hc
