#pragma once
// Switches the city environment on when its scene starts.
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class CityActivator : public Component {
    HC_TYPE(CityActivator)
  public:
    Ref<SceneObject> Environment;
    static void Reflect(TypeBuilder<CityActivator>& b);
    void Start() override {
        if (SceneObject* g = Environment.get()) g->SetActive(true);
    }
};

}  // namespace hc
