#include "tools/render_demo/DemoHud.h"

#include <cstdio>
#include <string>

namespace hc::demo {

namespace {

void Bar(UiRenderer& ui, float x, float y, float w, const char* label, float fill, const Color& c) {
    ui.RoundedRect({x - 3, y - 3, w + 6, 22}, 6, {0, 0, 0, 0.55f});
    ui.Image({x, y, w, 16}, c, fill, FillMethod::Horizontal);
    ui.Text(PixelRect{x, y, w, 16}, label, 12, {1, 1, 1, 0.95f}, TextAlign::Center, true);
}

void Button(UiRenderer& ui, Vec2 centre, float radius, const char* label, const Color& c) {
    ui.Circle(centre, radius, {0, 0, 0, 0.35f});
    ui.Circle(centre, radius, c, 3);
    ui.Text(PixelRect{centre.x - radius, centre.y - radius, radius * 2, radius * 2}, label, 13,
            {1, 1, 1, 0.95f}, TextAlign::Center, true);
}

}  // namespace

void DrawHud(UiRenderer& ui, const HudState& s) {
    Bar(ui, 20, 18, 220, "HEALTH", s.health, {0.85f, 0.15f, 0.15f, 0.95f});
    Bar(ui, 20, 46, 220, "ENERGY", s.energy, {0.2f, 0.6f, 1.0f, 0.95f});

    // Wanted level: five rings, the earned ones filled.
    for (int i = 0; i < 5; ++i) {
        const Vec2 centre{940 - 22.0f * (4 - i) - 180, 28};
        ui.Circle(centre, 8, {1, 0.85f, 0.2f, 1}, i < s.wantedStars ? 0 : 2);
    }
    char coins[32];
    std::snprintf(coins, sizeof coins, "$ %d", s.coins);
    ui.Text(Vec2{760, 44}, coins, 20, {0.2f, 0.1f, 0, 0.6f}, TextAlign::TopRight, true);
    ui.Text(Vec2{758, 42}, coins, 20, {1, 0.92f, 0.45f, 1}, TextAlign::TopRight, true);

    // Mission line with a soft shadow, centred at the top.
    const char* mission = "Stop the robbery downtown";
    const float width = ui.MeasureText(mission, 18);
    ui.RoundedRect({480 - width * 0.5f - 12, 12, width + 24, 30}, 8, {0, 0, 0, 0.45f});
    ui.Text(PixelRect{0, 12, 960, 30}, mission, 18, {1, 1, 1, 1}, TextAlign::Top);

    // Minimap in the top-right corner.
    if (s.minimap.id) {
        ui.RoundedRect({792, 10, 158, 158}, 10, {0, 0, 0, 0.6f});
        ui.Image({796, 14, 150, 150}, Color::White(), 1, FillMethod::Horizontal, s.minimap);
        ui.Circle({871, 89}, 5, {1, 0.2f, 0.2f, 1});
        ui.Text(Vec2{871, 170}, "MAP", 11, {1, 1, 1, 0.85f}, TextAlign::Top, true);
    }

    // Joystick bottom-left.
    ui.Circle({110, 430}, 70, {1, 1, 1, 0.12f});
    ui.Circle({110, 430}, 70, {1, 1, 1, 0.5f}, 3);
    ui.Circle({132, 414}, 30, {1, 1, 1, 0.55f});

    // Action buttons bottom-right; the laser shows its cooldown as a pie.
    Button(ui, {880, 460}, 42, "JUMP", {0.3f, 0.9f, 0.4f, 1});
    Button(ui, {790, 480}, 34, "FIRE", {1, 0.6f, 0.2f, 1});
    Button(ui, {900, 370}, 34, "ROPE", {0.9f, 0.9f, 0.9f, 1});
    ui.Image({772, 352, 60, 60}, {1, 0.2f, 0.15f, 0.6f}, s.laserCooldown, FillMethod::Radial,
             s.disc);
    Button(ui, {802, 382}, 30, "LASER", {1, 0.3f, 0.25f, 1});
    ui.RoundedRect({900, 520 - 20 - 8 - 190, 44, 24}, 6, {0, 0, 0, 0.45f});
    ui.Text(PixelRect{900, 302, 44, 24}, "MAP", 12, {1, 1, 1, 1}, TextAlign::Center, true);

    if (s.fps > 0) {
        char fps[32];
        std::snprintf(fps, sizeof fps, "%.0f fps", s.fps);
        ui.Text(Vec2{12, 528}, fps, 12, {1, 1, 1, 0.8f}, TextAlign::BottomLeft);
    }
}

}  // namespace hc::demo
