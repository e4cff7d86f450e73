#include "engine/ui/UiTree.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

namespace hc {
namespace {

bool HasCanvasAbove(const GameObject& g) {
    for (Transform* t = g.transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->isActiveAndEnabled())
            return true;
    return false;
}

struct GroupState {
    float alpha = 1;
    bool blocks = true, interactable = true;
};

void Walk(GameObject& g, GroupState state, int canvasIndex, std::vector<UiElement>& out) {
    if (!g.activeInHierarchy()) return;
    for (auto* group : g.GetComponents<CanvasGroup>()) {
        if (!group->isActiveAndEnabled()) continue;
        state.alpha *= math::Clamp01(group->alpha);
        state.blocks = state.blocks && group->blocksRaycasts;
        state.interactable = state.interactable && group->interactable;
    }
    if (auto* rt = g.GetComponent<RectTransform>())
        out.push_back(
            {&g, rt, rt->Rect(), state.alpha, state.blocks, state.interactable, canvasIndex});
    for (Transform* child : g.transform().children())
        Walk(child->gameObject(), state, canvasIndex, out);
}

}  // namespace

std::vector<UiElement> CollectUiElements(const World& world) {
    std::vector<Canvas*> roots;
    for (Canvas* c : world.FindObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled() && !HasCanvasAbove(c->gameObject())) roots.push_back(c);
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<UiElement> out;
    for (size_t i = 0; i < roots.size(); ++i)
        Walk(roots[i]->gameObject(), {}, static_cast<int>(i), out);
    return out;
}

bool GroupsAllowInteraction(const GameObject& g) {
    for (const Transform* t = &g.transform(); t; t = t->parent())
        for (auto* group : t->gameObject().GetComponents<CanvasGroup>())
            if (group->isActiveAndEnabled() && !group->interactable) return false;
    return true;
}

}  // namespace hc
