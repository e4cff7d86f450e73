#pragma once
// The active UI elements of a world in draw order: canvases by ascending sortOrder, each tree
// depth first with parents before children and siblings in order. The last element is the
// front-most. Hit testing and the draw list both read this walk.
#include <vector>

#include "engine/ui/UiRect.h"
#include "engine/world/World.h"

namespace hc {

class Canvas;

// One active object with a UiRect under an active canvas.
struct UiElement {
    SceneObject* object = nullptr;
    UiRect* rectTransform = nullptr;
    CanvasRect rect;                 // reference-canvas pixels
    float alpha = 1;                 // product of the enabled CanvasGroup alphas on the path, 0..1
    bool blocksRaycasts = true;      // no enabled group on the path lets raycasts through
    bool interactable = true;        // no enabled group on the path is non-interactable
    int canvasIndex = 0;             // position of its canvas in draw order
    const Canvas* canvas = nullptr;  // the root canvas it is drawn on
};

// Every active element of the world's active root canvases, in draw order.
std::vector<UiElement> CollectUiElements(const World& world);

// Whether no enabled CanvasGroup on `g` or its ancestors is non-interactable.
bool GroupsAllowInteraction(const SceneObject& g);

}  // namespace hc
