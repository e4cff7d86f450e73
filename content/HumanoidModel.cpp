/*
 * Builds a human figure from bones and simple meshes below the component's object, and swings its
 * cape. Creation calls Build, which first makes the bone hierarchy, then hangs parts on the bones
 * according to style, colours and accessory, and finally adds a ground shadow. The fields are read
 * only during that build, so changing them later does not alter a finished figure. A cape adds a
 * chain of hinges, which Build hands to CapeSway; that component then turns them every frame from
 * the motion of the body.
 */
#include "content/HumanoidModel.h"

#include <array>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/world/Time.h"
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
            // The negated comparison also catches NaN. Build applies the same limit, so the two
            // must change together.
            if (!(m.heightScale > 0.01f))
                faults.push_back("heightScale " + std::to_string(m.heightScale) +
                                 " is not a positive size");
        });
}

// The added word keeps a part's name different from the bare bone name that Build searches for.
std::string HumanoidModel::PartName(HumanBone bone, std::string_view what) {
    return std::string(HumanBoneName(bone)) + " " + std::string(what);
}

void HumanoidModel::OnCreate() {
    Build();
}

namespace {

using B = HumanBone;

// Fixed colours that no field of the model can change.
constexpr Color kBadgeGold{1.0f, 0.82f, 0.2f};
constexpr Color kEyeColor{0.08f, 0.08f, 0.1f};
constexpr Color kBeltColor{0.08f, 0.07f, 0.06f};

// Gives every part the same world, scene and layer. It keeps a reference to the world, so it is
// meant to live no longer than the build that uses it.
class PartBuilder {
  public:
    PartBuilder(World& w, Scene* scene, int layer) : world_(w), scene_(scene), layer_(layer) {}

    // Position, rotation and size are local to the bone, so the part follows the bone's movement
    // and inherits the height scale set on the hips.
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
        // The child's rest offset is the limb itself, as a vector from joint to joint: half of it
        // is the capsule's centre and its direction the capsule's axis. It must not be zero, or
        // there is no direction to turn to.
        const Vec3 o = StandardHumanSkeleton()[Index(child)].offset;
        // One radius of extra length, half of it past each joint, closes the gap when the joint
        // bends. An offset of 0.3 with radius 0.05 gives 0.35, hence a y scale of 0.175 on the
        // 2-long mesh.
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
    // Makes repeated calls harmless: existing hips are returned as they are, and nothing is built
    // twice.
    if (Transform* hips = transform().Find(HumanBoneName(B::Hips))) return hips;
    const auto& rest = StandardHumanSkeleton();
    World& w = world();
    Scene* scene = sceneObject().scene();
    float scale = heightScale;
    // Falls back to 1 for this build only; the heightScale field keeps its value. NaN lands here
    // too.
    if (!(scale > 0.01f)) {
        Log::Warning("humanoid model on '{}': heightScale {} is not a positive size; using 1",
                     sceneObject().path(), heightScale);
        scale = 1;
    }

    std::array<Transform*, kHumanBoneCount> bones{};
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const HumanBoneRest& r = rest[static_cast<size_t>(i)];
        // The bones array is filled in table order, so the table must list a parent before its
        // children and follow the enum's order, or a bone would get a null parent. B::Count marks
        // a bone without a parent, which hangs on this object.
        Transform* parent = r.parent == B::Count ? &transform() : bones[Index(r.parent)];
        SceneObject* g = w.CreateObject(std::string(HumanBoneName(r.bone)), parent, scene);
        g->layer = sceneObject().layer;
        bones[static_cast<size_t>(i)] = &g->transform();
        // The height scale sits on the hips, so every bone below keeps the standard offsets
        // (the Animator writes the hips' position in the same scaled units).
        if (r.bone == B::Hips) {
            // An object's own scale does not affect its own position, so the hips' offset is
            // multiplied as well; otherwise a taller figure's feet would sink below the ground.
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
    // Legs, head, neck and hands do not use this factor, so styles differ in the upper body and
    // hips only.
    const float build = hero ? 1.18f : (police ? 1.05f : 0.95f);  // torso and arm girth
    // Colours the lower arms only; the upper arms are always shirt-coloured, which gives
    // pedestrians short sleeves.
    const Color& sleeve = style == HumanoidStyle::Pedestrian ? skinColor : shirtColor;
    const Color& hands = hero ? shoesColor : skinColor;  // a hero's gloves match the boots
    const Color& shins = hero ? shoesColor : pantsColor;

    PartBuilder p(w, scene, sceneObject().layer);
    // Torso: rounded pieces (ellipsoids and capsules), so the body reads as a person from behind
    // and the side as well as from the front.
    const float chestWidth = 2 * (std::fabs(rest[Index(B::LeftUpperArm)].offset.x)) + 0.04f;
    // The whole front-to-back size of the chest. The emblem, badge, backpack and cape are placed
    // from it, so they follow when the build changes.
    const float chestDepth = 2 * radius(B::Chest) * 0.75f * build;
    p.Part(bone(B::Hips), B::Hips, "Mesh", "sphere", {0, -0.01f, 0},
           {0.36f * build, 0.24f, 0.24f * build}, pantsColor);
    // The capsule mesh is 2 long, so a y scale of 0.14 makes this piece 0.28 high.
    p.Part(bone(B::Spine), B::Spine, "Mesh", "capsule", {0, 0.09f, 0},
           {0.31f * build, 0.14f, 0.21f * build}, shirtColor);
    p.Part(bone(B::Chest), B::Chest, "Mesh", "sphere", {0, 0.11f, 0},
           {chestWidth * build * 0.95f, 0.36f, chestDepth}, shirtColor);
    // The shoulders hang on the chest, not on the arms, so they stay in place and cover the joint
    // while an arm swings.
    for (auto [arm, side] : {std::pair{B::LeftUpperArm, "Left Shoulder"},
                             std::pair{B::RightUpperArm, "Right Shoulder"}})
        p.Part(bone(B::Chest), B::Chest, side, "sphere",
               rest[Index(arm)].offset - Vec3{0, 0.01f, 0}, Vec3{2 * radius(arm) * 1.55f * build},
               shirtColor);
    p.Part(bone(B::Neck), B::Neck, "Mesh", "cylinder", {0, 0.05f, 0},
           {2 * radius(B::Neck), 0.06f, 2 * radius(B::Neck)}, skinColor);
    // Head: eyes show which way it faces.
    const float hr = radius(B::Head);
    p.Part(bone(B::Head), B::Head, "Mesh", "sphere", {0, 0.1f, 0},
           {2 * hr * 0.9f, 2 * hr * 1.1f, 2 * hr}, skinColor);
    // Sits 6 cm above the head's centre and slightly back, and is a little deeper than the head,
    // so it covers the crown and leaves the face free.
    p.Part(bone(B::Head), B::Head, "Hair", "sphere", {0, 0.16f, -0.015f},
           {2 * hr * 0.98f, 0.15f, 2 * hr * 1.05f}, hairColor);
    // Forward is +z and the figure's left is -x.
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
        // The shoe reaches behind the ankle as well as over the toes. A toe offset of 0.1 forward
        // gives a length of 0.25 centred at 0.04, so it spans -0.085 to 0.165. The toe bones carry
        // no mesh of their own.
        p.Part(bone(foot), foot, "Mesh", "sphere", {0, t.y * 0.75f, t.z * 0.4f},
               {2.2f * radius(foot), 0.09f, t.z + 0.15f}, shoesColor);
    }

    // Style details
    const float chestFront = chestDepth * 0.5f - 0.01f;
    if (hero) {
        // chestFront lies 1 cm inside the chest's front, and the emblem is 2 cm thick, so its face
        // ends level with the chest's foremost point and its back is buried.
        p.Part(bone(B::Chest), B::Chest, "Emblem", "cube", {0, 0.13f, chestFront},
               {0.13f, 0.11f, 0.02f}, accessoryColor);
        // The hips are an ellipsoid with half height 0.12, centred 0.06 below the belt. At belt
        // height they have shrunk to 0.87 of their width, 0.31 against the belt's 0.35, so the
        // belt shows all round.
        p.Part(bone(B::Hips), B::Hips, "Belt", "cylinder", {0, 0.05f, 0},
               {0.35f * build, 0.025f, 0.245f * build}, shoesColor);
    } else if (police) {
        p.Part(bone(B::Chest), B::Chest, "Badge", "cube", {-0.09f, 0.16f, chestFront},
               {0.05f, 0.06f, 0.015f}, kBadgeGold);
        p.Part(bone(B::Hips), B::Hips, "Belt", "cylinder", {0, 0.05f, 0},
               {0.35f * build, 0.025f, 0.245f * build}, kBeltColor);
    }

    // Accessory
    switch (accessory) {
        case HumanoidAccessory::None:
            break;
        case HumanoidAccessory::Cape: {
            // Three panels on hinges, hung from the shoulders behind the back; CapeSway swings
            // them with the body's motion.
            Transform* hinge =
                &w.CreateObject(PartName(B::Chest, "Cape"), bone(B::Chest), scene)->transform();
            // One centimetre behind the chest's rearmost point, so the cape starts outside the
            // body.
            hinge->SetLocalPosition({0, 0.23f, -(chestDepth * 0.5f + 0.01f)});
            auto* sway = hinge->sceneObject().Add<CapeSway>();
            const float top = chestWidth * build * 0.9f;
            // Each hinge is a child of the one above and sits one panel length lower, so a turn of
            // an upper hinge carries all panels below it.
            for (int i = 0; i < CapeSway::kPanels; ++i) {
                if (i > 0) {
                    Transform* next =
                        &w.CreateObject(PartName(B::Chest, "Cape Hinge " + std::to_string(i)),
                                        hinge, scene)
                             ->transform();
                    next->SetLocalPosition({0, -CapeSway::kPanelLength, 0});
                    hinge = next;
                }
                // Hinges are not made by PartBuilder, so their layer is set here.
                hinge->sceneObject().layer = sceneObject().layer;
                // Top hinge first: CapeSway measures the body's motion at the front entry and
                // gives it the largest share of the swing.
                sway->hinges.push_back(hinge);
                // Each panel is 3.5 cm wider than the one above, which flares the cape.
                const float width = top + 0.035f * static_cast<float>(i);
                // The centre lies half a panel below the hinge, so the panel turns about its upper
                // edge. The extra 4 cm make neighbours overlap and hide the seam when they bend.
                p.Part(hinge, B::Chest, "Cape Panel " + std::to_string(i + 1), "cube",
                       {0, -CapeSway::kPanelLength * 0.5f, 0},
                       {width, CapeSway::kPanelLength + 0.04f, 0.025f}, accessoryColor);
            }
            break;
        }
        case HumanoidAccessory::Mask:
            // Depth 1.2 hr centred at 0.45 hr covers -0.15 hr to 1.05 hr, so the mask stands just
            // proud of the face, at eye height.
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
            // Half of the 0.15 depth is 0.075, so the inner face lies 5 mm inside the chest's
            // rearmost point and no gap shows.
            p.Part(bone(B::Chest), B::Chest, "Backpack", "cube", {0, 0.06f, -(chestFront + 0.08f)},
                   {0.28f, 0.34f, 0.15f}, accessoryColor);
            break;
    }
    // A shadow already on the object is kept with its own size.
    if (!Get<BlobShadow>()) {
        auto* shadow = sceneObject().Add<BlobShadow>();
        // Grows with height and girth: a pedestrian at scale 1 gets 0.71 by 0.57.
        shadow->size = Vec2{0.75f, 0.6f} * scale * build;
    }
    return bone(B::Hips);
}

// Only the hinges and tuning values are registered. The smoothed angles, phase and last position
// are running state that AfterUpdate rebuilds.
void CapeSway::Reflect(TypeBuilder<CapeSway>& b) {
    b.Base<Component>()
        .Field("hinges", &CapeSway::hinges)
        .Field("rest", &CapeSway::rest)
        .Field("lift", &CapeSway::lift)
        .Field("maxLift", &CapeSway::maxLift)
        .Field("flutter", &CapeSway::flutter);
}

void CapeSway::AfterUpdate() {
    const float dt = Time::frameTime();
    // The velocity below divides by dt, so a frame with no elapsed time, or with NaN, is skipped
    // and leaves the stored position untouched.
    if (hinges.empty() || !(dt > 0)) return;
    // The body's motion: the hinge's travel since the last frame, in the body's own frame.
    Transform& top = *hinges.front();
    // The parent's frame is used because this method turns the hinge itself; measuring in the
    // hinge's frame would feed the swing back into its own input.
    Transform* body = top.parent() ? top.parent() : &top;
    const Vec3 at = top.position();
    // The first run has no earlier position, so it counts as standing still instead of a leap from
    // the default.
    const Vec3 velocity = seen_ ? (at - last_) / dt : Vec3{0};
    last_ = at;
    seen_ = true;
    const Vec3 local = body->WorldToLocalDir(velocity);
    // Moving forward or falling lifts the cape back and up; sideways motion swings it aside.
    const float targetLift = math::Clamp(
        std::max(local.z, 0.0f) * lift + std::max(-velocity.y, 0.0f) * lift * 0.6f, 0.0f, maxLift);
    // The minus sign makes the cape trail behind: a step to the right swings it left, by 25
    // degrees at most.
    const float targetSide = math::Clamp(-local.x * lift * 0.5f, -25.0f, 25.0f);
    // Share of the remaining distance covered this frame, about 0.1 at 60 frames per second.
    // Capping it at 1 stops long frames from overshooting the target.
    const float k = math::Saturate(dt * 6);
    lift_ += (targetLift - lift_) * k;
    side_ += (targetSide - side_) * k;
    // The phase is accumulated rather than computed from total time, so a change of speed alters
    // the pace of the ripple without a jump. It advances by 2 per second at rest and by 5 at 5
    // m/s.
    phase_ += dt * (2.0f + math::Magnitude(velocity) * 0.6f);
    // Ripple size runs from 0.3 of flutter at rest to 1.3 of it at 8 m/s and above.
    const float wave = flutter * (0.3f + math::Saturate(math::Magnitude(velocity) / 8.0f));
    for (size_t i = 0; i < hinges.size(); ++i) {
        Transform* h = hinges[i].get();
        if (!h) continue;
        // The shares add up to 1 and turns accumulate down the chain, so the lowest panel reaches
        // the full angle: three hinges get 0.55, 0.225 and 0.225. With a single hinge the division
        // by zero is never evaluated.
        const float share = i == 0 ? 0.55f : 0.45f / static_cast<float>(hinges.size() - 1);
        // Each panel lags the one above by 0.9 radians, so the wave runs down the cape. The top
        // hinge takes only 0.3 of it, which keeps the shoulder edge calm.
        const float ripple = wave * std::sin(phase_ * 2.3f - static_cast<float>(i) * 0.9f);
        // Positive pitch turns a panel's lower end toward -z, away from the back.
        h->SetLocalEuler(
            {(rest + lift_) * share + ripple * (i == 0 ? 0.3f : 1.0f), 0, side_ * share});
    }
}

}  // namespace hc
