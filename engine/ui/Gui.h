#pragma once
// Immediate-mode overlay for DrawOverlay: labels and boxes called every frame, in canvas pixels
// (960 x 540 reference, top-left origin). What one frame's DrawOverlay calls draw is shown until
// the next frame's list is complete (see UiSystem::overlay). Calls outside a world do nothing.
#include <string>
#include <string_view>

#include "engine/math/Math.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/Widgets.h"

namespace hc {

// One overlay item: text in a rect, over an optional filled background.
struct OverlayItem {
    CanvasRect rect;
    std::string text;
    Color color = Color::White();       // text colour
    Color background = Color::Clear();  // box fill; clear for a plain label
    int fontSize = 13;                  // line height, canvas pixels
    TextAnchor alignment = TextAnchor::UpperLeft;
};

namespace Gui {
// Text in `rect` with the current colour and font size, top-left aligned.
void Label(const CanvasRect& rect, std::string_view text);
// A translucent dark box with `text` centred in it.
void Box(const CanvasRect& rect, std::string_view text = {});
// Text colour for the following calls (kept across frames, white at first).
void SetColor(const Color& c);
Color color();
// Font size for the following calls, canvas pixels (kept across frames, 13 at first).
void SetFontSize(int size);
}  // namespace Gui

}  // namespace hc
