#pragma once
// Pointer handling for the world's canvases. At the start of every frame (right after the input
// system, so Update sees this frame's clicks) it reads the mouse (pointer -1, left button) and the
// touches (pointer = finger id), hit-tests the active canvases front-most first and delivers
// PointerHandler events: a press goes to the element under the pointer, drags and the release go
// to the element that got the press, and a click is a release over that same element. Several
// pointers are handled at once, each on its own element.
//
// Hit testing: an element is a target when it has an enabled Graphic with raycastTarget (or a
// Joystick) and no CanvasGroup above it has blocksRaycasts off. The press goes to the nearest
// object with a PointerHandler from the target up; when a CanvasGroup above that object is not
// interactable the press is swallowed: nothing behind gets it and nothing acts.
//
// A mouse press that lands on a raycast target belongs to the UI alone: the input's named buttons
// do not see it until it is released (Input::ClaimMouseButton).
//
// While any finger touches the screen the mouse is not read, since the platform also reports
// each touch as a mouse press, which would press a button twice.
#include <map>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/Gui.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiTree.h"
#include "engine/world/World.h"

namespace hc {

class UiSystem : public WorldSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Ui;
    // The world's UI system, added after the input system so that it reads this frame's input.
    static UiSystem& Of(World& w);

    void BeginFrame(World& w) override;
    void EndFrame(World& w) override;

    // Front-most raycast target under a canvas point, or null.
    static SceneObject* CastRay(const World& w, Vec2 canvasPoint);
    // All raycast targets under a canvas point, front-most first.
    static std::vector<SceneObject*> CastRayAll(const World& w, Vec2 canvasPoint);

    // Whether pointer `id` was over a raycast target at the last frame start (the mouse: -1).
    bool IsPointerOverUi(int pointerId) const;

    // --- Overlay (fed by Gui::*) -------------------------------------------------------------
    void AddOverlay(OverlayItem item) { collecting_.push_back(std::move(item)); }
    // The items of the last frame whose DrawOverlay has finished (swapped in at the end of each
    // frame).
    const std::vector<OverlayItem>& overlay() const { return overlay_; }
    Color guiColor = Color::White();
    int guiFontSize = 13;

  private:
    struct PointerState {
        bool pressed = false, dragging = false, overUi = false, seen = false;
        Ref<SceneObject> press, hover;
        Vec2 pressPosition{0, 0}, last{0, 0}, lastScreen{0, 0};
    };
    struct Sample {
        int id;
        Vec2 screen;
        bool down, up, touch;
    };
    void Process(const Sample& s, const std::vector<UiElement>& elements, Input& in);

    std::map<int, PointerState> pointers_;
    std::vector<OverlayItem> collecting_, overlay_;
};

}  // namespace hc
