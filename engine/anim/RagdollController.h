#pragma once
// A humanoid that falls as a ragdoll: one body per main bone, joined by cone-twist joints,
// kinematic and following the animation until Release() (bound to a death event) lets physics take
// over.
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
    void PhysicsStep() override;
    void AfterUpdate() override;
    void OnSwitchOff() override;

  private:
    struct PartBody {
        Ref<Transform> bone;
        BodyId body = kNoId;
    };
    void Build();
    void Clear();
    std::vector<PartBody> parts_;
    Ragdoll ragdoll_;
    bool built_ = false;
};

}  // namespace hc
