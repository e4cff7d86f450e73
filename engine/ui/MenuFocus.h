#pragma once
// Menus without a pointer. A MenuFocus on a panel (or a canvas) makes the live buttons under it
// usable with the keyboard and a pad: the arrow keys, the d-pad or the left stick (the named axes
// "Horizontal" and "Vertical") move the focus to the nearest button in that direction, the named
// button "Submit" (Enter, pad A) clicks the focused button and "Cancel" (Escape, pad B) clicks
// `back`. Only the front-most live MenuFocus listens, so a dialog or a pause panel over a screen
// takes the keys from the screen below. The focused button is drawn with a frame (DrawList).
#include "engine/input/Input.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Widgets.h"
#include "engine/world/World.h"

namespace hc {

class MenuFocus final : public Component {
    HC_TYPE(MenuFocus)
  public:
    // Focused when the menu comes up; empty (or not a live button): the top-left button.
    Ref<SceneObject> first;
    // Clicked by "Cancel"; empty: "Cancel" does nothing in this menu.
    Ref<Button> back;
    Color frameColor{1.0f, 0.82f, 0.25f, 1};  // the focus frame's colour

    static void Reflect(TypeBuilder<MenuFocus>& b);
};

// Moves the focus and presses buttons at the start of every frame, after the pointer handling.
class FocusSystem : public WorldSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Focus;
    // The world's focus system, added after its UI system.
    static FocusSystem& Of(World& w);

    void BeginFrame(World& w) override;

    // The focused button's object and its menu, or null when no menu listens.
    const SceneObject* focused() const { return focused_.get(); }
    const MenuFocus* menu() const { return menu_.get(); }

  private:
    void Step(World& w, const Input& in);
    Ref<SceneObject> focused_;
    Ref<MenuFocus> menu_;
    Vec2 lastCentre_{0, 0};  // where the focus was, to stay near it when its button goes
    Vec2 held_{0, 0};        // direction held last frame: one step per push
};

}  // namespace hc
