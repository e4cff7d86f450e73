#pragma once
// A humanoid that falls as a ragdoll: one body per main bone, joined by cone-twist joints. While
// alive the person is only its own collider; Release() (bound to a death event) puts the part
// bodies in the bones' poses, moving as the person moved, and lets physics take over. A crowd of
// living people thus costs the physics world nothing per part.
#include <vector>

#include "engine/anim/HumanBone.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Ragdoll.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class RagdollController : public Component {
    HC_TYPE(RagdollController)
  public:
    float totalMass = 70;  // kg, shared out over the parts
    float limbRadius = 0.09f;
    float torsoRadius = 0.16f;
    static void Reflect(TypeBuilder<RagdollController>& b);

    // Makes the parts dynamic, switches the animator and the object's own colliders off.
    void Release();
    bool released() const { return ragdoll_.Released(); }
    // Released and lying still: every part asleep.
    bool atRest() const;
    // Number of parts found on the skeleton (0 before Start or without a humanoid skeleton).
    int partCount() const { return static_cast<int>(parts_.size()); }

    void Start() override;
    void AfterUpdate() override;
    void OnSwitchOff() override;

  private:
    struct PartBody {
        Ref<Transform> bone, end;
        int def = 0;      // index into the part table
        int parent = -1;  // index into parts_, -1 for the root part
        BodyId body = kNoId;
    };
    // Finds the parts on the skeleton (once); the bodies come only with MakeBodies.
    void FindParts();
    void MakeBodies();
    void Clear();
    std::vector<PartBody> parts_;
    Ragdoll ragdoll_;
    bool found_ = false;
    // Where the object stood after the last two frames: the parts start with its speed.
    Vec3 lastAt_{0}, prevAt_{0};
    float lastDt_ = 0;
    int framesSeen_ = 0;
};

}  // namespace hc
