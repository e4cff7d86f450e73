#pragma once
// The root of a widget tree and the fit of the 960 x 540 reference canvas into the window.
//
// The canvas keeps its aspect ratio: it is scaled uniformly by the smaller of width / 960 and
// height / 540 and centred (letterbox). Widgets are placed on a fixed 960 x 540 canvas, so this is
// the only fit that never pushes an anchored element out of the window; it is also the fit the
// UI renderer draws with, so pointers land where the widgets are drawn.
#include "engine/math/CanvasFit.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

// What a canvas draws behind its texts so they read over bright or busy backgrounds.
enum class CanvasTextEffect { None, Shadow, Outline };
HC_ENUM_NAMES(CanvasTextEffect, {"None", 0}, {"Shadow", 1}, {"Outline", 2})

// Marks a root of UI elements. Active canvases are drawn in ascending sortOrder (creation order
// among equals); later ones are on top and get pointers first. A Canvas under another Canvas is
// part of that tree.
class Canvas final : public Component {
    HC_TYPE(Canvas)
  public:
    int sortOrder = 0;
    // Behind every text of this canvas: a shadow offset by textEffectDistance canvas units
    // (right and down) or an outline that wide, in textEffectColor (alpha times the text's).
    CanvasTextEffect textEffect = CanvasTextEffect::None;
    Color textEffectColor{0, 0, 0, 0.8f};
    float textEffectDistance = 1.5f;
    static void Reflect(TypeBuilder<Canvas>& b);

    // Canvas point to window pixel and back for a window of `windowSize` pixels.
    static Vec2 CanvasToWindow(Vec2 canvasPoint, Vec2 windowSize) {
        return CanvasFit::For(windowSize).CanvasToWindow(canvasPoint);
    }
    static Vec2 WindowToCanvas(Vec2 windowPoint, Vec2 windowSize) {
        return CanvasFit::For(windowSize).WindowToCanvas(windowPoint);
    }
};

}  // namespace hc
