#pragma once
// The UI as plain draw commands, renderer-agnostic: everything on the active canvases in draw
// order (back to front), then the DrawOverlay overlay, in reference-canvas pixels (960 x 540,
// top-left origin). Colours carry the CanvasGroup alphas multiplied down the tree and the button
// tints.
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/Widgets.h"
#include "engine/world/World.h"

namespace hc {

enum class UiDrawKind {
    Rect,    // a filled rectangle
    Image,   // an image (or plain area when sprite is empty) cut to fillAmount by fillMethod
    Text,    // text inside rect
    Circle,  // a disc filling rect (joystick base and knob)
};

struct UiDrawCommand {
    UiDrawKind kind = UiDrawKind::Rect;
    CanvasRect rect;
    Color color = Color::White();  // alpha already includes the groups above
    // Image
    float fillAmount = 1;  // 0..1; 1 for images that are not filled
    ImageFillMethod fillMethod = ImageFillMethod::Horizontal;
    std::string sprite;
    // Text
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    CanvasTextEffect textEffect = CanvasTextEffect::None;  // from the text's canvas
    Color textEffectColor{0, 0, 0, 0.8f};
    float textEffectDistance = 1.5f;
    const SceneObject* source = nullptr;  // the element drawn; null for overlay items
};

// Draw commands of the world's active canvases and its latest overlay, back to front. Fully
// transparent commands are left out.
std::vector<UiDrawCommand> BuildDrawList(const World& world);

// Component-wise product of two colours.
inline Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace hc
