/*
 * Turns objects by a small step in each Update. Fan scales its step by frame time and a sign kept
 * in c, while rotate_object applies its angles unscaled.
 */
#include "core/Fan.h"

#include "engine/math/Math.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"

namespace hc {

void Fan::Reflect(TypeBuilder<Fan>& b) {
    b.Base<Component>()
        .Field("speed", &Fan::speed)
        .Field("x", &Fan::x)
        .Field("y", &Fan::y)
        .Field("z", &Fan::z)
        .Field("Clock_Wise", &Fan::Clock_Wise)
        .State("c", &Fan::c)
        .Method("Change_Rotation", &Fan::Change_Rotation);
}

void Fan::Start() {
    c = Clock_Wise ? -1 : 1;
}

// Flag and sign flip together because Update reads only c. Before Start c is still 0, and Start
// then derives it from the flipped flag.
void Fan::Change_Rotation() {
    Clock_Wise = !Clock_Wise;
    c = -c;
}

void Fan::Update() {
    Vec3 axis;
    if (x)
        axis = math::kRight;
    else if (y)
        axis = math::kUp;
    else if (z)
        axis = math::kForward;
    else
        return;
    // At speed 250, a 0.02 s frame turns 5 degrees, or -5 when clockwise.
    transform().Rotate(axis, world().time().frameTime * static_cast<float>(c) * speed);
}

void rotate_object::Reflect(TypeBuilder<rotate_object>& b) {
    b.Base<Component>()
        .Field("x", &rotate_object::x)
        .Field("y", &rotate_object::y)
        .Field("z", &rotate_object::z);
}

void rotate_object::Update() {
    transform().Rotate(Vec3(x, y, z));
}

}  // namespace hc
