#include "engine/ui/UiTree.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

namespace hc {
namespace {

bool HasCanvasAbove(const SceneObject& g) {
    for (Transform* t = g.transform().parent(); t; t = t->parent())
        if (auto* c = t->sceneObject().Get<Canvas>(); c && c->isLive()) return true;
    return false;
}

struct GroupState {
    float alpha = 1;
    bool blocks = true, interactable = true;
};

void Walk(SceneObject& g, GroupState state, int canvasIndex, const Canvas* canvas,
          std::vector<UiElement>& out) {
    if (!g.activeInScene()) return;
    for (auto* group : g.GetAll<CanvasGroup>()) {
        if (!group->isLive()) continue;
        state.alpha *= math::Saturate(group->alpha);
        state.blocks = state.blocks && group->blocksRaycasts;
        state.interactable = state.interactable && group->interactable;
    }
    if (auto* rt = g.Get<UiRect>())
        out.push_back({&g, rt, rt->Rect(), state.alpha, state.blocks, state.interactable,
                       canvasIndex, canvas});
    for (Transform* child : g.transform().children())
        Walk(child->sceneObject(), state, canvasIndex, canvas, out);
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
        Walk(roots[i]->sceneObject(), {}, static_cast<int>(i), roots[i], out);
    return out;
}

bool GroupsAllowInteraction(const SceneObject& g) {
    for (const Transform* t = &g.transform(); t; t = t->parent())
        for (auto* group : t->sceneObject().GetAll<CanvasGroup>())
            if (group->isLive() && !group->interactable) return false;
    return true;
}

}  // namespace hc
