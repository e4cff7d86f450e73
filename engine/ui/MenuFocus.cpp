/*
 * Keyboard and pad navigation for menus, run at the start of a frame. A step picks the front-most
 * live menu from the collected elements, gathers the clickable buttons under it, settles which one
 * has the focus, moves it on a new direction push and then fires the clicks. The focus, its last
 * centre and the held direction carry over between frames, which is how a step tells a new menu
 * from a vanished button and a new push from a held one.
 */
#include "engine/ui/MenuFocus.h"

#include <cmath>
#include <limits>

#include "engine/input/InputSystem.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTree.h"

namespace hc {
namespace {

struct Choice {
    SceneObject* object;
    Vec2 centre;
};

bool IsUnder(const SceneObject& g, const SceneObject& root) {
    for (const Transform* t = &g.transform(); t; t = t->parent())
        if (&t->sceneObject() == &root) return true;
    return false;
}

Vec2 Centre(const CanvasRect& r) {
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// A push of a direction axis counts once it is past half way.
float Push(float v) {
    return v > 0.5f ? 1.0f : (v < -0.5f ? -1.0f : 0.0f);
}

}  // namespace

FocusSystem& FocusSystem::Of(World& w) {
    UiSystem::Of(w);
    return w.GetOrAddSystem<FocusSystem>();
}

void FocusSystem::BeginFrame(World& w) {
    auto* is = w.GetSystem<InputSystem>();
    if (!is) return;
    Step(w, is->input());
}

void FocusSystem::Step(World& w, const Input& in) {
    const std::vector<UiElement> elements = CollectUiElements(w);
    // The menu over the front-most element that has one (on the element or above it; a canvas
    // root without a rect counts too).
    MenuFocus* menu = nullptr;
    // Goes from front to back and stops at the first menu found, so an element with no live menu
    // on its path does not hide a menu further back.
    for (auto it = elements.rbegin(); it != elements.rend() && !menu; ++it)
        for (const Transform* t = &it->object->transform(); t && !menu; t = t->parent())
            if (auto* m = t->sceneObject().Get<MenuFocus>(); m && m->isLive()) menu = m;
    // Dropping the focus makes the block below treat the menu as new and try `first` instead of
    // the place of the old focus.
    if (menu != menu_.get()) focused_ = nullptr;
    menu_ = menu;
    if (!menu) {
        held_ = Vec2(0, 0);
        return;
    }

    std::vector<Choice> choices;
    for (const UiElement& e : elements) {
        auto* b = e.object->Get<Button>();
        if (b && b->isLive() && b->interactable && e.interactable && e.alpha > 0 &&
            IsUnder(*e.object, menu->sceneObject()))
            choices.push_back({e.object, Centre(e.rect)});
    }
    auto find = [&](const SceneObject* g) -> const Choice* {
        for (const Choice& c : choices)
            if (c.object == g) return &c;
        return nullptr;
    };
    const Choice* current = find(focused_.get());
    if (!current && !choices.empty()) {
        // A new menu starts on its first button; when the focused button goes (a sound switch
        // that swaps two buttons) the focus stays at the same place.
        const bool wentAway = focused_.get() != nullptr;
        if (!wentAway) current = find(menu->first.get());
        float best = std::numeric_limits<float>::max();
        for (const Choice& c : choices) {
            if (current && !wentAway) break;
            // For a new menu the row outweighs the column: (800, 100) scores 1000800 and (100,
            // 101) scores 1010100, so the higher button wins although it is further right.
            const float score =
                wentAway ? glm::length(c.centre - lastCentre_) : c.centre.y * 10000 + c.centre.x;
            if (score < best) {
                best = score;
                current = &c;
            }
        }
    }

    // Vertical is negated because canvas y grows downwards.
    const Vec2 dir{Push(in.AxisRaw("Horizontal")), -Push(in.AxisRaw("Vertical"))};
    // held_ still has last frame's push, so a held stick steps once; rolling from right to a
    // diagonal is a different direction and steps again.
    if (current && dir != Vec2(0, 0) && dir != held_) {
        // The nearest button ahead, sideways distance counting double.
        const Choice* next = nullptr;
        float best = std::numeric_limits<float>::max();
        for (const Choice& c : choices) {
            const Vec2 v = c.centre - current->centre;
            const float along = v.x * dir.x + v.y * dir.y;
            // Skips the current button itself, which is 0 ahead, and those level or behind.
            if (along <= 1) continue;
            const float side = std::fabs(v.x * dir.y - v.y * dir.x);
            // Pushing right, a button at offset (100, 0) scores 100 and one at (60, 30) scores 60
            // + 2 * 30 = 120, so the straight one wins.
            if (along + 2 * side < best) {
                best = along + 2 * side;
                next = &c;
            }
        }
        if (next) current = next;
    }
    held_ = dir;
    focused_ = current ? current->object : nullptr;
    if (current) lastCentre_ = current->centre;

    if (in.ButtonPressed("Submit") && current)
        if (auto* b = current->object->Get<Button>()) b->Click();
    if (in.ButtonPressed("Cancel"))
        if (Button* back = menu->back.get(); back && back->isLive()) back->Click();
}

void MenuFocus::Reflect(TypeBuilder<MenuFocus>& b) {
    b.Base<Component>()
        .Field("first", &MenuFocus::first)
        .Field("back", &MenuFocus::back)
        .Field("frameColor", &MenuFocus::frameColor);
}

}  // namespace hc
