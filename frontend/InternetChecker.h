#pragma once
// No-internet alert: shown exactly while the platform reports no route to the internet. It pauses
// nothing; its quit button ends the application.
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class internetChecker : public Component {
    HC_TYPE(internetChecker)
  public:
    Ref<SceneObject> AlertCanvas;

    static void Reflect(TypeBuilder<internetChecker>& b);
    void Quit();
    void Update() override;
};

}  // namespace hc
