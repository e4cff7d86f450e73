#include "content/HumanoidModel.h"

#include <array>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/world/World.h"

namespace hc {

void HumanoidModel::Reflect(TypeBuilder<HumanoidModel>& b) {
    b.Base<Component>()
        .Field("skinColor", &HumanoidModel::skinColor)
        .Field("hairColor", &HumanoidModel::hairColor)
        .Field("shirtColor", &HumanoidModel::shirtColor)
        .Field("pantsColor", &HumanoidModel::pantsColor)
        .Field("shoesColor", &HumanoidModel::shoesColor)
        .Field("accessory", &HumanoidModel::accessory)
        .Field("accessoryColor", &HumanoidModel::accessoryColor)
        .Field("heightScale", &HumanoidModel::heightScale)
        .Field("style", &HumanoidModel::style)
        .Check([](const HumanoidModel& m, std::vector<std::string>& faults) {
            if (!(m.heightScale > 0.01f))
                faults.push_back("heightScale " + std::to_string(m.heightScale) +
                                 " is not a positive size");
        });
}

std::string HumanoidModel::PartName(HumanBone bone, std::string_view what) {
    return std::string(HumanBoneName(bone)) + " " + std::string(what);
}

void HumanoidModel::OnCreate() {
    Build();
}

namespace {

using B = HumanBone;

constexpr Color kBadgeGold{1.0f, 0.82f, 0.2f};
constexpr Color kEyeColor{0.08f, 0.08f, 0.1f};
constexpr Color kBeltColor{0.08f, 0.07f, 0.06f};

class PartBuilder {
  public:
    PartBuilder(World& w, Scene* scene, int layer) : world_(w), scene_(scene), layer_(layer) {}

    void Part(Transform* bone, HumanBone which, std::string_view what, const char* mesh,
              const Vec3& pos, const Vec3& size, const Color& color,
              const Quat& rot = math::kIdentity) {
        SceneObject* g = world_.CreateObject(HumanoidModel::PartName(which, what), bone, scene_);
        g->layer = layer_;
        g->transform().SetLocalPosition(pos);
        g->transform().SetLocalRotation(rot);
        g->transform().SetLocalScale(size);
        auto* r = g->Add<MeshRenderer>();
        r->mesh = mesh;
        r->material.color = color;
    }

    // A capsule from `bone` to its child `child`, overlapping the joints by its radius.
    void Limb(Transform* bone, HumanBone which, HumanBone child, float radius, const Color& color) {
        const Vec3 o = StandardHumanSkeleton()[Index(child)].offset;
        const float length = math::Magnitude(o) + radius;
        // The built-in capsule is 2 long and 1 wide.
        Part(bone, which, "Mesh", "capsule", o * 0.5f, {2 * radius, length * 0.5f, 2 * radius},
             color, math::FromToRotation(math::kUp, math::Normalize(o)));
    }

  private:
    World& world_;
    Scene* scene_;
    int layer_;
};

}  // namespace

Transform* HumanoidModel::Build() {
    if (Transform* hips = transform().Find(HumanBoneName(B::Hips))) return hips;
    const auto& rest = StandardHumanSkeleton();
    World& w = world();
    Scene* scene = sceneObject().scene();
    float scale = heightScale;
    if (!(scale > 0.01f)) {
        Log::Warning("humanoid model on '{}': heightScale {} is not a positive size; using 1",
                     sceneObject().path(), heightScale);
        scale = 1;
    }

    std::array<Transform*, kHumanBoneCount> bones{};
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const HumanBoneRest& r = rest[static_cast<size_t>(i)];
        Transform* parent = r.parent == B::Count ? &transform() : bones[Index(r.parent)];
        SceneObject* g = w.CreateObject(std::string(HumanBoneName(r.bone)), parent, scene);
        g->layer = sceneObject().layer;
        bones[static_cast<size_t>(i)] = &g->transform();
        // The height scale sits on the hips, so every bone below keeps the standard offsets
        // (the Animator writes the hips' position in the same scaled units).
        if (r.bone == B::Hips) {
            g->transform().SetLocalScale(Vec3{scale});
            g->transform().SetLocalPosition(r.offset * scale);
        } else {
            g->transform().SetLocalPosition(r.offset);
        }
    }
    auto bone = [&](B b) { return bones[Index(b)]; };
    auto radius = [&](B b) { return rest[Index(b)].radius; };

    const bool hero = style == HumanoidStyle::Hero;
    const bool police = style == HumanoidStyle::Police;
    const float build = hero ? 1.18f : (police ? 1.05f : 0.95f);  // torso and arm girth
    const Color& sleeve = style == HumanoidStyle::Pedestrian ? skinColor : shirtColor;
    const Color& hands = hero ? shoesColor : skinColor;  // a hero's gloves match the boots
    const Color& shins = hero ? shoesColor : pantsColor;

    PartBuilder p(w, scene, sceneObject().layer);
    // Torso
    p.Part(bone(B::Hips), B::Hips, "Mesh", "cube", {0, -0.02f, 0},
           {0.36f * build, 0.18f, 0.22f * build}, pantsColor);
    p.Part(bone(B::Spine), B::Spine, "Mesh", "cube", {0, 0.09f, 0},
           {0.32f * build, 0.2f, 0.2f * build}, shirtColor);
    const float chestWidth = 2 * (std::fabs(rest[Index(B::LeftUpperArm)].offset.x)) + 0.04f;
    p.Part(bone(B::Chest), B::Chest, "Mesh", "cube", {0, 0.12f, 0},
           {chestWidth * build, 0.26f, 2 * radius(B::Chest) * 0.7f * build}, shirtColor);
    p.Part(bone(B::Neck), B::Neck, "Mesh", "cylinder", {0, 0.05f, 0},
           {2 * radius(B::Neck), 0.06f, 2 * radius(B::Neck)}, skinColor);
    // Head: eyes show which way it faces.
    const float hr = radius(B::Head);
    p.Part(bone(B::Head), B::Head, "Mesh", "sphere", {0, 0.1f, 0},
           {2 * hr * 0.9f, 2 * hr * 1.1f, 2 * hr}, skinColor);
    p.Part(bone(B::Head), B::Head, "Hair", "sphere", {0, 0.16f, -0.015f},
           {2 * hr * 0.98f, 0.15f, 2 * hr * 1.05f}, hairColor);
    p.Part(bone(B::Head), B::Head, "Left Eye", "sphere", {-0.04f, 0.11f, hr * 0.9f}, Vec3{0.03f},
           kEyeColor);
    p.Part(bone(B::Head), B::Head, "Right Eye", "sphere", {0.04f, 0.11f, hr * 0.9f}, Vec3{0.03f},
           kEyeColor);
    // Arms and legs
    for (auto [upper, lower, hand] :
         {std::array{B::LeftUpperArm, B::LeftLowerArm, B::LeftHand},
          std::array{B::RightUpperArm, B::RightLowerArm, B::RightHand}}) {
        p.Limb(bone(upper), upper, lower, radius(upper) * build, shirtColor);
        p.Limb(bone(lower), lower, hand, radius(lower) * build, sleeve);
        p.Part(bone(hand), hand, "Mesh", "sphere", {0, -0.05f, 0.01f},
               {2 * radius(hand), 2.4f * radius(hand), 1.6f * radius(hand)}, hands);
    }
    for (auto [upper, lower, foot, toes] :
         {std::array{B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot, B::LeftToes},
          std::array{B::RightUpperLeg, B::RightLowerLeg, B::RightFoot, B::RightToes}}) {
        p.Limb(bone(upper), upper, lower, radius(upper), pantsColor);
        p.Limb(bone(lower), lower, foot, radius(lower), shins);
        const Vec3 t = rest[Index(toes)].offset;
        p.Part(bone(foot), foot, "Mesh", "cube", {0, t.y * 0.7f, t.z * 0.4f},
               {2 * radius(foot), 0.07f, t.z + 0.1f}, shoesColor);
    }

    // Style details
    const float chestFront = radius(B::Chest) * 0.7f * build + 0.005f;
    if (hero) {
        p.Part(bone(B::Chest), B::Chest, "Emblem", "cube", {0, 0.13f, chestFront},
               {0.13f, 0.11f, 0.02f}, accessoryColor);
        p.Part(bone(B::Hips), B::Hips, "Belt", "cube", {0, 0.06f, 0},
               {0.37f * build, 0.05f, 0.23f * build}, shoesColor);
    } else if (police) {
        p.Part(bone(B::Chest), B::Chest, "Badge", "cube", {-0.09f, 0.16f, chestFront},
               {0.05f, 0.06f, 0.015f}, kBadgeGold);
        p.Part(bone(B::Hips), B::Hips, "Belt", "cube", {0, 0.06f, 0},
               {0.37f * build, 0.05f, 0.23f * build}, kBeltColor);
    }

    // Accessory
    switch (accessory) {
        case HumanoidAccessory::None:
            break;
        case HumanoidAccessory::Cape:
            p.Part(bone(B::Chest), B::Chest, "Cape", "cube", {0, -0.24f, -(chestFront + 0.02f)},
                   {chestWidth * build + 0.04f, 0.95f, 0.02f}, accessoryColor,
                   math::Euler(6, 0, 0));
            break;
        case HumanoidAccessory::Mask:
            p.Part(bone(B::Head), B::Head, "Mask", "cube", {0, 0.11f, hr * 0.45f},
                   {2 * hr * 0.95f, 0.06f, hr * 1.2f}, accessoryColor);
            break;
        case HumanoidAccessory::Cap:
            p.Part(bone(B::Head), B::Head, "Cap", "cylinder", {0, 0.2f, 0},
                   {2 * hr * 1.05f, 0.035f, 2 * hr * 1.1f}, accessoryColor);
            p.Part(bone(B::Head), B::Head, "Cap Brim", "cube", {0, 0.175f, hr * 0.95f},
                   {2 * hr * 0.9f, 0.015f, 0.09f}, accessoryColor);
            break;
        case HumanoidAccessory::Backpack:
            p.Part(bone(B::Chest), B::Chest, "Backpack", "cube", {0, 0.06f, -(chestFront + 0.08f)},
                   {0.28f, 0.34f, 0.15f}, accessoryColor);
            break;
    }
    return bone(B::Hips);
}

}  // namespace hc
