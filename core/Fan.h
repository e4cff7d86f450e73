#pragma once
// Spins a prop about one of its own axes at `speed` degrees per second of scaled time (fans stand
// still while the game is paused). The first chosen axis in the order x, y, z wins.
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class Fan : public Component {
    HC_TYPE(Fan)
  public:
    float speed = 250;  // degrees per second
    bool x = false, y = false, z = false;
    bool Clock_Wise = false;

    static void Reflect(TypeBuilder<Fan>& b);
    // Reverses the spin.
    void Change_Rotation();
    void Start() override;
    void Update() override;

  private:
    int c = 0;  // -1 clockwise, +1 otherwise; set at start
};

// Spins an object by fixed degrees about its local axes every frame: the rate follows the frame
// rate and does not stop while the game is paused.
class rotate_object : public Component {
    HC_TYPE(rotate_object)
  public:
    float x = 0, y = 0, z = 0;  // degrees per frame
    static void Reflect(TypeBuilder<rotate_object>& b);
    void Update() override;
};

}  // namespace hc
