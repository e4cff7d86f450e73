#pragma once
// Switches the city environment on when its scene starts.
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class CityActivator : public Behaviour {
    HC_TYPE(CityActivator)
  public:
    Ref<GameObject> Environment;
    static void Reflect(TypeBuilder<CityActivator>& b) {
        b.Base<Behaviour>().Field("Environment", &CityActivator::Environment);
    }
    void Start() override {
        if (GameObject* g = Environment.get()) g->SetActive(true);
    }
};

}  // namespace hc
