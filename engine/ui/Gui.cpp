/*
 * Turns immediate-mode calls into overlay items on the current world's UiSystem. That system also
 * holds the text colour and font size, so both belong to a world and not to the program.
 */
#include "engine/ui/Gui.h"

#include <algorithm>

#include "engine/ui/UiSystem.h"

namespace hc {
namespace Gui {
namespace {
UiSystem* Current() {
    World* w = World::Current();
    return w ? &UiSystem::Of(*w) : nullptr;
}
}  // namespace

void Label(const CanvasRect& rect, std::string_view text) {
    if (UiSystem* ui = Current())
        ui->AddOverlay({rect, std::string(text), ui->guiColor, Color::Clear(), ui->guiFontSize,
                        TextAnchor::UpperLeft});
}

// The current colour applies to the text only; the background is fixed.
void Box(const CanvasRect& rect, std::string_view text) {
    if (UiSystem* ui = Current())
        ui->AddOverlay({rect, std::string(text), ui->guiColor, Color(0, 0, 0, 0.5f),
                        ui->guiFontSize, TextAnchor::UpperCenter});
}

void SetColor(const Color& c) {
    if (UiSystem* ui = Current()) ui->guiColor = c;
}

Color color() {
    UiSystem* ui = Current();
    return ui ? ui->guiColor : Color::White();
}

void SetFontSize(int size) {
    // Zero and negative sizes become 1.
    if (UiSystem* ui = Current()) ui->guiFontSize = std::max(1, size);
}

}  // namespace Gui
}  // namespace hc
