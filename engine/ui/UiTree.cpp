/*
 * Flattens the live canvases into one list of elements in draw order. Root canvases are sorted
 * first, then each tree is walked from the top, passing down the parent rectangle and the combined
 * state of the canvas groups. A separate query answers the interaction question for a single
 * object by climbing its ancestors instead.
 */
#include "engine/ui/UiTree.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

namespace hc {
namespace {

// Starts at the parent, so a canvas does not count as above itself. A nested canvas is walked as
// part of its root's tree, and its own sortOrder plays no part here.
bool HasCanvasAbove(const SceneObject& g) {
    for (Transform* t = g.transform().parent(); t; t = t->parent())
        if (auto* c = t->sceneObject().Get<Canvas>(); c && c->isLive()) return true;
    return false;
}

struct GroupState {
    float alpha = 1;
    bool blocks = true, interactable = true;
};

// `parentRect` is the rectangle the object's own rect is placed in: its parent's rect, or the
// whole canvas under a parent without one.
void Walk(SceneObject& g, GroupState state, int canvasIndex, const Canvas* canvas,
          const CanvasRect& parentRect, std::vector<UiElement>& out) {
    // An inactive object ends the walk for its whole subtree.
    if (!g.activeInScene()) return;
    UiRect* rt = nullptr;
    // Components are all read before the element is added, so a group listed after the rect still
    // applies to it. `state` is a copy, which keeps a group from affecting siblings.
    for (const auto& c : g.components()) {
        if (auto* group = SceneObject::As<CanvasGroup>(c.get())) {
            if (!group->isLive()) continue;
            // Nested groups multiply: 0.5 inside 0.5 gives 0.25.
            state.alpha *= math::Saturate(group->alpha);
            state.blocks = state.blocks && group->blocksRaycasts;
            state.interactable = state.interactable && group->interactable;
        } else if (!rt) {
            rt = SceneObject::As<UiRect>(c.get());
        }
    }
    // Children of an object without a rect are placed in the whole canvas, not in a grandparent's
    // rect, which matches UiRect::Rect.
    CanvasRect childRect{0, 0, kCanvasWidth, kCanvasHeight};
    if (rt) {
        childRect = rt->RectIn(parentRect);
        out.push_back({&g, rt, childRect, state.alpha, state.blocks, state.interactable,
                       canvasIndex, canvas});
    }
    for (Transform* child : g.transform().children())
        Walk(child->sceneObject(), state, canvasIndex, canvas, childRect, out);
}

// The rectangle a root object's rect is placed in (see UiRect::Rect).
CanvasRect PlacedIn(const SceneObject& g) {
    if (Transform* p = g.transform().parent())
        if (auto* pr = p->sceneObject().Get<UiRect>()) return pr->Rect();
    return {0, 0, kCanvasWidth, kCanvasHeight};
}

}  // namespace

std::vector<UiElement> CollectUiElements(const World& world) {
    std::vector<Canvas*> roots;
    for (Canvas* c : world.Live<Canvas>())
        if (!HasCanvasAbove(c->sceneObject())) roots.push_back(c);
    // Equal sort orders keep the objects' creation order.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        return a->sceneObject().worldIndex() < b->sceneObject().worldIndex();
    });
    std::vector<UiElement> out;
    for (size_t i = 0; i < roots.size(); ++i)
        Walk(roots[i]->sceneObject(), {}, static_cast<int>(i), roots[i],
             PlacedIn(roots[i]->sceneObject()), out);
    return out;
}

// Reads the groups as they are now, so it also sees changes made after the element list was
// collected.
bool GroupsAllowInteraction(const SceneObject& g) {
    for (const Transform* t = &g.transform(); t; t = t->parent())
        for (auto* group : t->sceneObject().GetAll<CanvasGroup>())
            if (group->isLive() && !group->interactable) return false;
    return true;
}

}  // namespace hc
