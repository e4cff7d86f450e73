/*
 * Turns the flat list of UI draw commands into calls on the renderer. Each command is handled by
 * its kind, with its rectangle, text effect, alignment and fill method translated into the
 * renderer's own types on the way. No state is kept between commands, so what overlaps what
 * depends on the list order alone.
 */
#include "engine/ui/UiDraw.h"

namespace hc {
namespace {

PixelRect ToRect(const CanvasRect& r) {
    return PixelRect{r.x, r.y, r.w, r.h};
}

TextEffect ToTextEffect(const UiDrawCommand& c) {
    TextEffect e;
    // An effect other than shadow or outline becomes None; colour and distance are copied in
    // either case.
    e.kind = c.textEffect == CanvasTextEffect::Shadow    ? TextEffect::Kind::Shadow
             : c.textEffect == CanvasTextEffect::Outline ? TextEffect::Kind::Outline
                                                         : TextEffect::Kind::None;
    e.colour = c.textEffectColor;
    e.distance = c.textEffectDistance;
    return e;
}

}  // namespace

TextAlign ToTextAlign(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
            return TextAlign::TopLeft;
        case TextAnchor::UpperCenter:
            return TextAlign::Top;
        case TextAnchor::UpperRight:
            return TextAlign::TopRight;
        case TextAnchor::MiddleLeft:
            return TextAlign::Left;
        case TextAnchor::MiddleCenter:
            return TextAlign::Center;
        case TextAnchor::MiddleRight:
            return TextAlign::Right;
        case TextAnchor::LowerLeft:
            return TextAlign::BottomLeft;
        case TextAnchor::LowerCenter:
            return TextAlign::Bottom;
        case TextAnchor::LowerRight:
            return TextAlign::BottomRight;
    }
    // Reached only by a value outside the enumerators, for example a bad cast; the switch has no
    // default.
    return TextAlign::TopLeft;
}

FillMethod ToFillMethod(ImageFillMethod m) {
    switch (m) {
        case ImageFillMethod::Horizontal:
            return FillMethod::Horizontal;
        case ImageFillMethod::Vertical:
            return FillMethod::Vertical;
        case ImageFillMethod::Radial360:
            return FillMethod::Radial;
    }
    // The same fallback for a fill method outside the enumerators.
    return FillMethod::Horizontal;
}

void DrawUiCommands(UiRenderer& renderer, const std::vector<UiDrawCommand>& commands,
                    const TextureLookup& textures) {
    for (const UiDrawCommand& c : commands) {
        switch (c.kind) {
            case UiDrawKind::Rect:
                renderer.Rect(ToRect(c.rect), c.color);
                break;
            case UiDrawKind::Image:
                // The lookup is tested before the call because calling an empty std::function
                // throws. Without a lookup or a sprite name the image gets a default TextureRef.
                renderer.Image(ToRect(c.rect), c.color, c.fillAmount, ToFillMethod(c.fillMethod),
                               !c.sprite.empty() && textures ? textures(c.sprite) : TextureRef{});
                break;
            case UiDrawKind::Text:
                renderer.Text(ToRect(c.rect), c.text, static_cast<float>(c.fontSize), c.color,
                              ToTextAlign(c.alignment), c.bold, ToTextEffect(c));
                break;
            case UiDrawKind::Circle:
                // The smaller side sets the radius so the circle stays inside its rect: 80 x 60
                // gives a radius of 30 about the centre.
                renderer.Circle(c.rect.center(), std::min(c.rect.w, c.rect.h) * 0.5f, c.color);
                break;
        }
    }
}

void DrawWorldUi(UiRenderer& renderer, const World& world, const TextureLookup& textures) {
    DrawUiCommands(renderer, BuildDrawList(world), textures);
}

}  // namespace hc
