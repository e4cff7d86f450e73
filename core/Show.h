#pragma once
// Switching a designer-referenced object on or off; a reference left empty in the scene is skipped.
#include "engine/object/SceneObject.h"

namespace hc {

inline void Show(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* g = o.get()) g->SetActive(on);
}

}  // namespace hc
