#pragma once
// Draws the UI draw list with the renderer's UiRenderer. The caller brackets it with
// UiRenderer::Begin and Flush, as for any other UI drawing.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/render/UiRenderer.h"
#include "engine/ui/DrawList.h"

namespace hc {

// Texture of an image's sprite name (a map camera's render target); a null texture draws the
// plain coloured area.
using TextureLookup = std::function<TextureRef(std::string_view)>;

// Queues every command on `renderer` in list order; images with a sprite name draw the texture
// `textures` gives for it.
void DrawUiCommands(UiRenderer& renderer, const std::vector<UiDrawCommand>& commands,
                    const TextureLookup& textures = {});
// Builds the world's draw list and queues it.
void DrawWorldUi(UiRenderer& renderer, const World& world, const TextureLookup& textures = {});

// The renderer's names for the widget enums.
TextAlign ToTextAlign(TextAnchor a);
FillMethod ToFillMethod(ImageFillMethod m);

}  // namespace hc
