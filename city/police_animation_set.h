#pragma once
// Makes a standing figure (a posed police officer, say) play one animator state from the start.
#include <string>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class police_animation_set : public Component {
    HC_TYPE(police_animation_set)
  public:
    std::string m_animation;  // name of an animator state

    static void Reflect(TypeBuilder<police_animation_set>& b);
    void Start() override;
};

}  // namespace hc
