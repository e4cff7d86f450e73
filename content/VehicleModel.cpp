/*
 * Builds a vehicle out of stretched primitive meshes, as a tree of named child objects. OnCreate
 * does the work once: it stops if a body is already there, otherwise picks a builder by kind and
 * adds a ground shadow. The builders place static pieces with Shape and put whatever has to turn,
 * such as wheels, doors and rotors, under an unscaled Pivot. Other code reaches the pieces by name
 * through Part, so the name strings are part of the interface. Throughout, +Z is the front, -X the
 * left side and y = 0 the ground.
 */
#include "content/VehicleModel.h"

#include "engine/reflect/TypeBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/world/World.h"

namespace hc {

namespace {

// Black as an emissive colour adds no light, so it is Shape's default for parts that do not glow.
const Color kNone{0, 0, 0, 1};
const Color kDark{0.12f, 0.12f, 0.13f, 1};
const Color kChrome{0.70f, 0.72f, 0.75f, 1};

// Scales only the colour channels and keeps alpha, so a shaded part stays as opaque as the
// original.
Color Shade(const Color& c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

// An empty pivot (no mesh), so that code can rotate it without disturbing the shape under it.
Transform& Pivot(Transform& parent, const char* name, const Vec3& pos,
                 const Vec3& euler = Vec3{0}) {
    SceneObject* g = parent.sceneObject().world().CreateObject(name, &parent);
    g->transform().SetLocalPosition(pos);
    g->transform().SetLocalRotation(math::Euler(euler));
    return g->transform();
}

// A shape: a built-in mesh stretched to `scale`.
SceneObject* Shape(Transform& parent, const char* name, const char* mesh, const Vec3& pos,
                   const Vec3& scale, const Color& color, const Color& emissive = kNone,
                   const Vec3& euler = Vec3{0}) {
    SceneObject* g = parent.sceneObject().world().CreateObject(name, &parent);
    g->transform().SetLocalPosition(pos);
    g->transform().SetLocalRotation(math::Euler(euler));
    // The stretch sits on the shape's own object and would distort anything parented to it; that
    // is why moving groups hang under a Pivot instead.
    g->transform().SetLocalScale(scale);
    auto* r = g->Add<MeshRenderer>();
    r->mesh = mesh;
    r->material.color = color;
    r->material.emissive = emissive;
    return g;
}

// A wheel pivot with its tyre (a cylinder turned onto the X axis) and a spoke that shows the spin.
void Wheel(Transform& parent, const char* name, const Vec3& pos, float radius, float width,
           const Color& tyre) {
    // The pivot itself stays unrotated, so spinning it about X rolls the wheel; the tyre's 90
    // degree turn is kept on the child.
    Transform& w = Pivot(parent, name, pos);
    Shape(w, "Tyre", "cylinder", {}, {radius * 2, width * 0.5f, radius * 2}, tyre, kNone,
          {0, 0, 90});
    // Slightly wider than the tyre so that it shows on both faces; at equal width it would be
    // hidden inside.
    Shape(w, "Spoke", "cube", {0, 0, 0}, {width * 1.05f, radius * 1.5f, radius * 0.3f}, kChrome);
}

}  // namespace

// The builders copy these colours into the materials while creating the parts, so changing a field
// afterwards does not repaint a body that already stands.
void VehicleModel::Reflect(TypeBuilder<VehicleModel>& b) {
    b.Base<Component>()
        .Field("kind", &VehicleModel::kind)
        .Field("bodyColor", &VehicleModel::bodyColor)
        .Field("cabinColor", &VehicleModel::cabinColor)
        .Field("wheelColor", &VehicleModel::wheelColor)
        .Field("headLightColor", &VehicleModel::headLightColor)
        .Field("tailLightColor", &VehicleModel::tailLightColor);
}

void VehicleModel::OnCreate() {
    // A built car has "Body", a bike "Lean" and a helicopter "Tilt" at its top. Finding one means
    // the object came with its parts, as a copy does, and building again would double them. The
    // return also skips the shadow below.
    if (transform().Find("Body") || transform().Find("Frame") || transform().Find("Lean") ||
        transform().Find("Tilt"))
        return;
    switch (kind) {
        case VehicleKind::Car:
        case VehicleKind::SportCar:
        case VehicleKind::PoliceCar:
            BuildCar();
            break;
        case VehicleKind::Bike:
            BuildBike();
            break;
        case VehicleKind::Helicopter:
            BuildHelicopter();
            break;
    }
    // A shadow already on the object keeps its own settings.
    if (!Get<BlobShadow>()) {
        // Footprints in metres (across, along): a car, a bike, a helicopter on its skids.
        const Vec2 size = kind == VehicleKind::Bike         ? Vec2{0.9f, 2.3f}
                          : kind == VehicleKind::Helicopter ? Vec2{3.0f, 6.5f}
                                                            : Vec2{2.3f, 4.9f};
        auto* shadow = sceneObject().Add<BlobShadow>();
        shadow->size = size;
        shadow->opacity = 0.6f;
        shadow->maxHeight = kind == VehicleKind::Helicopter ? 30.0f : 4.0f;
    }
}

// Compares exact names and gives null when none matches. Names differ between kinds (a car has
// "WheelFL", a bike "WheelFront"), so callers must be ready for null.
Transform* VehicleModel::Part(std::string_view name) const {
    Transform* found = nullptr;
    sceneObject().VisitTree(true, [&](const SceneObject& g) {
        if (g.name == name) found = &g.transform();
        return found == nullptr;
    });
    return found;
}

void VehicleModel::BuildCar() {
    Transform& t = transform();
    const bool sport = kind == VehicleKind::SportCar;
    const float len = sport ? 4.4f : 4.2f, wid = sport ? 1.9f : 1.8f;
    const float radius = sport ? 0.38f : 0.4f;
    const float bodyLow = sport ? 0.28f : 0.32f, bodyH = sport ? 0.5f : 0.62f;
    // Shapes are placed by their centre, so each height is a base plus half a size. For the
    // ordinary car the body spans 0.32 to 0.94 and the cabin ends at 1.5; for the sport car the
    // roof is at 1.2.
    const float bodyTop = bodyLow + bodyH;
    const float cabH = sport ? 0.42f : 0.56f, cabLen = sport ? 1.8f : 2.2f;
    const float cabZ = sport ? -0.35f : -0.2f;

    Shape(t, "Body", "cube", {0, bodyLow + bodyH * 0.5f, 0}, {wid, bodyH, len}, bodyColor);
    Shape(t, "Cabin", "cube", {0, bodyTop + cabH * 0.5f, cabZ}, {wid - 0.2f, cabH, cabLen},
          cabinColor);
    if (kind == VehicleKind::PoliceCar) {
        // A dark band along the sides and the roof bar with its two lamps.
        Shape(t, "Stripe", "cube", {0, bodyLow + bodyH * 0.45f, 0},
              {wid + 0.02f, 0.18f, len * 0.7f}, kDark);
        // The pivot is 0.08 above the roof and the lamps are 0.15 tall, so their undersides clear
        // it by 0.005.
        Transform& siren = Pivot(t, "Siren", {0, bodyTop + cabH + 0.08f, cabZ});
        Shape(siren, "SirenRed", "cube", {-0.35f, 0, 0}, {0.6f, 0.15f, 0.25f}, {1, 0.1f, 0.1f, 1},
              {1, 0.05f, 0.05f, 1});
        Shape(siren, "SirenBlue", "cube", {0.35f, 0, 0}, {0.6f, 0.15f, 0.25f}, {0.1f, 0.2f, 1, 1},
              {0.05f, 0.15f, 1, 1});
    }
    if (sport)
        Shape(t, "Spoiler", "cube", {0, bodyTop + 0.25f, -len * 0.5f + 0.2f},
              {wid - 0.1f, 0.06f, 0.35f}, kDark);

    // For the ordinary car this gives 0.8 and 1.3: the 0.3 wide wheels reach x = 0.95, a little
    // outside the body's side at 0.9. Placing them at y = radius rests them on the ground.
    const float wx = wid * 0.5f - 0.1f, wz = len * 0.5f - 0.8f;
    Wheel(t, "WheelFL", {-wx, radius, wz}, radius, 0.3f, wheelColor);
    Wheel(t, "WheelFR", {wx, radius, wz}, radius, 0.3f, wheelColor);
    Wheel(t, "WheelRL", {-wx, radius, -wz}, radius, 0.3f, wheelColor);
    Wheel(t, "WheelRR", {wx, radius, -wz}, radius, 0.3f, wheelColor);

    // Driver's door on the left; the hinge is its front edge, so it opens by turning about Y.
    const float doorLen = 1.1f, hingeZ = cabZ + cabLen * 0.5f;
    // The hinge is at the cabin's front edge, z = 0.9 for the ordinary car. The extra 0.03 keeps
    // the 0.05 thick panel just outside the body, where it does not fight with the side for the
    // same surface.
    Transform& door = Pivot(t, "DoorL", {-wid * 0.5f - 0.03f, bodyLow + bodyH * 0.5f, hingeZ});
    // Shifted back by half its length so that the pivot lies on the front edge; centred on the
    // pivot, the door would spin about its middle.
    Shape(door, "Panel", "cube", {0, 0, -doorLen * 0.5f}, {0.05f, bodyH * 0.9f, doorLen},
          Shade(bodyColor, 0.85f));
    // A child of the door pivot, not of the cabin, so the glass swings with the panel.
    Shape(door, "Window", "cube", {0, bodyH * 0.45f + cabH * 0.45f, -doorLen * 0.5f},
          {0.04f, cabH * 0.8f, doorLen * 0.9f}, cabinColor);

    Transform& steer =
        Pivot(t, "SteeringWheel", {-0.4f, bodyTop + 0.1f, hingeZ - 0.35f}, {20, 0, 0});
    // The rim's quarter turn is on the child, leaving the pivot's Z axis as the one to steer
    // about.
    Shape(steer, "Rim", "cylinder", {}, {0.38f, 0.02f, 0.38f}, kDark, kNone, {90, 0, 0});

    for (int side = -1; side <= 1; side += 2) {
        const char* head = side < 0 ? "HeadLightL" : "HeadLightR";
        const char* tail = side < 0 ? "TailLightL" : "TailLightR";
        float x = static_cast<float>(side) * (wid * 0.5f - 0.3f);
        // Centred 0.01 beyond the bumper, so the lamp stands out of the body instead of being
        // buried in it.
        Shape(t, head, "cube", {x, bodyTop - 0.15f, len * 0.5f + 0.01f}, {0.4f, 0.15f, 0.05f},
              headLightColor, headLightColor);
        SceneObject* tl = Shape(t, tail, "cube", {x, bodyTop - 0.15f, -len * 0.5f - 0.01f},
                                {0.35f, 0.14f, 0.05f}, tailLightColor, tailLightColor);
        // Only the tail lamps carry a real light. The lamp's own glow comes from its emissive
        // colour and shows even while the intensity is 0.
        auto* light = tl->Add<Light>();
        light->lightType = LightType::Point;
        light->color = tailLightColor;
        light->intensity = 0;  // brake lights are driven by the car
        light->range = 4;
        light->shadows = false;
    }
}

void VehicleModel::BuildBike() {
    // Everything hangs under one pivot so that the rider's lean and wheelie turn the whole body
    // while the physics body stays upright.
    Transform& t = Pivot(transform(), "Lean", {0, 0, 0});
    const float radius = 0.33f;
    Shape(t, "Frame", "cube", {0, 0.62f, 0.02f}, {0.16f, 0.3f, 1.1f}, bodyColor, kNone, {-8, 0, 0});
    Shape(t, "Tank", "cube", {0, 0.86f, 0.25f}, {0.32f, 0.22f, 0.5f}, bodyColor);
    Shape(t, "Seat", "cube", {0, 0.9f, -0.3f}, {0.28f, 0.1f, 0.6f}, kDark);
    Shape(t, "Engine", "cube", {0, 0.45f, 0.05f}, {0.3f, 0.28f, 0.45f}, kChrome);
    Wheel(t, "WheelFront", {0, radius, 0.72f}, radius, 0.12f, wheelColor);
    Wheel(t, "WheelRear", {0, radius, -0.68f}, radius, 0.14f, wheelColor);
    // Carries only the bar and the fork. The front wheel and headlight hang from the lean pivot,
    // so turning the handlebar does not turn them.
    Transform& bar = Pivot(t, "Handlebar", {0, 1.02f, 0.55f});
    Shape(bar, "Bar", "cylinder", {}, {0.05f, 0.35f, 0.05f}, kChrome, kNone, {0, 0, 90});
    Shape(bar, "Fork", "cylinder", {0, -0.36f, 0.09f}, {0.06f, 0.36f, 0.06f}, kChrome, kNone,
          {14, 0, 0});
    Shape(t, "HeadLight", "sphere", {0, 0.92f, 0.7f}, Vec3{0.16f}, headLightColor, headLightColor);
    Shape(t, "TailLight", "cube", {0, 0.8f, -0.68f}, {0.14f, 0.06f, 0.04f}, tailLightColor,
          tailLightColor);
}

void VehicleModel::BuildHelicopter() {
    // One pivot for the whole model, which the flight tilts into its moves for show.
    Transform& t = Pivot(transform(), "Tilt", {0, 0, 0});
    Shape(t, "Body", "sphere", {0, 1.6f, 0}, {2.2f, 2.0f, 3.6f}, bodyColor);
    Shape(t, "Cockpit", "sphere", {0, 1.85f, 1.1f}, {1.8f, 1.3f, 1.6f}, cabinColor);
    Shape(t, "Tail", "cube", {0, 1.9f, -3.6f}, {0.35f, 0.35f, 4.2f}, bodyColor);
    Shape(t, "Fin", "cube", {0, 2.4f, -5.6f}, {0.1f, 1.0f, 0.6f}, Shade(bodyColor, 0.8f));
    for (int side = -1; side <= 1; side += 2) {
        float x = 0.95f * static_cast<float>(side);
        Shape(t, side < 0 ? "SkidL" : "SkidR", "cylinder", {x, 0.08f, 0}, {0.12f, 1.6f, 0.12f},
              kDark, kNone, {90, 0, 0});
        // x * 0.8 brings the struts in to 0.76, from the skids at 0.95 toward the hull; they span
        // heights 0.075 to 0.825.
        Shape(t, side < 0 ? "StrutFL" : "StrutFR", "cube", {x * 0.8f, 0.45f, 0.8f},
              {0.08f, 0.75f, 0.08f}, kDark);
        Shape(t, side < 0 ? "StrutRL" : "StrutRR", "cube", {x * 0.8f, 0.45f, -0.8f},
              {0.08f, 0.75f, 0.08f}, kDark);
    }
    // Hinged at its front edge like the car door: the panel runs from z = 1.0 back to -0.1.
    Transform& door = Pivot(t, "DoorL", {-1.08f, 1.55f, 1.0f});
    Shape(door, "Panel", "cube", {0, 0, -0.55f}, {0.05f, 1.1f, 1.1f}, Shade(bodyColor, 0.9f));
    Shape(t, "Mast", "cylinder", {0, 2.85f, 0}, {0.2f, 0.3f, 0.2f}, kDark);
    // Each blade is one 9 m bar through the centre, so two crossed bars look like four blades of
    // 4.5 m. Turning the pivot about Y spins them with the hub.
    Transform& rotor = Pivot(t, "Rotor", {0, 3.2f, 0});
    Shape(rotor, "Hub", "cylinder", {}, {0.4f, 0.08f, 0.4f}, kDark);
    Shape(rotor, "Blade1", "cube", {}, {0.3f, 0.05f, 9.0f}, kDark);
    Shape(rotor, "Blade2", "cube", {}, {9.0f, 0.05f, 0.3f}, kDark);
    // These blades are thin along X, so this rotor spins about X. The offset of 0.25 holds it
    // beside the fin rather than inside it.
    Transform& tail = Pivot(t, "TailRotor", {0.25f, 2.2f, -5.6f});
    Shape(tail, "TailBlade1", "cube", {}, {0.03f, 1.4f, 0.15f}, kDark);
    Shape(tail, "TailBlade2", "cube", {}, {0.03f, 0.15f, 1.4f}, kDark);
    Shape(t, "HeadLight", "sphere", {0, 1.2f, 1.75f}, Vec3{0.2f}, headLightColor, headLightColor);
    // The fin ends at 2.4 + 0.5 = 2.9, which puts the beacon right on its tip.
    Shape(t, "Beacon", "sphere", {0, 2.95f, -5.6f}, Vec3{0.15f}, tailLightColor, tailLightColor);
}

}  // namespace hc
