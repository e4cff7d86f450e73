#pragma once
// The roof lamps of a police car on a call: the red and the blue lamp glow in turn.
#include <array>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class MeshRenderer;

class SirenLights : public Component {
    HC_TYPE(SirenLights)
  public:
    float interval = 0.25f;  // seconds each lamp glows

    static void Reflect(TypeBuilder<SirenLights>& b);
    void Start() override;
    void Update() override;

    // Which lamp glows now: 0 red, 1 blue.
    int lit() const { return lit_; }

  private:
    void Show();

    std::array<Ref<MeshRenderer>, 2> lamps_;
    std::array<Color, 2> glow_{};
    float clock_ = 0;
    int lit_ = 0;
};

}  // namespace hc
