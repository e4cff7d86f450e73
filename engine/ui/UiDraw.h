#pragma once
// Draws the UI draw list with the renderer's UiRenderer. The caller brackets it with
// UiRenderer::Begin and Flush, as for any other UI drawing.
#include <vector>

#include "engine/render/UiRenderer.h"
#include "engine/ui/DrawList.h"

namespace hc {

// Queues every command on `renderer` in list order. Image sprites are not looked up yet: images
// draw as their coloured, filled area.
void DrawUiCommands(UiRenderer& renderer, const std::vector<UiDrawCommand>& commands);
// Builds the world's draw list and queues it.
void DrawWorldUi(UiRenderer& renderer, const World& world);

// The renderer's names for the widget enums.
TextAlign ToTextAlign(TextAnchor a);
FillMethod ToFillMethod(ImageFillMethod m);

}  // namespace hc
