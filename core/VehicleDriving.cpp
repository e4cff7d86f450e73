/*
 * Reaches into cars and bikes through reflection: parts are found by type name, fields by their
 * written name, and values pass as json. A part or field that can't be found turns a write into a
 * no-op and sends the seat lookup on to its next source.
 */
#include "core/VehicleDriving.h"

#include <string_view>

#include "core/VehicleStatus.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Context.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/world/World.h"

namespace hc {

namespace {

Component* Part(const SceneObject& o, std::string_view typeName) {
    const TypeInfo* t = TypeRegistry::Get().Find(typeName);
    return t ? o.Get(*t) : nullptr;
}

// The field of a component as written in dumps, or null json when the type has none.
const FieldInfo* FieldOf(Component& c, std::string_view name, const TypeInfo*& owner) {
    const FieldInfo* found = nullptr;
    if (c.type())
        c.type()->ForEachField([&](const TypeInfo& t, const FieldInfo& f) {
            // The first match wins. The owner is kept with it, since its fromComponent makes the
            // pointer that the field's read and write take.
            if (!found && f.name == name) {
                found = &f;
                owner = &t;
            }
        });
    return found;
}

void SetField(Component* c, std::string_view name, const json& value) {
    if (!c) return;
    const TypeInfo* owner = nullptr;
    if (const FieldInfo* f = FieldOf(*c, name, owner)) {
        ReadContext ctx("vehicle");
        f->read(value, owner->fromComponent(c), ctx);
    }
}

Transform* SeatOf(Component* parts) {
    if (!parts) return nullptr;
    const TypeInfo* owner = nullptr;
    const FieldInfo* f = FieldOf(*parts, "sitPoint", owner);
    if (!f) return nullptr;
    WriteContext ctx;
    // The seat comes out as a scene path, which the world resolves back to an object; a value that
    // isn't a string counts as no seat.
    const json path = f->write(owner->fromComponent(parts), ctx);
    if (!path.is_string()) return nullptr;
    SceneObject* seat = parts->world().Find(path.get<std::string>());
    return seat ? &seat->transform() : nullptr;
}

}  // namespace

bool IsCar(const SceneObject& vehicle) {
    return Part(vehicle, "VehicleControl") != nullptr;
}

bool IsBike(const SceneObject& vehicle) {
    return Part(vehicle, "BikeControl") != nullptr;
}

void TakeOutOfDriving(SceneObject& vehicle) {
    // The car test comes first, so an object with both controllers is handled as a car.
    const char* parts = IsCar(vehicle)    ? "CarComponents"
                        : IsBike(vehicle) ? "BikeComponents"
                                          : nullptr;
    if (!parts) return;
    SetField(Part(vehicle, parts), "driving", false);
    SetField(Part(vehicle, "AIVehicle"), "vehicleStatus", static_cast<int>(VehicleStatus::EmptyOn));
}

Transform* VehicleSeat(SceneObject& vehicle) {
    if (Transform* seat = SeatOf(Part(vehicle, "CarComponents"))) return seat;
    if (Transform* seat = SeatOf(Part(vehicle, "BikeComponents"))) return seat;
    return vehicle.transform().Find("SitPoint");
}

}  // namespace hc
