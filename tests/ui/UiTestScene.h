#pragma once
// A world with input and UI systems, helpers to build canvases and elements at absolute canvas
// rects, and to drive the mouse and fingers one frame at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "engine/world/World.h"

namespace hc::test {

// Writes every pointer event it gets as "Kind" strings with the event data.
class PointerRecorder : public Component, public PointerHandler {
    HC_TYPE(PointerRecorder)
  public:
    struct Entry {
        std::string kind;
        PointerEventData data;
    };
    std::vector<Entry> log;
    std::vector<std::string> hover;  // "Enter <id>" / "Exit <id>", kept apart from `log`
    static void Reflect(TypeBuilder<PointerRecorder>& b) { b.Base<Component>(); }
    std::vector<std::string> kinds() const {
        std::vector<std::string> k;
        for (auto& e : log) k.push_back(e.kind);
        return k;
    }
    int count(const std::string& kind) const {
        int n = 0;
        for (auto& e : log) n += e.kind == kind;
        return n;
    }
    void OnPointerDown(const PointerEventData& e) override { log.push_back({"Down", e}); }
    void OnPointerUp(const PointerEventData& e) override { log.push_back({"Up", e}); }
    void OnPointerClick(const PointerEventData& e) override { log.push_back({"Click", e}); }
    void OnBeginDrag(const PointerEventData& e) override { log.push_back({"BeginDrag", e}); }
    void OnDrag(const PointerEventData& e) override { log.push_back({"Drag", e}); }
    void OnEndDrag(const PointerEventData& e) override { log.push_back({"EndDrag", e}); }
    void OnPointerEnter(const PointerEventData& e) override {
        hover.push_back("Enter " + std::to_string(e.pointerId));
    }
    void OnPointerExit(const PointerEventData& e) override {
        hover.push_back("Exit " + std::to_string(e.pointerId));
    }
};

class UiScene : public ::testing::Test {
  protected:
    World world;
    Input& input = InputSystem::Of(world);
    UiSystem& ui = UiSystem::Of(world);

    void Frame() { world.Frame(1.0f / 60); }

    SceneObject* MakeCanvas(int sortOrder = 0, const std::string& name = "Canvas") {
        SceneObject* g = world.CreateObject(name);
        g->Add<Canvas>()->sortOrder = sortOrder;
        return g;
    }
    // An element at an absolute canvas rect (its parent must cover the whole canvas or be a
    // canvas).
    SceneObject* MakeElement(SceneObject* parent, const std::string& name, CanvasRect r,
                             bool image = true) {
        SceneObject* g = world.CreateObject(name, &parent->transform());
        auto* rt = g->Add<UiRect>();
        rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0, 0);
        CanvasRect pr{0, 0, kCanvasWidth, kCanvasHeight};
        if (auto* prt = parent->Get<UiRect>()) pr = prt->Rect();
        rt->anchoredPosition = Vec2(r.x - pr.x, r.y - pr.y);
        rt->sizeDelta = Vec2(r.w, r.h);
        if (image) g->Add<Image>();
        return g;
    }
    Button* MakeButton(SceneObject* parent, const std::string& name, CanvasRect r, int* clicks) {
        auto* b = MakeElement(parent, name, r)->Add<Button>();
        if (clicks) b->onClick.Listen([clicks] { ++*clicks; });
        return b;
    }

    // Mouse, in window pixels; each call is one frame.
    void MouseDown(Vec2 p) {
        input.SetMousePosition(p, false);
        input.SetKey("mouse 0", true);
        Frame();
    }
    void MouseMove(Vec2 p) {
        input.SetMousePosition(p, false);
        Frame();
    }
    void MouseUp(Vec2 p) {
        input.SetMousePosition(p, false);
        input.SetKey("mouse 0", false);
        Frame();
    }
    void MouseClick(Vec2 p) {
        MouseDown(p);
        MouseUp(p);
    }
};

}  // namespace hc::test
