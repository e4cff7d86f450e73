#pragma once
// A box in the scene whose walkable floor the navigation mesh builder gives another area id
// (roads, crossings), so that agents can be kept to some areas by their area mask. It counts for
// the builder that gathers its object (any layer); later ones in the scene win where boxes
// overlap. Only the floor's label changes, never its shape.
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/nav/NavGeometry.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class NavArea : public Component {
    HC_TYPE(NavArea)
  public:
    Vec3 center{0};  // local centre of the box
    Vec3 size{1};    // local full size; floors whose height lies inside it are relabelled
    int area = nav::kWalkable;  // 1..16 (1 is the plain walkable area)

    static void Reflect(TypeBuilder<NavArea>& b);

    // What is wrong with the designer values (empty when they are usable).
    std::string Fault() const;
    // The box in world space (scale and heading of the transform applied).
    NavAreaVolume WorldVolume() const;
};

}  // namespace hc
