#pragma once
// Programmer-art humanoid: on OnCreate builds, under its object, the standard skeleton as child
// objects named by HumanBoneName (so the Animator finds and poses them) and simple body parts
// (MeshRenderer boxes, spheres and capsules) on the bones. The build style adds the details that
// tell heroes, police and pedestrians apart at a glance.
#include <string>
#include <vector>

#include "engine/anim/HumanBone.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

enum class HumanoidStyle {
    Hero,        // broad shoulders and chest, an emblem in the accessory colour, gloves and boots
    Police,      // peaked cap, badge, belt
    Pedestrian,  // slimmer build, short sleeves
};
HC_ENUM_NAMES(HumanoidStyle, {"hero", 0}, {"police", 1}, {"pedestrian", 2})

enum class HumanoidAccessory { None, Cape, Mask, Cap, Backpack };
HC_ENUM_NAMES(HumanoidAccessory, {"none", 0}, {"cape", 1}, {"mask", 2}, {"cap", 3}, {"backpack", 4})

class HumanoidModel : public Component {
    HC_TYPE(HumanoidModel)
  public:
    static void Reflect(TypeBuilder<HumanoidModel>& b);

    Color skinColor{0.87f, 0.68f, 0.55f};
    Color hairColor{0.2f, 0.13f, 0.08f};
    Color shirtColor{0.3f, 0.45f, 0.7f};
    Color pantsColor{0.2f, 0.2f, 0.25f};
    Color shoesColor{0.1f, 0.1f, 0.1f};
    HumanoidAccessory accessory = HumanoidAccessory::None;
    Color accessoryColor{0.8f, 0.1f, 0.1f};
    float heightScale = 1;  // 1 = the standard 1.8 m body; scales the whole skeleton
    HumanoidStyle style = HumanoidStyle::Pedestrian;

    // Builds the skeleton and parts unless the object already has a "Hips" child (a copy of a
    // built model keeps its copied body).
    void OnCreate() override;
    // Builds now (the same as OnCreate does); returns the hips, or the existing ones.
    Transform* Build();

    // Name of the body-part child of a bone, e.g. "Head Mesh" (never a bone name).
    static std::string PartName(HumanBone bone, std::string_view what = "Mesh");
};

// Swings a cape's hinged panels with the body's motion: it hangs a little off the back at rest,
// lifts back and up as the body runs or falls, swings aside when it moves sideways, and ripples.
class CapeSway : public Component {
    HC_TYPE(CapeSway)
  public:
    static constexpr int kPanels = 3;
    static constexpr float kPanelLength = 0.27f;  // metres
    static void Reflect(TypeBuilder<CapeSway>& b);

    std::vector<Ref<Transform>> hinges;  // top first; each turns the panels below it
    float rest = 8;                      // degrees off the back when standing
    float lift = 9;                      // degrees per m/s of forward (or falling) speed
    float maxLift = 75;                  // degrees
    float flutter = 6;                   // degrees of ripple

    void AfterUpdate() override;

  private:
    Vec3 last_{0};
    bool seen_ = false;
    float lift_ = 0, side_ = 0, phase_ = 0;
};

}  // namespace hc
